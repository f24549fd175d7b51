/*
 * Carries out a member call as its row describes it. run waits for the row's freshness key and may
 * answer from kept values; otherwise tokenAndNetwork puts the token and network steps in the row's
 * order, send builds the request, and answer judges the reply, lets the row keep it and completes.
 * One shared Call object travels through these callbacks, and its paths end the key's turn before
 * they call the completion. runWithoutMember uses the same path without the member's steps, while
 * postForm goes straight to the request server.
 */
#include "app/member/MemberCall.h"

#include "app/member/ActivityControl.h"
#include "app/member/OVMember.h"
#include "app/member/OVServer.h"
#include "app/member/RequestServer.h"
#include "app/member/TokenInfo.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

namespace {

const QString kNetworkValid = QStringLiteral("NetworkValid");
constexpr double kNetworkLifetime = 60;
constexpr int kFormTimeoutMs = 20000;

using FinishKey = std::function<void(bool)>;

// The state of one running call. Each step's callback holds it by shared pointer, so it lives
// until the last pending callback is gone, and the member lives with it. afterToken fills in the
// token, afterNetwork the check flag.
struct Call {
    std::shared_ptr<OVMember> member; // none for a call that needs no member
    // Held weakly: it becomes null if the server is destroyed during the call, and send then falls
    // back to default settings.
    QPointer<OVServer> server;
    MemberCallRow row;
    QVariantMap params;
    MemberCall::Completion completion;
    // Does nothing until run receives the real one, so a call without a freshness key, or one that
    // fails before its turn, can use it without a test.
    OfflineDataFinish finish{[](bool) {}};
    QVariantMap token;
    bool needCheck = true;

    void fail(const QVariantMap &reply, const platform::Error &error) const
    {
        // The turn ends before the completion runs, so a completion that starts another call on
        // the same key does not do so while this one still holds it.
        finish(false);
        completion(member, reply, error);
    }
};

void send(const std::shared_ptr<Call> &call);

// Needs a member. A token error ends the whole call with an empty result, and next does not run.
void afterToken(const std::shared_ptr<Call> &call, std::function<void()> next)
{
    call->member->fetchTokenInfoWithHander(
        [call, next = std::move(next)](const std::shared_ptr<OVMember> &, const QVariantMap &token,
                                       const platform::Error &error) {
            if (!error.isNull()) return call->fail({}, error);
            call->token = token;
            next();
        });
}

void afterNetwork(const std::shared_ptr<Call> &call, std::function<void()> next)
{
    MemberCall::checkNetwork([call, next = std::move(next)](bool needCheck) {
        // Both must agree: a row without reachability still goes through the network step, but its
        // request is sent without the check.
        call->needCheck = needCheck && call->row.reachability;
        next();
    });
}

void tokenAndNetwork(const std::shared_ptr<Call> &call)
{
    switch (call->row.steps) {
    case MemberCallRow::Steps::NetworkThenToken:
        return afterNetwork(call, [call] { afterToken(call, [call] { send(call); }); });
    case MemberCallRow::Steps::TokenThenNetwork:
        return afterToken(call, [call] { afterNetwork(call, [call] { send(call); }); });
    case MemberCallRow::Steps::NetworkOnly:
        return afterNetwork(call, [call] { send(call); });
    case MemberCallRow::Steps::TokenOnly:
        // No network step runs in this order, so the flag's initial true has to be cleared here,
        // or the request would be sent with the check.
        call->needCheck = false;
        return afterToken(call, [call] { send(call); });
    }
}

QString hostOf(const MemberSettings &settings, MemberCallRow::Host host)
{
    switch (host) {
    case MemberCallRow::Host::Member: return settings.memberHost;
    case MemberCallRow::Host::DataCenter: return settings.dataCenterHost;
    case MemberCallRow::Host::Converter: return settings.converterHost;
    }
    return {};
}

RequestServer::PrepareBlock withHeaders(const MemberCallRow &row, RequestServer::PrepareBlock prepare)
{
    // The headers are copied into the block, which can run after the row is gone. They are added
    // after those that the given block sets.
    return [headers = row.headers, prepare = std::move(prepare)](RSFormDataRequest &request) {
        if (prepare) prepare(request);
        for (const auto &[name, value] : headers) request.addRequestHeader(name, value);
    };
}

void answer(const std::shared_ptr<Call> &call, const MemberReply &judged)
{
    // The member may have signed out while the request ran. The reply is then dropped before keep
    // can write anything to that member. A call without a member skips this test.
    if (call->member && !call->member->isActivity()) return call->fail({}, MemberReply::signedOutError());
    MemberReply reply = judged;
    std::optional<QVariantMap> result = reply.reply();
    if (reply.succeeded() && call->row.keep) {
        // keep supplies the result in place of the raw reply. If it returns nothing, a reply that
        // had succeeded becomes a failure.
        result = call->row.keep(*call->member, reply);
        if (!result) reply.failForMissingRecord();
    }
    // Runs after keep, so it also sees a failure for a missing record. It is called for successful
    // replies too, and the outcome is read only afterwards.
    if (call->row.reshapeFailure) call->row.reshapeFailure(reply);
    // The caller gets the reply next to the error only if the row asks for it and the reply is an
    // object; otherwise the map is empty.
    if (!reply.succeeded())
        return call->fail(call->row.replyOnFailure && reply.isObject() ? reply.reply() : QVariantMap{}, reply.error());
    // Comes after keep, so a call that waited for the same key finds the new values in place.
    call->finish(true);
    call->completion(call->member, *result, {});
}

void send(const std::shared_ptr<Call> &call)
{
    const OVServer *server = call->server;
    const MemberSettings settings = server ? server->settings() : MemberSettings{};
    const OVServerConfig config = server ? server->config() : OVServerConfig{};
    const QString url = MemberSettings::urlOn(hostOf(settings, call->row.host), call->row.path);
    if (url.isEmpty()) return call->fail({}, MemberCall::noHostError());

    QVariantMap params = call->params;
    // An empty value is either left out or sent as empty text, as the row decides. A value that is
    // added replaces the caller's own of the same name: with "app_id" given as "x" and none
    // configured, leaving out keeps "x", while the other setting sends it empty.
    auto add = [&params, leaveOut = call->row.leaveOutMissing](const QString &key, const QString &value) {
        if (!value.isEmpty() || !leaveOut) params.insert(key, value);
    };
    if (call->row.sendToken) add(QStringLiteral("access_token"), TokenInfo::accessToken(call->token));
    if (call->row.sendAppID) add(QStringLiteral("app_id"), config.appID());
    if (call->row.sendBundleID) add(QStringLiteral("bundle_id"), settings.bundleIdentifier);
    if (call->row.sendDeviceToken) add(QStringLiteral("device_token"), config.deviceToken());
    if (call->row.sendPlatform) add(QStringLiteral("platform"), settings.cloudPlatform);
    if (call->row.sendClient) {
        add(QStringLiteral("client_id"), config.appClientID());
        add(QStringLiteral("client_secret"), config.appClientSecret());
    }
    // Runs last so that the row can see and change the standard parameters as well as the
    // caller's.
    if (call->row.prepareParams) call->row.prepareParams(params);
    const MemberReply::Rule rule = call->row.rule;
    // Capturing the call keeps it alive until the reply arrives.
    auto done = [call, rule](std::shared_ptr<RSFormDataRequest> request, const platform::Error &error) {
        answer(call, MemberReply::fromRequest(rule, request.get(), error));
    };
    if (call->row.variant == MemberCallRow::Variant::Json) {
        RequestServer::startPostDataRequestWithURL(
            url, call->row.method, QJsonDocument(QJsonObject::fromVariantMap(params)).toJson(QJsonDocument::Indented),
            withHeaders(call->row,
                        [](RSFormDataRequest &request) {
                            request.addRequestHeader("Content-Type", "application/json; encoding=utf-8");
                            request.addRequestHeader("Accept", "application/json");
                        }),
            call->needCheck, done);
    } else if (call->row.variant == MemberCallRow::Variant::Form) {
        RequestServer::startFormartDataRequestWithURL(
            url, call->row.method, params,
            withHeaders(call->row,
                        [](RSFormDataRequest &request) {
                            request.setTimeoutMs(kFormTimeoutMs);
                            request.setDefaultResponseEncoding(QStringConverter::Utf8);
                        }),
            call->needCheck, done);
    } else if (call->row.headers.empty()) {
        RequestServer::startAppendRequestWithURL(url, call->row.method, params, call->needCheck, done);
    } else {
        RequestServer::startAppendRequestWithURL(url, call->row.method, params, withHeaders(call->row, {}),
                                                 call->needCheck, done);
    }
}

} // namespace

platform::Error MemberCall::noHostError()
{
    return platform::Error{QStringLiteral("Error"), 0, {{QStringLiteral("message"), QStringLiteral("no service host is set")}}};
}

void MemberCall::checkNetwork(std::function<void(bool needCheck)> next)
{
    ActivityControl::defaultActivityControl().checkOfflineDataForKey(
        kNetworkValid, kNetworkLifetime, [next = std::move(next)](ActivityControl &, int status, OfflineDataFinish finish) {
            // The key is finished at once, without waiting for the request, so it only spaces out
            // the checks. A status other than valid means that the coming request has to check the
            // network itself.
            finish(true);
            next(status != OfflineDataStatusValid);
        });
}

// The member must not be null, since it is used before any test. The completion may be empty.
void MemberCall::run(const std::shared_ptr<OVMember> &member, const MemberCallRow &row, const QVariantMap &params,
                     Completion completion)
{
    auto call = std::make_shared<Call>();
    call->member = member;
    call->server = member->server();
    call->row = row;
    call->params = params;
    // A call nobody waits for still runs (and keeps what it fetched).
    if (completion) call->completion = std::move(completion);
    else call->completion = [](const std::shared_ptr<OVMember> &, const QVariantMap &, const platform::Error &) {};
    // This failure is reported directly, so the completion can run before run returns.
    if (!member->isActivity()) return call->fail({}, MemberReply::signedOutError());
    // Without a freshness key there is no turn to wait for, and the row's kept values are not
    // consulted.
    if (row.freshnessKey.isEmpty()) return tokenAndNetwork(call);
    // The account becomes part of the key, so members do not share freshness: "FaxToken(%1)" with
    // account "a" becomes "FaxToken(a)". A row without a lifetime function uses 0.
    const QString key = row.freshnessKey.arg(member->storageAccount());
    ActivityControl::defaultActivityControl().checkOfflineDataForKey(
        key, row.lifetime ? row.lifetime(*member) : 0, [call](ActivityControl &, int status, OfflineDataFinish finish) {
            // Stored before anything can fail, so that each later way out can end the turn. The
            // sign-in is tested again because the member may have signed out while waiting for it.
            call->finish = finish;
            if (!call->member->isActivity()) return call->fail({}, MemberReply::signedOutError());
            if (status == OfflineDataStatusValid && call->row.kept) {
                // A valid status alone is not enough: if the row finds no kept value, the call
                // goes on to a real request.
                if (const std::optional<QVariantMap> kept = call->row.kept(*call->member)) {
                    // Passes false because nothing was fetched in this turn.
                    finish(false);
                    return call->completion(call->member, *kept, {});
                }
            }
            tokenAndNetwork(call);
        });
}

void MemberCall::runWithoutMember(OVServer &server, const MemberCallRow &row, const QVariantMap &params,
                                  ReplyCompletion completion)
{
    auto call = std::make_shared<Call>();
    call->server = &server;
    call->row = row;
    // The call has no member, and both the token step and keep would use one, so the copied row is
    // stripped of them whatever it asked for. The caller's row stays unchanged.
    call->row.steps = MemberCallRow::Steps::NetworkOnly;
    call->row.sendToken = false;
    call->row.keep = {};
    call->params = params;
    // Unlike in run, the completion is called without a test, so it must not be empty.
    call->completion = [completion = std::move(completion)](const std::shared_ptr<OVMember> &, const QVariantMap &result,
                                                             const platform::Error &error) { completion(result, error); };
    tokenAndNetwork(call);
}

void MemberCall::postForm(OVServer &server, const QString &path, const QVariantMap &params, bool networkGate,
                          std::function<void(const MemberReply &reply)> completion)
{
    const QString url = MemberSettings::urlOn(server.settings().memberHost, path);
    // A missing host is wrapped as a reply, so the caller handles it like any other failure. The
    // completion then runs before this function returns.
    if (url.isEmpty()) return completion(MemberReply(MemberReply::Rule::MemberCode, 0, {}, noHostError()));
    auto start = [url, params, completion = std::move(completion)](bool needCheck) {
        RequestServer::startFormartDataRequestWithURL(
            url, QStringLiteral("POST"), params,
            [](RSFormDataRequest &request) {
                request.setTimeoutMs(kFormTimeoutMs);
                request.setDefaultResponseEncoding(QStringConverter::Utf8);
            },
            needCheck, [completion](std::shared_ptr<RSFormDataRequest> request, const platform::Error &error) {
                completion(MemberReply::fromRequest(MemberReply::Rule::MemberCode, request.get(), error));
            });
    };
    // With the gate, the request waits for the network step and takes its flag; without it, the
    // request starts at once and unchecked.
    if (networkGate) checkNetwork(start);
    else start(false);
}
