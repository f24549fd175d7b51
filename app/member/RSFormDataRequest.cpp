/*
 * Collects headers, body parts and settings in members and turns them into one HttpRequest when
 * startSynchronous() runs. The setters only record; the reply and its transport error land in
 * m_response, which the response accessors read.
 */
#include "app/member/RSFormDataRequest.h"

#include "platform/net/HttpClient.h"

RSFormDataRequest::RSFormDataRequest(QString url)
    : m_url(std::move(url))
{
}

void RSFormDataRequest::addRequestHeader(const QByteArray &name, const QByteArray &value)
{
    platform::net::setHeaderValue(m_headers, name, value);
}

void RSFormDataRequest::setPostBody(const QByteArray &body)
{
    m_rawBody = body;
    // The flag, not the size of the bytes, marks a raw body, so an empty one still wins over the
    // form.
    m_hasRawBody = true;
}

void RSFormDataRequest::setIsForm() { m_isForm = true; }

void RSFormDataRequest::addPostValue(const QString &key, const QString &value)
{
    setIsForm();
    m_form.addPostValue(key, value);
}

void RSFormDataRequest::addData(const QByteArray &data, const QString &fileName, const QString &contentType,
                                const QString &key)
{
    setIsForm();
    m_form.addData(data, fileName, contentType, key);
}

bool RSFormDataRequest::addFile(const QString &path, const QString &fileName, const QString &contentType,
                                const QString &key)
{
    // Marked before the file is tried, so the request stays a form even when this returns false.
    setIsForm();
    return m_form.addFile(path, fileName, contentType, key);
}

void RSFormDataRequest::startSynchronous()
{
    platform::net::HttpRequest request;
    request.url = m_url.toUtf8();
    request.method = m_method.toUtf8();
    request.headers = m_headers;
    request.timeoutMs = m_timeoutMs;
    request.caFile = m_caFile;
    if (m_hasRawBody) {
        request.body = m_rawBody;
    } else if (m_isForm) {
        request.body = m_form.encoded();
        // Written to the local copy after the form is encoded, so requestHeaders() does not show
        // it.
        platform::net::setHeaderValue(request.headers, "Content-Type", m_form.contentType());
    }
    if (hasBody() && (request.method == "GET" || request.method == "DELETE" || request.method == "HEAD"))
        request.method = QByteArrayLiteral("POST");
    m_response = platform::net::HttpClient::perform(request);
}
