#pragma once
// A member-service or data-center reply, parsed and judged once: the reply
// text as JSON with nulls removed, the reply code of the host's rule, and
// the error the caller reports. Any thread.

#include "platform/foundation/Error.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

class RSFormDataRequest;

class MemberReply {
public:
    enum class Rule {
        MemberCode,       // the reply's "code" when present, else the HTTP status; 200-299
        DataCenterStatus, // the reply's "status" (0 when absent); 200-299; the HTTP status is not read
        Exactly200,       // the member rule, but only 200 counts
        DataCenterExactly200, // the data-center rule, but only a "status" of 200 counts
        AnyReply,         // no test: every reply without a transport error succeeds
    };

    // The signed-out error: {"Please login orvo member.", 8193}.
    static platform::Error signedOutError();
    static constexpr int kSignedOutCode = 8193;

    // `transportError` wins over everything; `text` is the reply text.
    MemberReply(Rule rule, int httpStatus, const QString &text, const platform::Error &transportError);
    // The same from a finished request (nothing: no reply, the error alone).
    static MemberReply fromRequest(Rule rule, const RSFormDataRequest *request, const platform::Error &error);

    bool succeeded() const { return m_error.isNull(); }
    int code() const { return m_code; }
    int httpStatus() const { return m_httpStatus; }
    // The parsed reply (empty when the text is no JSON object).
    const QVariantMap &reply() const { return m_reply; }
    bool isObject() const { return m_isObject; }
    const QString &text() const { return m_text; }
    // The transport error, else {reply text, reply code} (data center: with
    // the parsed reply as details); none on success. A failure's error is
    // never null: an empty text with code 0 carries the message "empty reply".
    const platform::Error &error() const { return m_error; }

    // A successful reply that lacks what the call keeps becomes a failure
    // {reply text, 0}.
    void failForMissingRecord();
    // A failure the service reported (no transport error) takes the HTTP
    // status as its code; its details are the parsed reply, or with
    // `underInfo` {"info": parsed reply}.
    void reportHttpStatus(bool underInfo);

private:
    void keepVisible();

    QVariantMap m_reply;
    bool m_isObject = false;
    QString m_text;
    int m_code = 0;
    int m_httpStatus = 0;
    bool m_transportFailed = false;
    platform::Error m_error;
};
