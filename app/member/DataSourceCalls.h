#pragma once
// The rows of the member-call table for the data center's data sources (see
// MemberCallRow): the credentials of a source group (the fax service "fax",
// the note app Tessik "tessik") asked directly or kept by the member, and
// the information of one fax item. Replies of the credential calls are
// judged by their "status" (200-299); the item information is handed on
// whatever it says.

#include "app/member/MemberCallRow.h"

class DataSourceCalls {
public:
    DataSourceCalls() = delete;

    static const QString kCredentialsPath; // "/data_source_access_credentials"
    static constexpr double kCredentialsLifetime = 7200;

    // One source group whose credentials the member keeps in memory.
    struct Source {
        QString group;        // "source_group"
        QString storeKey;     // where the member keeps them ("FaxTokenInfo")
        QString freshnessKey; // "FaxToken(%1)"
        // The synchronous fetch takes new credentials only from a "status"
        // of exactly 200; otherwise from any reply.
        bool onlyStatus200 = false;
    };
    static const Source &fax();
    static const Source &tessik();

    // GET of the credentials with "access_token", "app_id" and the caller's
    // "source_group" (each empty when missing); the parsed reply, handed on
    // with the error on failure too.
    static const MemberCallRow &credentials();
    // The same for a kept source: the held credentials while fresh, else a
    // request whose credentials become the held ones; the credentials.
    static MemberCallRow keptCredentials(const Source &source);
    // GET "/data_sources/info" with "access_token", "app_id" and the
    // caller's values; the parsed reply, whatever its "status".
    static const MemberCallRow &faxInfo();
};
