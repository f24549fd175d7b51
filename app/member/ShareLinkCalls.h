#pragma once
// The rows of the member-call table for share links on the data center (see
// MemberCallRow): the share link of one stored file, the member's list of
// share links and the deletion of one. Replies are judged by their "status"
// (200-299); a failure of the list or the deletion reports the HTTP status
// as its code.

#include "app/member/MemberCallRow.h"

class ShareLinkCalls {
public:
    ShareLinkCalls() = delete;

    static const QString kShareLinksKey; // "ShareLinks(%1)"
    static constexpr double kShareLinksLifetime = 20;

    // GET "/app_files/download": the caller's values, "access_token",
    // "app_id", each left out when missing; the whole reply.
    static const MemberCallRow &shareLink();
    // GET "/share_links/list_by_app" after the token alone (no
    // "NetworkValid", no reachability test): data -> link_infos kept as the
    // member's share links for 20 s (a kept answer is {"data": links}); the
    // whole reply. A failure's details are {"info": reply}.
    static const MemberCallRow &list();
    // DELETE "/app_files/share_link" with "url_token" in the query and the
    // JSON "Content-Type" and "Accept" headers; the whole reply. A failure's
    // details are the reply.
    static const MemberCallRow &remove();
};
