#pragma once
// One row of the member-call table: everything that tells one call of a
// signed-in member from another. MemberCall runs every row through the same
// steps (signed-in test, freshness, token and network, request, signed-out
// test on the way back, reply judged by the row's rule, result kept).
//
// Adding a call is adding a row: name the host and its rule, the order of
// the token and network steps, the method, path and variant, which standard
// parameters travel, and, for a kept result, the freshness key with its
// lifetime and the two functions that read and store the result.

#include "app/member/MemberReply.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class OVMember;

struct MemberCallRow {
    enum class Host { Member, DataCenter, Converter };
    // NetworkOnly: no token (nothing of the member travels); TokenOnly: no
    // "NetworkValid" step and no reachability test.
    enum class Steps { NetworkThenToken, TokenThenNetwork, NetworkOnly, TokenOnly };
    // Json: the params as a pretty-printed JSON body with the JSON headers
    // ("Content-Type: application/json; encoding=utf-8", "Accept: application/json").
    enum class Variant { Append, Form, Json };

    Host host = Host::Member;
    MemberReply::Rule rule = MemberReply::Rule::MemberCode;
    Steps steps = Steps::TokenThenNetwork;
    QString method;        // "GET", "POST", "PUT", ...
    QString path;          // below the host
    Variant variant = Variant::Append;

    bool sendToken = true;       // "access_token"
    bool sendClient = false;     // "client_id", "client_secret"
    bool sendAppID = false;      // "app_id"
    bool sendBundleID = false;   // "bundle_id" (the "bundleIdentifier" setting)
    bool sendDeviceToken = false; // "device_token" (the configuration's)
    bool sendPlatform = false;   // "platform" (the "CloudPlatformName" setting)
    bool leaveOutMissing = false; // an empty standard parameter is left out instead of sent empty
    bool reachability = true;    // a stale "NetworkValid" runs the reachability test first
    bool replyOnFailure = false; // a failure hands the parsed reply on with the error

    // Changes the parameters after the standard ones were added (the order
    // of the close call's keys, an encoded file name); unset: none.
    std::function<void(QVariantMap &)> prepareParams;
    // Further request headers, whatever the variant.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // Changes how a judged reply reports its failure (the share-link calls
    // give the HTTP status); unset: as judged.
    std::function<void(MemberReply &)> reshapeFailure;

    // The freshness key ("%1" is the member's account) of a kept result;
    // empty: the result is not kept and no freshness step runs.
    QString freshnessKey;
    std::function<double(const OVMember &)> lifetime;
    // The kept result, when the member has one.
    std::function<std::optional<QVariantMap>(const OVMember &)> kept;
    // Keeps what a successful reply brings (and saves the member when a
    // saved record changed); returns the completion's result, or nothing when
    // the reply lacks its record (the call then fails and keeps nothing).
    // Unset: the result is the parsed reply.
    std::function<std::optional<QVariantMap>(OVMember &, const MemberReply &)> keep;
};
