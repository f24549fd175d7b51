#pragma once
// The rows of the member-call table for the profile, quota, confirmation
// mail, profile update and avatar calls (see MemberCallRow). Later calls
// (data center, missions) add their rows beside these.

#include "app/member/MemberCallRow.h"

class MemberCalls {
public:
    MemberCalls() = delete;

    // Keys of kept results; "%1" is the member's account.
    static const QString kMemberInfoKey;  // "MemberInfo(%1)"
    static const QString kCloudInfoKey;   // "CloudInfo(%1)"

    // GET "/api/v1/member_info" (member host): the reply's "info" becomes the
    // profile, fresh for memberInfoValidInterval.
    static const MemberCallRow &memberInfo();
    // GET "/user_info" (data-center host, member rule): the quota record,
    // fresh for cloudInfoValidInterval.
    static const MemberCallRow &cloudInfo();
    // POST form "/api/v2/verification/send_confirmation_instructions".
    static const MemberCallRow &verifyEmail();
    // POST "/api/v2/verification/member_info", values in the URL.
    static const MemberCallRow &updateInfo();
    // GET "/api/v2/user_icon/upload_path" (exactly 200).
    static const MemberCallRow &headUploadLink();
    // GET "/api/v2/user_icon/default_icon_info" (exactly 200; no token sent).
    static const MemberCallRow &defaultIcons();
    // PUT form "/api/v2/user_icon/set_default_icon" (exactly 200).
    static const MemberCallRow &setDefaultIcon();
};
