// Where requests may go and how their URLs are written.

#include "platform/net/FormDataBody.h"
#include "platform/net/UrlRules.h"

#include "tests/support/ExternalTool.h"

#include <gtest/gtest.h>

using platform::net::FormDataBody;
using platform::net::UrlRules;

namespace {

TEST(UrlRules, PlainRemoteMeansHttpToAnotherMachine)
{
    struct Row {
        const char *url;
        bool plainRemote;
    };
    // The whole 127.x.x.x block counts as this machine, as do "localhost" in any case and [::1].
    // The host is compared entire, so localhost.example.com is remote in spite of how it begins.
    const Row rows[] = {
        {"http://example.com/a", true},
        {"HTTP://Example.com:8080/a", true},
        {"http://192.0.2.7/", true},
        {"http://127.0.0.1:9/a", false},
        {"http://127.8.9.10/a", false},
        {"http://localhost/a", false},
        {"http://LOCALHOST:80/a", false},
        {"http://[::1]:80/a", false},
        {"https://example.com/a", false},
        {"http://localhost.example.com/a", true},
    };
    for (const Row &row : rows) EXPECT_EQ(UrlRules::isPlainRemote(row.url), row.plainRemote) << row.url;
}

TEST(UrlRules, RedirectsStayOnTheSameHttpsHostAndPort)
{
    struct Row {
        const char *from;
        const char *to;
        bool allowed;
    };
    // Hosts match without regard to case, and a missing port equals the scheme's default, so
    // A.EXAMPLE:443 is the same place as a.example over https. Plain http is refused even to the
    // same host, since the starting URL must be https as well.
    const Row rows[] = {
        {"https://a.example/x", "https://a.example/y?z=1", true},
        {"https://a.example/x", "https://A.EXAMPLE:443/y", true},
        {"https://a.example:8443/x", "https://a.example:8443/y", true},
        {"https://a.example/x", "https://a.example:8443/y", false},
        {"https://a.example/x", "https://b.example/y", false},
        {"https://a.example/x", "http://a.example/y", false},
        {"http://a.example/x", "http://a.example/y", false},
        {"https://a.example/x", "ftp://a.example/y", false},
    };
    for (const Row &row : rows) EXPECT_EQ(UrlRules::mayRedirect(row.from, row.to), row.allowed) << row.from << " -> " << row.to;
}

TEST(UrlRules, LogFormDropsUserQueryAndFragment)
{
    // The port stays because it is part of where the request went; the user, password, query and
    // fragment may hold secrets and are cut.
    EXPECT_EQ(UrlRules::logForm("https://user:pw@host.example:8443/a/b?token=x#frag"),
              QByteArray("https://host.example:8443/a/b"));
    // The raw space in the query does not keep the URL from being parsed and shortened.
    EXPECT_EQ(UrlRules::logForm("http://h/p?password=a b"), QByteArray("http://h/p"));
}

TEST(UrlRules, ResolvedFollowsRelativeAndAbsoluteLocations)
{
    // A leading slash replaces the whole path, and the base's own query is not carried over.
    EXPECT_EQ(UrlRules::resolved("https://h/a/b?x=1", "/c"), QByteArray("https://h/c"));
    // A relative name replaces just the last segment: /a/b becomes /a/c.
    EXPECT_EQ(UrlRules::resolved("https://h/a/b", "c?d=1"), QByteArray("https://h/a/c?d=1"));
    EXPECT_EQ(UrlRules::resolved("https://h/a", "https://o/p"), QByteArray("https://o/p"));
}

TEST(FormDataBody, UrlEncodedFormKeepsOnlyUnreservedLettersAndReadsBackInPython)
{
    FormDataBody form;
    form.addPostValue(QStringLiteral("name"), QStringLiteral("a b~c"));
    // These characters have a meaning in a query or are left bare by some encoders, so each must
    // come out as a percent escape.
    form.addPostValue(QStringLiteral("sym"), QStringLiteral("&=+/?%#*'()!"));
    form.addPostValue(QStringLiteral("text"), QStringLiteral("Grüße €"));
    form.addPostValue(QStringLiteral("safe"), QStringLiteral("AZaz09-_."));
    EXPECT_FALSE(form.hasFiles());
    // Without files the form is URL-encoded; hasFiles() above confirms which case this is.
    EXPECT_EQ(form.contentType(), QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
    const QByteArray body = form.encoded();
    // A space becomes %20 and not "+", and "~" is escaped as %7E. The non-ASCII field in between
    // is left to the Python check below.
    EXPECT_TRUE(body.startsWith("name=a%20b%7Ec&sym=%26%3D%2B%2F%3F%25%23%2A%27%28%29%21&")) << body.constData();
    EXPECT_TRUE(body.endsWith("&safe=AZaz09-_.")) << body.constData();

    const auto decoded = quiblet::test::runPython(
        QStringLiteral("import sys, urllib.parse, json\n"
                       "print(json.dumps(urllib.parse.parse_qs(sys.argv[1], strict_parsing=True), ensure_ascii=True))"),
        {QString::fromLatin1(body)});
    ASSERT_TRUE(decoded.ok()) << decoded.err.constData();
    // parse_qs returns a list per name and keeps the fields in order, so the output can be
    // compared as one string once print's newline is trimmed.
    EXPECT_EQ(decoded.out.trimmed(),
              QByteArray(R"({"name": ["a b~c"], "sym": ["&=+/?%#*'()!"], "text": ["Gr\u00fc\u00dfe \u20ac"], "safe": ["AZaz09-_."]})"));
}

} // namespace
