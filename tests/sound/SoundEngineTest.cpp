// The sound engine itself: its own pumping thread, the choice of output,
// and the fall-back when the device cannot play.

#include "app/sound/AudioItem.h"
#include "app/sound/NullSoundOutput.h"
#include "app/sound/SoundEngine.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/media/support/MediaSamples.h"
#include "tests/sound/SoundHarness.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using quiblet::test::ManualClock;
using quiblet::test::MediaSamples;
using quiblet::test::SoundSamples;

// Sets or clears an environment variable for its lifetime.
class ScopedVariable {
public:
    ScopedVariable(const char *name, std::optional<QByteArray> value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name)) m_saved = qgetenv(name);
        if (value) qputenv(name, *value);
        else qunsetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_saved) qputenv(m_name, *m_saved);
        else qunsetenv(m_name);
    }

private:
    const char *m_name;
    std::optional<QByteArray> m_saved;
};

TEST(SoundEngine, OutputChosenByEnvironmentThenUserDefault)
{
    using Kind = SoundEngine::OutputKind;
    struct Row {
        const char *what;
        std::optional<QByteArray> variable;
        QString userDefault;
        Kind expected;
    };
    const Row rows[] = {
        {"nothing set: the device", std::nullopt, QString(), Kind::Device},
        {"environment null", QByteArray("null"), QString(), Kind::Null},
        {"environment in capitals with blanks", QByteArray(" NULL "), QString(), Kind::Null},
        {"user default null", std::nullopt, QStringLiteral("null"), Kind::Null},
        {"environment wins over the default", QByteArray("device"), QStringLiteral("null"), Kind::Device},
        {"unknown words mean the device", QByteArray("speakers"), QString(), Kind::Device},
    };
    auto &defaults = platform::UserDefaults::standard();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const ScopedVariable variable("QUIBLET_AUDIO_OUTPUT", row.variable);
        if (row.userDefault.isEmpty()) defaults.removeObjectForKey(QStringLiteral("audioOutput"));
        else defaults.setObject(QStringLiteral("audioOutput"), row.userDefault);
        EXPECT_EQ(SoundEngine::outputKindFromSettings(), row.expected);
    }
    defaults.removeObjectForKey(QStringLiteral("audioOutput"));
    EXPECT_NE(dynamic_cast<NullSoundOutput *>(SoundEngine::makeOutput(Kind::Null).get()), nullptr);
}

// An output whose device cannot be opened.
class FailingOutput : public SoundOutput {
public:
    bool start(int, int) override { return false; }
    void stop() override {}
    qint64 framesFree() override { return 0; }
    qint64 framesQueued() override { return 0; }
    void write(const float *, qint64) override { ADD_FAILURE() << "written to an output that failed to start"; }
};

TEST(SoundEngine, AnOutputThatCannotStartFallsBackToTheNullOutput)
{
    SoundEngine engine(std::make_unique<FailingOutput>(), SoundEngine::Pumping::Manual);
    engine.pump();
    // The null output takes its buffer at once, so the position keeps moving.
    EXPECT_GT(engine.framesWritten(), 0);
}

TEST(SoundEngine, OwnThreadPlaysAtThePaceOfTheClock)
{
    ManualClock clock;
    auto output = std::make_unique<NullSoundOutput>(clock.clock());
    output->setCapture(true);
    NullSoundOutput *null = output.get();
    SoundEngine engine(std::move(output), SoundEngine::Pumping::OwnThread);
    auto item = AudioItem::initWithFilePath(SoundSamples::videoWithTone(), &engine);
    item->audioPlayWithTime(0.5);

    // The thread fills the output's buffer and then waits for the clock.
    const auto framesReceived = [null] { return qint64(null->captured().size()) / 2; };
    ASSERT_TRUE(MediaSamples::waitUntil([&] { return framesReceived() >= 2400; }, 20000));
    EXPECT_EQ(framesReceived(), 2400);
    // Ten ticks of 10 ms: the output never runs dry, so it plays them all.
    for (int tick = 1; tick <= 10; ++tick) {
        clock.advance(0.01);
        ASSERT_TRUE(MediaSamples::waitUntil([&] { return engine.framesPlayed() >= 480 * tick; }, 20000));
    }
    ASSERT_TRUE(MediaSamples::waitUntil([&] { return framesReceived() >= 4800 + 2400; }, 20000));
    EXPECT_EQ(engine.framesPlayed(), 4800);
    EXPECT_EQ(framesReceived(), 4800 + 2400);
    // The thread may have filled the buffer with silence before the sound
    // was added; the sound has played for most of the 0.1 s.
    EXPECT_GE(item->currentTime(), 0.5 + 0.05);
    EXPECT_LE(item->currentTime(), 0.5 + 0.1);
    std::vector<float> left;
    const std::vector<float> all = null->captured();
    for (size_t i = 0; i < all.size(); i += 2)
        left.push_back(all[i]);
    EXPECT_GT(quiblet::test::rms(left), 0.05);
    item.reset();
}

} // namespace
