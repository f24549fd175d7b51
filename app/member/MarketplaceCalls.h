#pragma once
// The rows of the member-call table for the note-sharing marketplace
// Pagelyn on the data center (see MemberCallRow), and the pieces its
// listings share: the list query, the tag path and the mission paths.
// Every reply is judged by its "status" (200-299); the member's calls take
// the token before "NetworkValid"; the public listings send "app_id" but no
// token and need nobody signed in.

#include "app/member/MemberCallRow.h"

#include <QtCore/QVariantList>

class MarketplaceCalls {
public:
    MarketplaceCalls() = delete;

    static const QString kListPath; // "/v2/app_files/list": the note and item lists
    static const QString kMissionsPath; // "/v2/missions"

    // "field" (empty when absent), "page" ("0" when absent) and
    // "search_project_name" (encoded with urlEncoding, empty when absent)
    // of a list query.
    static QVariantMap listQuery(const QVariantMap &info);
    // The path with one "search_tag_array[]=<encoded tag>" per tag of the
    // query's "search_tag_array", in order, after "?" for the first and "&"
    // for the rest; unchanged without tags.
    static QString tagPath(const QString &path, const QVariantMap &info);
    // "/v2/missions/<missionId>", with "?other_infos[pages_num]=N" when the
    // info's "pages_num" is above 0; "pages_num" leaves the info either way.
    static QString finishMissionPath(QVariantMap &info);
    // The reply's "data": an object as it is, anything else as {"data": value}.
    static QVariantMap dataOf(const QVariantMap &reply);

    // GET of the member's note list at a tag path. It takes its turn on the
    // cloud item list's key with a lifetime of 0: it waits for a running
    // list fetch, never answers from the kept cloud items and never writes
    // them (the next list fetch asks the service again). The result is the
    // reply's data.
    static MemberCallRow noteList(const QString &path);
    // A public GET, for MemberCall::runWithoutMember (which leaves out the
    // token step); the whole reply.
    static MemberCallRow publicCall(const QString &path);
};
