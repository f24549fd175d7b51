#pragma once
// The one engine of member calls (see MemberCallRow) and the form posts of
// the member server. Main thread: every step starts there and every
// completion runs there.

#include "app/member/MemberCallRow.h"
#include "app/member/MemberReply.h"

#include "platform/foundation/Error.h"

#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class OVMember;
class OVServer;

class MemberCall {
public:
    MemberCall() = delete;

    using Completion =
        std::function<void(const std::shared_ptr<OVMember> &member, const QVariantMap &result, const platform::Error &error)>;

    // The error of a call whose host setting is empty; nothing is sent.
    static platform::Error noHostError();

    // Runs the row for the member with the call's own parameters.
    static void run(const std::shared_ptr<OVMember> &member, const MemberCallRow &row, const QVariantMap &params,
                    Completion completion);
    // Runs the row for nobody in particular (the public listings): the
    // network step alone, no token, nothing kept; the server gives hosts
    // and configuration.
    using ReplyCompletion = std::function<void(const QVariantMap &result, const platform::Error &error)>;
    static void runWithoutMember(OVServer &server, const MemberCallRow &row, const QVariantMap &params,
                                 ReplyCompletion completion);

    // A form POST to the member service host with a 20 s time-out, the reply
    // read as UTF-8 and judged by the member rule. With `networkGate`,
    // "NetworkValid" (60 s) is checked and finished at once and the
    // reachability test runs only when it was stale; without, never.
    static void postForm(OVServer &server, const QString &path, const QVariantMap &params, bool networkGate,
                         std::function<void(const MemberReply &reply)> completion);

    // Checks "NetworkValid" (60 s), finishes it at once and hands on whether
    // the reachability test is needed (the key was not fresh).
    static void checkNetwork(std::function<void(bool needCheck)> next);
};
