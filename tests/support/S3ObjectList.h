#pragma once
// The data center's object list of a cloud item served from the real
// storage: a running test service (FakeService) learns the object-list mode
// (s3_object_list_service.py) and answers "GET .../app_files/object_list"
// with the keys that really are in an S3Server's bucket under
// "<user folder>/<project_id>/", `pageSize` keys a page, as the member's
// listing pages them, to requests for that bucket by the name the member
// knows it by (`bucketName`). Rules that give a status or a body still
// answer first.

#include <QtCore/QString>

namespace quiblet::test {

class FakeService;
class S3Server;

// False when the service did not take the mode.
bool serveObjectList(FakeService &service, const S3Server &server, const QString &bucketName, const QString &userFolder,
                     int pageSize);

} // namespace quiblet::test
