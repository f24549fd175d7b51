// Playback sound from a medium: the tempo stages, the sample-exact start,
// the length at a tempo against ffprobe, and media it cannot read.

#include "platform/media/AudioPlaybackDecoder.h"
#include "platform/media/MediaError.h"
#include "tests/media/support/MediaSamples.h"
#include "tests/sound/SoundHarness.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using platform::media::AudioPlaybackDecoder;
using platform::media::MediaErrorCode;
using quiblet::test::MediaSamples;
using quiblet::test::SoundSamples;

// With one channel, the number of samples read is also the number of frames, so the tests can turn
// it into seconds by dividing by 48000.
const AudioPlaybackDecoder::Format kMono48{48000, 1};

// Reads block by block until a block comes back shorter than asked for, and takes that as the end.
// It relies on the decoder filling a block completely while sound is left; a short block in the
// middle would cut the result.
std::vector<float> readAll(AudioPlaybackDecoder &decoder)
{
    std::vector<float> all;
    // The decoder counts frames but the buffer holds interleaved samples, so 1000 stereo frames
    // need 2000 floats. The same factor applies when the block is copied.
    std::vector<float> chunk(size_t(1000 * decoder.format().channels));
    for (;;) {
        const qint64 got = decoder.read(chunk.data(), 1000);
        all.insert(all.end(), chunk.begin(), chunk.begin() + got * decoder.format().channels);
        if (got < 1000) break;
    }
    return all;
}

TEST(AudioPlaybackDecoder, TempoStagesMultiplyToTheTempoWithinHalfToDouble)
{
    // One stage covers 0.5 to 2, so the tempos outside that range need several. Tempo 10 takes at
    // least four stages because 2 * 2 * 2 is just 8, and 0.1 takes four because 0.5 * 0.5 * 0.5 is
    // still 0.125.
    for (const double tempo : {2.0, 3.0, 4.0, 0.5, 0.25, 0.3, 10.0, 0.1, 1.5, 0.75}) {
        SCOPED_TRACE(tempo);
        const QStringList stages = AudioPlaybackDecoder::tempoFilterChain(tempo).split(QLatin1Char(','));
        double product = 1;
        for (const QString &stage : stages) {
            ASSERT_TRUE(stage.startsWith(QStringLiteral("atempo=")));
            // Skips the seven characters of "atempo=", which the assertion above has made certain
            // are there.
            const double factor = stage.mid(7).toDouble();
            EXPECT_GE(factor, 0.5);
            EXPECT_LE(factor, 2.0);
            product *= factor;
        }
        // The factors went through text and back, so the tolerance leaves room for rounding in the
        // last digits but not for factors printed with too few of them.
        EXPECT_NEAR(product, tempo, 1e-12);
    }
    // Tempo 1 needs no filter; no stage loops on a tempo that is no number.
    for (const double none : {1.0, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(AudioPlaybackDecoder::tempoFilterChain(none).isEmpty()) << none;
}

TEST(AudioPlaybackDecoder, FirstSampleIsTheOneAtTheStart)
{
    // Silence to 2 s, then a tone whose first sample at 2 s is 0.
    const QString tone = SoundSamples::onsetTone();
    ASSERT_FALSE(tone.isEmpty());
    struct Row {
        double start;
        qsizetype firstSound;
    };
    // The expected index is (2 - start) * 48000 + 1. From 1.9 s there are 4800 silent samples,
    // then the tone's own first sample, which is 0, so the first audible one has index 4801. A
    // start rounded to a packet or block of the medium would miss these numbers.
    for (const Row row : {Row{2.0, 1}, Row{1.9, 4801}, Row{0.5, 72001}, Row{0.0, 96001}}) {
        SCOPED_TRACE(row.start);
        auto opened = AudioPlaybackDecoder::open(tone, row.start, 1.0, kMono48);
        ASSERT_TRUE(opened) << opened.error().message().toStdString();
        const std::vector<float> samples = readAll(**opened);
        EXPECT_EQ(quiblet::test::firstSound(samples), row.firstSound);
        // The medium is 4 s long, so a start at 1.9 s leaves 2.1 * 48000 = 100800 samples, give or
        // take one.
        EXPECT_NEAR(double(samples.size()), (4.0 - row.start) * 48000, 1);
    }
}

TEST(AudioPlaybackDecoder, LengthAtATempoFollowsTheMedium)
{
    // This medium is mono at 44.1 kHz and is opened as stereo at 48 kHz, so the length has to
    // survive resampling and the added channel as well as the tempo.
    const QString tone = SoundSamples::steppedTone();
    ASSERT_FALSE(tone.isEmpty());
    const double seconds = MediaSamples::probedDuration(tone);
    // Stops here if the probe failed, since the expected lengths below are computed from its
    // result.
    ASSERT_GT(seconds, 9.0);
    for (const double tempo : {1.0, 2.0, 0.5, 3.0}) {
        SCOPED_TRACE(tempo);
        auto opened = AudioPlaybackDecoder::open(tone, 1.0, tempo, {48000, 2});
        ASSERT_TRUE(opened);
        const std::vector<float> samples = readAll(**opened);
        // Samples are divided by two channels and by the rate. For a medium of exactly 10 s, a
        // start at 1 s and tempo 2 should give (10 - 1) / 2 = 4.5 s.
        const double played = double(samples.size()) / 2 / 48000;
        EXPECT_NEAR(played, (seconds - 1.0) / tempo, 0.05);
        EXPECT_TRUE((*opened)->atEnd());
        float none = 0;
        EXPECT_EQ((*opened)->read(&none, 1), 0);
    }
}

TEST(AudioPlaybackDecoder, MediaItCannotPlayAreErrors)
{
    struct Row {
        const char *what;
        QString path;
        double tempo;
        MediaErrorCode code;
    };
    // The two rows with a bad tempo use a medium that plays well in other tests, so the error can
    // come from nothing but the tempo. It is reported when opening, before a read is tried.
    const Row rows[] = {
        {"missing file", MediaSamples::folder() + QStringLiteral("/missing.m4a"), 1.0, MediaErrorCode::FileNotFound},
        {"not a medium", MediaSamples::file(QStringLiteral("noise.m4a"), QByteArray(4096, 'x')), 1.0,
         MediaErrorCode::OpenFailed},
        {"video without sound", SoundSamples::silentVideo(), 1.0, MediaErrorCode::NoAudioTrack},
        {"tempo 0", SoundSamples::onsetTone(), 0.0, MediaErrorCode::OpenFailed},
        {"tempo NaN", SoundSamples::onsetTone(), std::numeric_limits<double>::quiet_NaN(), MediaErrorCode::OpenFailed},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // An empty path means that the sample could not be made. Without this check, that failure
        // would look like an error of the decoder.
        ASSERT_FALSE(row.path.isEmpty());
        auto opened = AudioPlaybackDecoder::open(row.path, 0, row.tempo, kMono48);
        ASSERT_FALSE(opened);
        EXPECT_TRUE(platform::media::isMediaError(opened.error(), row.code)) << opened.error().message().toStdString();
    }
}

// Guards against a mix that lowers mono when spreading it over two channels: scaling by the square
// root of one half would give a peak near 0.354 instead of 0.5.
TEST(AudioPlaybackDecoder, MonoPlaysAtFullLevelOnEveryChannel)
{
    // The tone's peak is 0.5; stereo output carries it on both channels.
    auto opened = AudioPlaybackDecoder::open(SoundSamples::onsetTone(), 2.0, 1.0, {48000, 2});
    ASSERT_TRUE(opened);
    const std::vector<float> samples = readAll(**opened);
    float peak[2] = {};
    // Samples are interleaved, so even indices belong to the first channel and odd ones to the
    // second.
    for (size_t i = 0; i < samples.size(); ++i)
        peak[i % 2] = std::max(peak[i % 2], std::fabs(samples[i]));
    EXPECT_NEAR(peak[0], 0.5f, 0.01f);
    EXPECT_NEAR(peak[1], 0.5f, 0.01f);
}

TEST(AudioPlaybackDecoder, DamagedMediaEndEarlyOrFailToOpen)
{
    // The WAV cut in half still plays its first half; the compressed
    // sound cut short or with a damaged middle either fails to open or
    // plays to an end no longer than the whole.
    const QString wav = SoundSamples::onsetTone();
    const QString aac = SoundSamples::steppedTone();
    QFile source(aac);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray damaged = source.readAll();
    // Overwrites 4000 bytes in place with as many others, so the file keeps its size and the data
    // behind the damage keeps its position.
    damaged.replace(damaged.size() / 2, 4000, QByteArray(4000, '\xff'));
    struct Row {
        const char *what;
        QString path;
        double wholeSeconds;
    };
    const Row rows[] = {
        {"WAV cut in half", MediaSamples::truncatedCopy(wav, 0.5, QStringLiteral("half.wav")), 2.0},
        {"AAC cut short", MediaSamples::truncatedCopy(aac, 0.6, QStringLiteral("short.m4a")), 10.0},
        {"AAC with a damaged middle", MediaSamples::file(QStringLiteral("damaged.m4a"), damaged), 10.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.path.isEmpty());
        auto opened = AudioPlaybackDecoder::open(row.path, 0.5, 2.0, kMono48);
        // Refusing to open is a valid outcome in this loop, so a row may pass without being read.
        // The WAV is therefore opened again after the loop, where it has to succeed.
        if (!opened) continue;
        const std::vector<float> samples = readAll(**opened);
        EXPECT_TRUE((*opened)->atEnd());
        // The start and the tempo shorten the limit too: for the halved WAV it is (2.0 - 0.5) / 2
        // + 0.05 = 0.8 s, for the AAC rows 4.8 s.
        EXPECT_LE(double(samples.size()) / 48000, (row.wholeSeconds - 0.5) / 2.0 + 0.05);
    }
    auto half = AudioPlaybackDecoder::open(rows[0].path, 0, 1.0, kMono48);
    ASSERT_TRUE(half);
    EXPECT_NEAR(double(readAll(**half).size()) / 48000, 2.0, 0.05);
}

TEST(AudioPlaybackDecoder, StartPastTheEndGivesNothing)
{
    // A start at 60 s in a medium of 4 s is no error: opening succeeds, and the first read reports
    // the end by giving 0 frames.
    auto opened = AudioPlaybackDecoder::open(SoundSamples::onsetTone(), 60.0, 1.0, kMono48);
    ASSERT_TRUE(opened);
    float sample = 0;
    EXPECT_EQ((*opened)->read(&sample, 1), 0);
    EXPECT_TRUE((*opened)->atEnd());
}

} // namespace
