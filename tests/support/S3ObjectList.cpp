/*
 * Switches a running FakeService to serving object lists in two commands: the first loads the
 * mode's script, the second gives it the storage endpoint, the bucket's real and public names, the
 * user folder and the page size. The order matters because the second command belongs to the
 * script loaded by the first. Both servers must be running beforehand.
 */
#include "tests/support/S3ObjectList.h"

#include "tests/support/FakeService.h"
#include "tests/support/S3Server.h"
#include "tests/support/TestPaths.h"

namespace quiblet::test {

bool serveObjectList(FakeService &service, const S3Server &server, const QString &bucketName, const QString &userFolder,
                     int pageSize)
{
    const QJsonObject loaded = service.command(
        {{QStringLiteral("cmd"), QStringLiteral("mode")},
         {QStringLiteral("path"), quiblet::test::sourcePath(QStringLiteral("tests/support/s3_object_list_service.py"))}});
    // A stopped service answers with an empty object, whose missing "ok" reads as false, so this
    // also covers a service that never started.
    if (!loaded.value(QStringLiteral("ok")).toBool()) return false;
    const QJsonObject configured = service.command({{QStringLiteral("cmd"), QStringLiteral("s3objectlist")},
                                                    {QStringLiteral("upstream"), server.endpoint()},
                                                    {QStringLiteral("bucket"), server.bucket()},
                                                    {QStringLiteral("bucket_name"), bucketName},
                                                    {QStringLiteral("user_folder"), userFolder},
                                                    {QStringLiteral("page_size"), pageSize}});
    return configured.value(QStringLiteral("ok")).toBool();
}

} // namespace quiblet::test
