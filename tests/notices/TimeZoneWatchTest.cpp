// The time-zone watch against the ways a system changes its zone: a new
// link renamed over the old one, a zone file copied over it, an edit in
// place, and changes beside it that must not count.

#include "app/notices/TimeZoneWatch.h"

#include "tests/notices/NoticeServiceFixture.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

using quiblet::test::waitUntil;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Puts `make`'s result at a temporary name, then renames it over `target`,
// as time-zone tools do.
bool replaceAtomically(const QString &target, const std::function<bool(const QString &)> &make)
{
    const QString staged = target + QStringLiteral(".new");
    return make(staged) && std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) == 0;
}

bool linkTo(const QString &zone, const QString &at)
{
    return ::symlink(QFile::encodeName(zone).constData(), QFile::encodeName(at).constData()) == 0;
}

TEST(TimeZoneWatch, ReportsEachRealChangeOnceAndNothingElse)
{
    QTemporaryDir zones;
    QTemporaryDir etc;
    ASSERT_TRUE(zones.isValid() && etc.isValid());
    const QString kolkata = zones.filePath(QStringLiteral("Kolkata"));
    const QString marquesas = zones.filePath(QStringLiteral("Marquesas"));
    ASSERT_TRUE(writeFile(kolkata, "TZif kolkata") && writeFile(marquesas, "TZif marquesas"));
    const QString localTime = etc.filePath(QStringLiteral("localtime"));
    ASSERT_TRUE(linkTo(kolkata, localTime));

    TimeZoneWatch watch(localTime);
    int changes = 0;
    QObject::connect(&watch, &TimeZoneWatch::changed, [&] { ++changes; });

    struct Step {
        const char *what;
        std::function<bool()> act;
        bool counts;
    };
    const Step steps[] = {
        {"a new link to another zone renamed over it",
         [&] { return replaceAtomically(localTime, [&](const QString &at) { return linkTo(marquesas, at); }); }, true},
        {"a new link to the same zone", [&] { return replaceAtomically(localTime, [&](const QString &at) { return linkTo(marquesas, at); }); },
         false},
        {"another file in the folder", [&] { return writeFile(etc.filePath(QStringLiteral("hostname")), "box"); }, false},
        {"a zone file copied over the link",
         [&] { return replaceAtomically(localTime, [&](const QString &at) { return writeFile(at, "TZif kolkata"); }); }, true},
        {"the same bytes written again", [&] { return writeFile(localTime, "TZif kolkata"); }, false},
        {"the copied file edited in place", [&] { return writeFile(localTime, "TZif marquesas"); }, true},
        {"a link back to the first zone",
         [&] { return replaceAtomically(localTime, [&](const QString &at) { return linkTo(kolkata, at); }); }, true},
    };

    int expected = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.act());
        if (!step.counts) continue;
        // A step that must not count is followed by one that must: the
        // count moving by exactly one shows the earlier events were seen and
        // dropped.
        ++expected;
        ASSERT_TRUE(waitUntil([&] { return changes >= expected; }, 5000));
        quiblet::test::spin(50);
        EXPECT_EQ(changes, expected);
    }
}

} // namespace
