/*
 * Parses and judges a reply in the constructor; from then on success means only that m_error is
 * null. Two later calls may still alter the outcome: failForMissingRecord turns a success into a
 * failure, and reportHttpStatus rewrites the error of a failure. Wherever an error is built from
 * the reply, keepVisible follows, because an error that reads as null would turn the failure into
 * a success.
 */
#include "app/member/MemberReply.h"

#include "app/member/RSFormDataRequest.h"
#include "platform/foundation/NullFilter.h"

#include <QtCore/QJsonDocument>

platform::Error MemberReply::signedOutError()
{
    return platform::Error{QStringLiteral("Please login orvo member."), kSignedOutCode, {}};
}

MemberReply::MemberReply(Rule rule, int httpStatus, const QString &text, const platform::Error &transportError)
    : m_text(text)
    , m_httpStatus(httpStatus)
{
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8());
    m_isObject = json.isObject();
    // Text that is no JSON object leaves m_reply empty. Under MemberCode an HTML page with HTTP
    // 200 then succeeds through the HTTP status, while the data-center rules see code 0 and fail.
    if (m_isObject) m_reply = platform::NullFilter::filterNullObject(json.toVariant()).toMap();
    const bool dataCenter = rule == Rule::DataCenterStatus || rule == Rule::DataCenterExactly200;
    const QString codeKey = dataCenter ? QStringLiteral("status") : QStringLiteral("code");
    // The body outranks the HTTP status: HTTP 200 with "code" 404 is judged as 404. A value that
    // is no number becomes 0.
    if (m_reply.contains(codeKey)) m_code = m_reply.value(codeKey).toInt();
    else m_code = dataCenter ? 0 : httpStatus;
    if (!transportError.isNull()) {
        m_error = transportError;
        m_transportFailed = true;
        return;
    }
    if (rule == Rule::AnyReply) return;
    const bool only200 = rule == Rule::Exactly200 || rule == Rule::DataCenterExactly200;
    const bool inRange = only200 ? m_code == 200 : (m_code >= 200 && m_code <= 299);
    if (inRange) return;
    m_error = platform::Error{m_text, m_code, dataCenter ? m_reply : QVariantMap{}};
    keepVisible();
}

void MemberReply::keepVisible()
{
    // An empty reply text with code 0 would read as no error at all.
    if (m_error.isNull()) m_error.userInfo.insert(QStringLiteral("message"), QStringLiteral("empty reply"));
}

MemberReply MemberReply::fromRequest(Rule rule, const RSFormDataRequest *request, const platform::Error &error)
{
    if (!request) return MemberReply(rule, 0, {}, error);
    return MemberReply(rule, request->responseStatusCode(), request->responseString(), error);
}

void MemberReply::failForMissingRecord()
{
    if (!succeeded()) return;
    m_error = platform::Error{m_text, 0, {}};
    keepVisible();
}

void MemberReply::reportHttpStatus(bool underInfo)
{
    if (succeeded() || m_transportFailed) return;
    m_error.code = m_httpStatus;
    m_error.userInfo = underInfo ? QVariantMap{{QStringLiteral("info"), m_reply}} : m_reply;
    keepVisible();
}
