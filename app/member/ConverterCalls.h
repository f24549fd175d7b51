#pragma once
// The rows of the member-call table for the file converter (see
// MemberCallRow): the offered conversions, a conversion job registered,
// started, followed and removed, and the member's converted files. The
// converter is its own host ("ConverterServiceHost"); its replies are handed
// on as parsed, whatever they say (no status test); the network step comes
// before the token (registering a job alone takes the token first); a
// missing standard value is left out, so "device_token" travels only when
// the configuration has one.

#include "app/member/MemberCallRow.h"

class ConverterCalls {
public:
    ConverterCalls() = delete;

    static const QString kConvertListKey; // "ConvertList(%1)"
    static constexpr double kConvertListLifetime = 20;

    // GET "/api/v1/convert_types": the caller's values alone, no token.
    static const MemberCallRow &supportTypes();
    // POST "/api/v1/create_mission", JSON: the caller's values, "access_token",
    // "app_id", "bundle_id", "device_token"; a failure hands the parsed reply
    // on with its error.
    static const MemberCallRow &createMission();
    // "/api/v1/convert" as a url-encoded form asked with "GET" (a form body
    // makes it a POST): the caller's values, "access_token", "app_id",
    // "bundle_id", "device_token".
    static const MemberCallRow &convert();
    // GET "/api/v1/status" with "access_token" and the job's "id".
    static const MemberCallRow &status();
    // GET "/api/v1/lists" with "access_token" and "bundle_id"; the reply is
    // kept whole as the member's convert items, fresh for 20 s, not saved.
    static const MemberCallRow &list();
    // GET "/api/v1/remove" with "access_token" and the job's "id".
    static const MemberCallRow &remove();
};
