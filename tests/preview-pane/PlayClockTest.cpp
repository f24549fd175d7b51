// The play clock: the time after a tick (sound ahead, behind, not a
// number), the sound's place on the time line, and the timer: aimed at
// start + n / fps, no burst after a stall, stop inside its own tick,
// ticking inside a nested event loop.

#include "app/model/sources/OVSource.h"
#include "app/preview/PlayClock.h"
#include "app/sound/AudioItem.h"
#include "app/sound/NullSoundOutput.h"
#include "app/sound/SoundEngine.h"
#include "tests/model/ProjectBuilder.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using quiblet::test::makeSource;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct TickRow {
    const char *name;
    double currentTime;
    double interval;
    double audio;
    double expected;
};

TEST(PlayClockStep, TimeAfterTickFollowsTheSoundOnlyWhenItLeadsByMoreThanATenth)
{
    // t = 0.75 after the tick in most rows (0.5 + 0.25).
    const std::vector<TickRow> rows = {
        {"no sound at 24 fps adds exactly 1/24", 1.0, 1.0 / 24, kNaN, 1.0 + 1.0 / 24},
        {"sound 0.10 ahead is ignored", 0.5, 0.25, 0.85, 0.75},
        {"sound 0.15 ahead wins", 0.5, 0.25, 0.90, 0.90},
        {"sound far ahead wins", 0.5, 0.25, 3.0, 3.0},
        {"sound behind never pulls back", 0.5, 0.25, 0.30, 0.75},
        {"sound at the tick's time", 0.5, 0.25, 0.75, 0.75},
        {"NaN never wins", 0.5, 0.25, kNaN, 0.75},
        {"infinity never wins", 0.5, 0.25, kInf, 0.75},
        {"minus infinity never wins", 0.5, 0.25, -kInf, 0.75},
    };
    for (const TickRow &row : rows) {
        EXPECT_DOUBLE_EQ(PlayClock::timeAfterTick(row.currentTime, row.interval, row.audio), row.expected)
            << row.name;
    }
}

TEST(PlayClockStep, TwentyFourTicksWithoutSoundMakeOneSecond)
{
    double time = 0;
    for (int i = 0; i < 24; ++i) time = PlayClock::timeAfterTick(time, 1.0 / 24, kNaN);
    EXPECT_NEAR(time, 1.0, 1e-12);
}

TEST(PlayClockStep, DelayAimsAtTheGridNeverBelowZero)
{
    struct Row {
        double origin;
        qint64 n;
        double interval;
        double now;
        double expected;
    };
    const std::vector<Row> rows = {
        {100.0, 3, 0.04, 100.05, 0.07},
        {100.0, 1, 0.04, 100.0, 0.04},
        {100.0, 2, 0.04, 100.09, 0.0},
        {0.0, 25, 1.0 / 25, 0.99, 0.01},
    };
    for (const Row &row : rows)
        EXPECT_NEAR(PlayClock::delayUntil(row.origin, row.n, row.interval, row.now), row.expected, 1e-9);
}

class PlayClockSound : public ::testing::Test {
protected:
    SoundEngine engine{std::make_unique<NullSoundOutput>([] { return 0.0; }), SoundEngine::Pumping::Manual};
};

TEST_F(PlayClockSound, AudioPositionCountsFromTheKeyframeStartOfTheSource)
{
    struct Row {
        const char *name;
        int type;
        double start;
        double transitionStart;
        double trim;
        double speed;
        double playerTime;
        double expected;
    };
    // A track clip counts from its transition start; any other source (the
    // layer's music) from its own start: music starting at 2 s at 1 s into
    // its sound is at 3 s, not at 1 s.
    const std::vector<Row> rows = {
        {"music starting at 2 s", 3, 2.0, 0.0, 0.0, 1.0, 1.0, 3.0},
        {"trimmed music", 3, 2.0, 0.0, 4.0, 1.0, 5.5, 3.5},
        {"video clip at its transition start", 1, 6.0, 5.0, 0.0, 1.0, 1.0, 6.0},
        {"video clip at double speed", 1, 0.0, 0.0, 2.0, 2.0, 3.0, 2.0},
        {"speed 0 counts as 1", 1, 0.0, 0.0, 2.0, 0.0, 3.0, 1.0},
    };
    for (const Row &row : rows) {
        auto source = makeSource("S", row.type, row.start, 5, 0,
                                 {{QStringLiteral("filePath"), QStringLiteral("/nonexistent/s.wav")},
                                  {QStringLiteral("trimLocation"), row.trim},
                                  {QStringLiteral("speed"), row.speed}});
        ASSERT_TRUE(source) << row.name;
        source->setTranstionStartTime(row.transitionStart);
        source->setTrimLocation(row.trim);
        std::unique_ptr<AudioItem> item = AudioItem::initWithSource(source, &engine);
        ASSERT_TRUE(item) << row.name;
        item->audioPlayWithTime(row.playerTime);
        EXPECT_NEAR(PlayClock::audioPosition(item.get()), row.expected, 1e-5) << row.name;
    }
}

TEST_F(PlayClockSound, NoItemOrNoSourceGivesNoPosition)
{
    EXPECT_TRUE(std::isnan(PlayClock::audioPosition(nullptr)));
    std::unique_ptr<AudioItem> item = AudioItem::initWithFilePath(QStringLiteral("/nonexistent/a.wav"), &engine);
    ASSERT_TRUE(item);
    EXPECT_TRUE(std::isnan(PlayClock::audioPosition(item.get())));
}

// A clock on a time the test sets; the timer still runs on Qt's event loop.
class PlayClockTimer : public ::testing::Test {
protected:
    void waitForTicks(qint64 count)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.tickCount() >= count; }, 5000));
    }
    // The delay the clock aimed its next tick at, in whole milliseconds.
    int aimedMs() const { return int(std::lround(clock.nextTickDelay() * 1000)); }

    double now = 0;
    PlayClock clock{nullptr, [this] { return now; }};
};

TEST_F(PlayClockTimer, RatesThatAreNoPositiveNumberStartNothing)
{
    for (double fps : {0.0, -24.0, kNaN, kInf}) {
        clock.start(fps);
        EXPECT_FALSE(clock.isRunning()) << fps;
    }
    clock.start(24);
    EXPECT_TRUE(clock.isRunning());
    EXPECT_DOUBLE_EQ(clock.timeInterval(), 1.0 / 24);
}

TEST_F(PlayClockTimer, TicksAimAtTheGridAndAStallMovesItInsteadOfBursting)
{
    // 10 ms ticks; the handler says where "now" is when each tick ran.
    std::vector<int> aimed;
    QObject::connect(&clock, &PlayClock::tick, [&] {
        switch (clock.tickCount()) {
        case 1:
            now = 0.013; // 3 ms late: the next tick is still aimed at 20 ms
            break;
        case 2:
            now = 0.5; // a stall of many ticks
            break;
        case 3:
            now = 0.5; // fired at once after the stall
            break;
        default:
            break;
        }
    });
    QObject::connect(&clock, &PlayClock::tick, [&] {
        // Read after the clock aimed again: queued behind this handler.
        QTimer::singleShot(0, &clock, [&] { aimed.push_back(aimedMs()); });
    });
    clock.start(100);
    EXPECT_EQ(aimedMs(), 10);
    waitForTicks(4);
    clock.stop();
    QTest::qWait(20);
    ASSERT_GE(aimed.size(), 3u);
    EXPECT_EQ(aimed[0], 7);  // 20 ms - 13 ms
    EXPECT_EQ(aimed[1], 0);  // the tick due at 30 ms runs once, at once
    EXPECT_EQ(aimed[2], 10); // and the one after is a whole interval later
}

TEST_F(PlayClockTimer, StopInsideItsOwnTickEndsTheClockAndItCanStartAgain)
{
    QObject::connect(&clock, &PlayClock::tick, [&] { clock.stop(); });
    clock.start(200);
    waitForTicks(1);
    EXPECT_FALSE(clock.isRunning());
    QTest::qWait(30);
    EXPECT_EQ(clock.tickCount(), 1);
    clock.start(200);
    waitForTicks(1);
    EXPECT_EQ(clock.tickCount(), 1);
}

TEST_F(PlayClockTimer, RestartInsideItsOwnTickKeepsOneSchedule)
{
    int restarts = 0;
    QObject::connect(&clock, &PlayClock::tick, [&] {
        if (restarts++ == 0) clock.start(200);
    });
    clock.start(200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return restarts >= 3; }, 5000));
    clock.stop();
    EXPECT_FALSE(clock.isRunning());
}

TEST(PlayClockLoop, KeepsTickingInsideANestedEventLoop)
{
    PlayClock clock;
    QEventLoop nested;
    qint64 ticksInside = 0;
    bool inside = false;
    QObject::connect(&clock, &PlayClock::tick, [&] {
        if (!inside) return;
        if (++ticksInside == 3) nested.quit();
    });
    clock.start(100);
    // As a menu does: a loop of its own, entered from the main loop.
    QTimer::singleShot(0, [&] {
        inside = true;
        QTimer::singleShot(5000, &nested, [&] { nested.quit(); });
        nested.exec();
        inside = false;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticksInside >= 3; }, 6000));
    EXPECT_EQ(ticksInside, 3);
    clock.stop();
}

} // namespace
