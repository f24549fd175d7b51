/*
 * Turns a request description, a time and the stored credentials into an AWS Signature Version 4,
 * placed either in headers or in a URL. Both ways first settle which headers are signed, then join
 * method, path, query, headers and payload hash into one canonical text, hash it into the string
 * to sign and key that with a secret derived for the day, region and service. Each step calls the
 * same static encoders that the sender uses, because one differing byte changes the signature.
 * Nothing is cached, so a caller must pass the same request and time to steps whose results it
 * wants to compare.
 */
#include "platform/net/AwsSignatureV4.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <map>
#include <utility>

namespace platform {

namespace {

const QByteArray algorithm = QByteArrayLiteral("AWS4-HMAC-SHA256");
const QByteArray terminator = QByteArrayLiteral("aws4_request");
const QByteArray amzDateHeader = QByteArrayLiteral("x-amz-date");
const QByteArray contentHashHeader = QByteArrayLiteral("x-amz-content-sha256");
const QByteArray tokenHeader = QByteArrayLiteral("x-amz-security-token");
const QByteArray authorizationHeader = QByteArrayLiteral("Authorization");

// The "Z" is literal text, so the conversion to UTC has to come first: 14:05:09 at UTC+2 ends in
// "T120509Z".
QByteArray amzDate(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// Takes the date as it is; callers convert to UTC before they cut off the time of day.
QByteArray dateStamp(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// The names the signer sets itself; a caller's own copy is replaced.
bool isSignerHeader(const QByteArray &lowerName)
{
    // The comparison is exact, so the name must arrive trimmed and in lower case. "host" is not in
    // the set: a caller's own host header stays and is the one signed.
    return lowerName == amzDateHeader || lowerName == contentHashHeader || lowerName == tokenHeader
        || lowerName == "authorization";
}

// The caller's headers without those the signer sets itself.
AwsSignatureV4::HeaderList callerHeaders(const AwsSignatureV4::Request &request)
{
    // If a caller's "x-amz-date" stayed, canonicalHeaders would join it with the signer's value
    // into one line "a,b", and two headers of that name would be sent.
    AwsSignatureV4::HeaderList headers;
    for (const auto &header : request.headers) {
        if (!isSignerHeader(header.first.trimmed().toLower())) headers.append(header);
    }
    return headers;
}

struct CanonicalHeaders {
    QByteArray lines;   // "name:value\n" per name, sorted
    QByteArray names;   // "host;range;..."
};

// Lower-case names, sorted; values trimmed with inner runs of blanks made
// one space; repeated names joined with ",". "host" comes from the request
// unless a header gives it.
CanonicalHeaders canonicalHeaders(const QString &host, const AwsSignatureV4::HeaderList &headers)
{
    // The map gives the byte order of names that the signature requires, while each list keeps
    // repeated values in the order given. " X-A " with "1  2" and "x-a" with "3" become the one
    // line "x-a:1 2,3".
    std::map<QByteArray, QList<QByteArray>> byName;
    for (const auto &[name, value] : headers) byName[name.trimmed().toLower()].append(value.simplified());
    if (byName.find("host") == byName.end()) byName["host"].append(host.toUtf8());
    CanonicalHeaders result;
    for (const auto &[name, values] : byName) {
        result.lines += name + ':' + values.join(',') + '\n';
        if (!result.names.isEmpty()) result.names += ';';
        result.names += name;
    }
    return result;
}

// `headers.lines` already ends in a line break, so the "\n" after it makes the empty line that
// closes the header block. The query must already be in canonical form; the path is given decoded
// and encoded here.
QByteArray canonicalForm(const QByteArray &method, const QString &path, const QByteArray &query,
                         const CanonicalHeaders &headers, const QByteArray &payloadHash)
{
    return method.toUpper() + '\n' + AwsSignatureV4::encodedPath(path) + '\n' + query + '\n' + headers.lines
        + '\n' + headers.names + '\n' + payloadHash;
}

// An empty body still needs a hash, so the SHA-256 of zero bytes stands in when none was given.
QByteArray payloadHashOf(const AwsSignatureV4::Request &request)
{
    return request.payloadHash.isEmpty() ? AwsSignatureV4::sha256Hex({}) : request.payloadHash;
}

// Spelled out as ASCII ranges so that the locale has no say; bytes of multi-byte UTF-8 characters
// match none of them and get escaped.
bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

} // namespace

const QByteArray AwsSignatureV4::unsignedPayload = QByteArrayLiteral("UNSIGNED-PAYLOAD");

AwsSignatureV4::AwsSignatureV4(Credentials credentials, QString region, QString service)
    : m_credentials(std::move(credentials)), m_region(std::move(region)), m_service(std::move(service))
{
}

QByteArray AwsSignatureV4::uriEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray encoded;
    // Three output bytes per input byte is the worst case, so the loop never reallocates.
    encoded.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isUnreserved(c)) {
            encoded += c;
        } else {
            // A plain char may be signed, and a negative value would give a wrong index after the
            // shift. The byte 0xC3 gives index 12 and 3, hence "%C3"; the digits must be upper
            // case.
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0xF];
        }
    }
    return encoded;
}

QByteArray AwsSignatureV4::encodedPath(const QString &path)
{
    QByteArrayList segments;
    // Splitting keeps empty segments, so "/a//b" comes back with both slashes, as an object key
    // may contain them. An empty path becomes "/".
    for (const QString &segment : path.split(QLatin1Char('/'))) segments.append(uriEncode(segment));
    QByteArray encoded = segments.join('/');
    if (!encoded.startsWith('/')) encoded.prepend('/');
    return encoded;
}

QByteArray AwsSignatureV4::canonicalQueryString(const QueryList &query)
{
    QList<std::pair<QByteArray, QByteArray>> pairs;
    pairs.reserve(query.size());
    for (const auto &[name, value] : query) pairs.append({uriEncode(name), uriEncode(value)});
    // Sorted after encoding because the order is defined on the encoded bytes, which can differ
    // from the order of the decoded text.
    std::sort(pairs.begin(), pairs.end());
    QByteArrayList joined;
    // The "=" is written even for an empty value, as the canonical form demands.
    for (const auto &[name, value] : pairs) joined.append(name + '=' + value);
    return joined.join('&');
}

QByteArray AwsSignatureV4::sha256Hex(const QByteArray &data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.constData(), static_cast<size_t>(data.size()), digest, &length, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<const char *>(digest), static_cast<qsizetype>(length)).toHex();
}

// Returns the 32 raw bytes, not hex, since signingKey feeds each result in as the next key.
QByteArray AwsSignatureV4::hmacSha256(const QByteArray &key, const QByteArray &data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char *>(data.constData()), static_cast<size_t>(data.size()), digest, &length);
    return QByteArray(reinterpret_cast<const char *>(digest), static_cast<qsizetype>(length));
}

// Each HMAC is the key of the next, in the fixed order date, region, service, terminator. The date
// must be the UTC day that credentialScope names, or the signature will not match.
QByteArray AwsSignatureV4::signingKey(const QDate &date) const
{
    const QByteArray dateKey = hmacSha256("AWS4" + m_credentials.secretAccessKey.toUtf8(), dateStamp(date));
    const QByteArray regionKey = hmacSha256(dateKey, m_region.toUtf8());
    const QByteArray serviceKey = hmacSha256(regionKey, m_service.toUtf8());
    return hmacSha256(serviceKey, terminator);
}

QByteArray AwsSignatureV4::credentialScope(const QDateTime &time) const
{
    // Uses the UTC day: 00:30 at UTC+2 belongs to the day before.
    return dateStamp(time.toUTC().date()) + '/' + m_region.toUtf8() + '/' + m_service.toUtf8() + '/' + terminator;
}

QByteArray AwsSignatureV4::stringToSign(const QByteArray &canonicalRequest, const QDateTime &time) const
{
    return algorithm + '\n' + amzDate(time) + '\n' + credentialScope(time) + '\n' + sha256Hex(canonicalRequest);
}

QByteArray AwsSignatureV4::signature(const QByteArray &canonical, const QDateTime &time) const
{
    return hmacSha256(signingKey(time.toUTC().date()), stringToSign(canonical, time)).toHex();
}

// Both canonicalRequest and signedHeaders build on this list, so the headers signed are the ones
// returned for sending.
AwsSignatureV4::HeaderList AwsSignatureV4::headersToSend(const Request &request, const QDateTime &time) const
{
    HeaderList headers = callerHeaders(request);
    headers.append({contentHashHeader, payloadHashOf(request)});
    headers.append({amzDateHeader, amzDate(time)});
    if (!m_credentials.sessionToken.isEmpty()) headers.append({tokenHeader, m_credentials.sessionToken.toUtf8()});
    return headers;
}

QByteArray AwsSignatureV4::canonicalRequest(const Request &request, const QDateTime &time) const
{
    return canonicalForm(request.method, request.path, canonicalQueryString(request.query),
                         canonicalHeaders(request.host, headersToSend(request, time)), payloadHashOf(request));
}

AwsSignatureV4::HeaderList AwsSignatureV4::signedHeaders(const Request &request, const QDateTime &time) const
{
    HeaderList headers = headersToSend(request, time);
    const CanonicalHeaders signedSet = canonicalHeaders(request.host, headers);
    const QByteArray canonical = canonicalForm(request.method, request.path, canonicalQueryString(request.query),
                                               signedSet, payloadHashOf(request));
    // Appended only after signing, since the signature cannot cover the header that carries it.
    // The names listed are those of the canonical form, including "host", which the returned list
    // lacks unless the caller gave it.
    headers.append({authorizationHeader,
                    algorithm + " Credential=" + m_credentials.accessKeyId.toUtf8() + '/' + credentialScope(time)
                        + ",SignedHeaders=" + signedSet.names + ",Signature=" + signature(canonical, time)});
    return headers;
}

QByteArray AwsSignatureV4::presignedUrl(const Request &request, const QDateTime &time, int expiresSeconds) const
{
    // Only the caller's headers and "host" are signed here, as date and token travel in the query.
    // Whoever uses the URL must send those same headers.
    const CanonicalHeaders signedSet = canonicalHeaders(request.host, callerHeaders(request));
    QueryList query = request.query;
    query.append({QStringLiteral("X-Amz-Algorithm"), QString::fromLatin1(algorithm)});
    query.append({QStringLiteral("X-Amz-Credential"),
                  m_credentials.accessKeyId + QLatin1Char('/') + QString::fromUtf8(credentialScope(time))});
    query.append({QStringLiteral("X-Amz-Date"), QString::fromLatin1(amzDate(time))});
    query.append({QStringLiteral("X-Amz-Expires"), QString::number(expiresSeconds)});
    query.append({QStringLiteral("X-Amz-SignedHeaders"), QString::fromLatin1(signedSet.names)});
    if (!m_credentials.sessionToken.isEmpty())
        query.append({QStringLiteral("X-Amz-Security-Token"), m_credentials.sessionToken});
    // Every parameter, the session token included, has to be in the query before this line,
    // because the signature covers it whole.
    const QByteArray queryText = canonicalQueryString(query);
    // Signs the fixed unsigned-payload marker whatever `request.payloadHash` holds.
    const QByteArray canonical = canonicalForm(request.method, request.path, queryText, signedSet, unsignedPayload);
    // The signature goes last, outside the sorted query, as it is computed from that query.
    return "https://" + request.host.toUtf8() + encodedPath(request.path) + '?' + queryText
        + "&X-Amz-Signature=" + signature(canonical, time);
}

} // namespace platform
