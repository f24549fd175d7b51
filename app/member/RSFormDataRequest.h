#pragma once
// One request of the request helper: built on a worker, shown to the
// caller's prepare block (to add headers, values or file parts), run
// synchronously on that worker, then handed to the completion on the main
// thread with its reply. Not shared between threads at the same time.
//
// The body is the raw post body when one is set, else the form (values and
// file parts) once the request is a form, else none. A request that carries
// a body and was asked for "GET", "DELETE" or "HEAD" (exact spelling) goes
// out as "POST"; any other method goes out exactly as spelled.

#include "platform/foundation/Error.h"
#include "platform/net/FormDataBody.h"
#include "platform/net/HttpResponse.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringConverter>

class RSFormDataRequest {
public:
    explicit RSFormDataRequest(QString url);

    QString url() const { return m_url; }

    // "POST" until set.
    QString requestMethod() const { return m_method; }
    void setRequestMethod(const QString &method) { m_method = method; }

    void addRequestHeader(const QByteArray &name, const QByteArray &value);
    const platform::net::HttpHeaders &requestHeaders() const { return m_headers; }

    // The raw body (wins over form values).
    void setPostBody(const QByteArray &body);

    // Form values and file parts; each makes the request a form.
    void setIsForm();
    void addPostValue(const QString &key, const QString &value);
    void addData(const QByteArray &data, const QString &fileName, const QString &contentType, const QString &key);
    bool addFile(const QString &path, const QString &fileName, const QString &contentType, const QString &key);

    void setTimeoutMs(int milliseconds) { m_timeoutMs = milliseconds; }
    void setCAFile(const QString &path) { m_caFile = path; }

    // The encoding of the reply text when the reply names no character set;
    // ISO Latin 1 until set.
    void setDefaultResponseEncoding(QStringConverter::Encoding encoding) { m_defaultEncoding = encoding; }

    // Runs the request on the calling (worker) thread.
    void startSynchronous();

    // The reply, once started.
    int responseStatusCode() const { return m_response.statusCode; }
    QByteArray responseData() const { return m_response.body; }
    QString responseString() const { return m_response.text(m_defaultEncoding); }
    const platform::net::HttpHeaders &responseHeaders() const { return m_response.headers; }
    // The transport error; empty for every finished exchange.
    const platform::Error &error() const { return m_response.error; }

private:
    bool hasBody() const { return m_hasRawBody || m_isForm; }

    QString m_url;
    QString m_method = QStringLiteral("POST");
    platform::net::HttpHeaders m_headers;
    QByteArray m_rawBody;
    bool m_hasRawBody = false;
    platform::net::FormDataBody m_form;
    bool m_isForm = false;
    int m_timeoutMs = 60000;
    QString m_caFile;
    QStringConverter::Encoding m_defaultEncoding = QStringConverter::Latin1;
    platform::net::HttpResponse m_response;
};
