// The audio pass on ffmpeg-made tones and clips: the container and streams
// as ffprobe reads them, the video packets unchanged by the sound, the mix
// against ffmpeg's own (atrim, atempo, volume, adelay, amix=normalize=0) in
// 50 ms windows, the pitch of a clip at speed 2, a cancel in the audio pass
// and the manager's failures.

#include "app/export/VideoExport.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/render/AudioExportManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/export/ExportHarness.h"
#include "tests/export/ExportProjects.h"
#include "tests/export/MovieFrames.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace export_test {
namespace {

using quiblet::test::MediaSamples;

// `toneClip` spells out the same size and rate in its ffmpeg source; change them together.
constexpr QSize kVideo(160, 90);
constexpr double kFps = 20;
// Frames per second of the decoded sound. The ffmpeg arguments below repeat it as 48000, and the
// window arithmetic relies on the two agreeing.
constexpr int kRate = 48000;

// A clip of a dark picture with a sine tone (PCM, so the tone is exact).
QString toneClip(const QString &folder, const QString &name, int frequency, double seconds)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".mov"));
    // Picture and tone are separate lavfi inputs of equal length; -shortest ends the file with the
    // shorter stream.
    const bool made = MediaSamples::ffmpeg(
        {"-f", "lavfi", "-i", QStringLiteral("color=c=0x303030:size=160x90:rate=20:duration=%1").arg(seconds), "-f",
         "lavfi", "-i", QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2").arg(frequency).arg(seconds),
         "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-shortest", path});
    return made ? path : QString();
}

// The tone without a picture, for sound layers. ffmpeg's sine source has an amplitude of 1/8,
// which is about -21 dB RMS and so well above the -40 dB from which the mix test compares levels.
QString toneSound(const QString &folder, const QString &name, int frequency, double seconds)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".wav"));
    const bool made = MediaSamples::ffmpeg(
        {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2").arg(frequency).arg(seconds),
         path});
    return made ? path : QString();
}

// The floats of a raw file ffmpeg wrote.
std::vector<float> floatsOf(const QString &raw)
{
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The division drops an incomplete float at the end, and the copy below takes just the whole
    // ones.
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// Interleaved stereo float at 48 kHz, as ffmpeg decodes it.
std::vector<float> samplesOf(const QString &path)
{
    // `baseName` stops at the first dot, so mix-2.5.mp4 decodes into sound-mix-2.f32. Movies whose
    // names differ only after that dot would share a raw file.
    const QString raw = MediaSamples::folder() + QStringLiteral("/sound-%1.f32").arg(QFileInfo(path).baseName());
    if (!MediaSamples::ffmpeg({"-i", path, "-vn", "-f", "f32le", "-ac", "2", "-ar", "48000", raw}))
        return {};
    return floatsOf(raw);
}

// Positions count stereo frames, hence the factor 2, and both channels enter the mean. A window
// that runs past the end averages the samples it still finds. Digital silence is floored at 1e-20,
// which gives -200 dB, the same value as a window with no samples.
double rmsDb(const std::vector<float> &samples, qint64 fromFrame, qint64 frames)
{
    double sum = 0;
    qint64 count = 0;
    for (qint64 i = fromFrame * 2; i < (fromFrame + frames) * 2 && i < qint64(samples.size()); ++i, ++count)
        sum += double(samples[size_t(i)]) * samples[size_t(i)];
    return count ? 10 * std::log10(std::max(sum / double(count), 1e-20)) : -200;
}

// The strongest frequency (400 to 1400 Hz, 1 Hz apart) of the left channel.
double mainFrequency(const std::vector<float> &samples, qint64 fromFrame, qint64 frames)
{
    double best = 0;
    double bestPower = -1;
    // Runs a Goertzel filter per candidate. Over 0.8 s a tone's peak is about 1.25 Hz wide, so 1
    // Hz steps don't jump over it. The range must lie within the samples, as nothing here checks
    // it; silence yields 400, the first candidate.
    for (double f = 400; f <= 1400; f += 1) {
        const double w = 2 * std::numbers::pi * f / kRate;
        double s1 = 0, s2 = 0;
        for (qint64 i = fromFrame; i < fromFrame + frames; ++i) {
            const double s0 = samples[size_t(i * 2)] + 2 * std::cos(w) * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // The power follows from the last two filter states alone, with no complex sum.
        const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

// Hashes the encoded video packets without decoding them, so equal sums mean the same bitstream
// whatever the container or the sound beside it. Failure gives an empty string, and two failures
// would compare equal: check one sum for emptiness first.
QString packetMd5(const QString &movie)
{
    const QString out = movie + QStringLiteral(".md5");
    if (!MediaSamples::ffmpeg({"-i", movie, "-map", "0:v", "-c", "copy", "-f", "md5", out}))
        return {};
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
}

// Takes the first stream of the type; an empty object means that there is none, which the muted
// export is checked by.
QJsonObject streamOf(const QJsonObject &probe, const QString &type)
{
    for (const QJsonValue &stream : probe.value("streams").toArray())
        if (stream.toObject().value("codec_type").toString() == type)
            return stream.toObject();
    return {};
}

// GoogleTest builds a new fixture for each test, so the media are made again and `projects` starts
// at 0. The tests share one scratch folder name, and what one test wrote is gone when the next
// begins.
class ExportSound : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come first: it empties the folder that the clips below are written into.
        folder = scratchFolder(QStringLiteral("sound"));
        a440 = toneClip(folder, QStringLiteral("a440"), 440, 6);
        b660 = toneClip(folder, QStringLiteral("b660"), 660, 6);
        m1000 = toneClip(folder, QStringLiteral("m1000"), 1000, 6);
        r1200 = toneClip(folder, QStringLiteral("r1200"), 1200, 6);
        l880 = toneSound(folder, QStringLiteral("l880"), 880, 6);
        ASSERT_FALSE(a440.isEmpty() || b660.isEmpty() || m1000.isEmpty() || r1200.isEmpty() || l880.isEmpty());
    }

    // Track 0: 440 Hz trimmed by 1 s (0-2 s), then a muted 1000 Hz clip
    // (2-3 s); track 1: 660 Hz at speed 2 (2-3.5 s); track 2: a reversed
    // 1200 Hz clip (0-1 s); an 880 Hz layer (1-4 s) with `isEffect` and the
    // volume keys 0 s -> 1, 2 s -> 0.
    std::shared_ptr<VideoDataManager> project()
    {
        ProjectWriter writer(kVideo, kFps);
        const QRectF frame(0, 0, kVideo.width(), kVideo.height());
        ClipRecord a = clipRecord(QStringLiteral("a"), a440, 0, 2, 0);
        // With 2 s on the track this plays seconds 1 to 3 of the 6 s source.
        a.trim = 1;
        ClipRecord m = clipRecord(QStringLiteral("m"), m1000, 2, 1, 0);
        m.parameter.insert("isMute", true);
        ClipRecord b = clipRecord(QStringLiteral("b"), b660, 2, 1.5, 1);
        // 1.5 s on the track at speed 2 uses up 3 s of the source.
        b.speed = 2;
        ClipRecord r = clipRecord(QStringLiteral("r"), r1200, 0, 1, 2);
        r.rewind = true;
        for (ClipRecord *clip : {&a, &m, &b, &r})
            clip->baseFrame = frame;
        ClipRecord layer = annotationRecord(QStringLiteral("layer"), l880, 3, 1, 3, frame);
        // Replaces the whole parameter map. The reference mix counts the key times from the
        // layer's start, so the fall from 1 to 0 spans project seconds 1 to 3.
        layer.parameter = {{"isEffect", true},
                           {"audioLevelKeyFrame", QVariantList{keyValue(0, 1), keyValue(2, 0)}}};
        writer.add(a).add(m).add(b).add(r).add(layer);
        // The counter gives each call its own folder, so a test can hold two projects without one
        // overwriting the other's files.
        return writer.write(folder + QStringLiteral("/project-%1").arg(++projects));
    }

    // ffmpeg's mix of the same sources for the range from `start` (4 s at most).
    std::vector<float> referenceMix(double start)
    {
        struct Part {
            QString file;
            double s, d, trim, rate;
            bool layer;
        };
        // The muted 1000 Hz clip and the reversed 1200 Hz clip are missing on purpose: the export
        // is expected to leave both silent, and hearing either would push the levels apart.
        const Part parts[] = {{a440, 0, 2, 1, 1, false}, {b660, 2, 1.5, 0, 2, false}, {l880, 1, 3, 0, 1, true}};
        const double end = 4.0;
        QStringList arguments;
        QString graph;
        int inputs = 0;
        for (const Part &part : parts) {
            // Cuts the part to the exported range. From 2.5 s the first clip has length -0.5 and
            // is skipped; the clip at speed 2 has 1 s left, read from source second (2.5 - 2) * 2
            // = 1 for 2 s.
            const double m = std::max(part.s, start);
            const double length = std::min(part.s + part.d, end) - m;
            if (length <= 0.1)
                continue;
            // `inputs` numbers both ffmpeg's input files and the [s] labels, so it advances only
            // for parts that are kept.
            arguments << "-i" << part.file;
            QString chain = QStringLiteral("[%1:a]atrim=start=%2:duration=%3,asetpts=PTS-STARTPTS")
                                .arg(inputs)
                                .arg(part.trim + (m - part.s) * part.rate)
                                .arg(length * part.rate);
            // The segment lasts its length in the movie (atempo's flush adds a tail).
            if (part.rate != 1)
                chain += QStringLiteral(",atempo=%1,atrim=duration=%2").arg(part.rate).arg(length);
            // The time stamps were reset to 0 after the cut, so the part already passed is added
            // back to `t`. From 2.5 s the offset is 1.5, and the layer falls silent 0.5 s into the
            // mix. Without eval=frame the volume would be worked out once and not fade.
            if (part.layer)
                chain += QStringLiteral(",volume='0.5*max(0,1-(t+%1)/2)':eval=frame").arg(m - part.s);
            // Where the part begins in the mix, in milliseconds: from 0 the layer waits 1000 and
            // the 660 Hz clip 2000.
            const int delay = int(std::lround((m - start) * 1000));
            // Mono on both channels at full level, as the preview plays it.
            chain += QStringLiteral(",aresample=48000,pan=stereo|c0=c0|c1=c0,adelay=%1|%1[s%2];")
                         .arg(delay)
                         .arg(inputs);
            graph += chain;
            ++inputs;
        }
        for (int i = 0; i < inputs; ++i)
            graph += QStringLiteral("[s%1]").arg(i);
        // normalize=0 adds the parts at their own level instead of scaling them by the number of
        // inputs. Padding and cutting then make the length exactly the range, 192000 frames for 4
        // s, though the last parts may end sooner.
        graph += QStringLiteral("amix=inputs=%1:normalize=0,apad=whole_dur=%2,atrim=duration=%2").arg(inputs).arg(end - start);
        const QString raw = folder + QStringLiteral("/reference-%1.f32").arg(start);
        arguments << "-filter_complex" << graph << "-f" << "f32le" << "-ac" << "2" << "-ar" << "48000" << raw;
        if (!MediaSamples::ffmpeg(arguments))
            return {};
        return floatsOf(raw);
    }

    QString folder;
    QString a440, b660, m1000, r1200, l880;
    int projects = 0;
};

// Exports the same project twice, with and without sound, and compares the encoded video of both,
// so adding the audio must copy the packets and not encode them again.
TEST_F(ExportSound, TheMovieHasH264AndAacStartingAtZeroAndTheVideoIsUntouched)
{
    const auto sounding = project();
    ASSERT_TRUE(sounding);
    // Destinations carry no extension. The files read back show that the exporter adds it: .mov
    // for a format argument of 1, .mp4 for 0.
    const QString movie = folder + QStringLiteral("/sounding");
    ExportRun run(sounding);
    // The range is given in project frames: 4 s at 20 fps ends at 80.
    ASSERT_TRUE(run.run(0, 4 * kFps, 1, QSizeF(kVideo), kFps, movie));
    ASSERT_TRUE(run.success) << run.error.message().toStdString();
    EXPECT_TRUE(hiddenEntries(folder).isEmpty());
    // 0.98 + 0.02 p while mixing, then exactly 1, last.
    ASSERT_FALSE(run.progress.empty());
    EXPECT_EQ(run.progress.back(), 1.0);
    // A mix that reported 1 before the export was finished would be counted twice here.
    EXPECT_EQ(std::count(run.progress.begin(), run.progress.end(), 1.0), 1);
    for (size_t i = 1; i < run.progress.size(); ++i)
        EXPECT_GE(run.progress[i], run.progress[i - 1]);

    const QJsonObject probe = probeMovie(movie + QStringLiteral(".mov"));
    EXPECT_EQ(probe.value("format").toObject().value("tags").toObject().value("major_brand").toString(),
              QStringLiteral("qt  "));
    const QJsonObject video = streamOf(probe, "video");
    const QJsonObject audio = streamOf(probe, "audio");
    EXPECT_EQ(video.value("codec_name").toString(), QStringLiteral("h264"));
    EXPECT_EQ(audio.value("codec_name").toString(), QStringLiteral("aac"));
    EXPECT_EQ(audio.value("profile").toString(), QStringLiteral("LC"));
    EXPECT_EQ(audio.value("sample_rate").toString(), QStringLiteral("48000"));
    EXPECT_EQ(audio.value("channels").toInt(), 2);
    EXPECT_NEAR(audio.value("start_time").toString().toDouble(), 0.0, 1e-9);
    // Allows one video frame. AAC comes in blocks of 1024 samples, about 21 ms, so the two lengths
    // need not meet exactly.
    EXPECT_NEAR(audio.value("duration").toString().toDouble(), video.value("duration").toString().toDouble(), 0.05);

    // Every sound muted: video only, packet for packet the same.
    const auto muted = project();
    // A second document, so that muting its sources leaves the first project as it was.
    ASSERT_TRUE(muted);
    for (const auto &source : muted->allSources())
        source->parameter()->setIsMute(true);
    const QString silent = folder + QStringLiteral("/silent");
    ExportRun quiet(muted);
    ASSERT_TRUE(quiet.run(0, 4 * kFps, 1, QSizeF(kVideo), kFps, silent));
    ASSERT_TRUE(quiet.success) << quiet.error.message().toStdString();
    EXPECT_TRUE(streamOf(probeMovie(silent + QStringLiteral(".mov")), "audio").isEmpty());
    const QString md5 = packetMd5(movie + QStringLiteral(".mov"));
    // Keeps two failed hashes from passing as equal.
    EXPECT_FALSE(md5.isEmpty());
    EXPECT_EQ(md5, packetMd5(silent + QStringLiteral(".mov")));
}

// Levels are compared rather than samples, because AAC is lossy and two correct mixes differ in
// their waveforms.
TEST_F(ExportSound, TheMixMatchesFfmpegsOwnInFiftyMillisecondWindows)
{
    const auto sounding = project();
    ASSERT_TRUE(sounding);
    // The whole project, and a range that starts inside the layer.
    for (const double start : {0.0, 2.5}) {
        SCOPED_TRACE(start);
        const QString movie = folder + QStringLiteral("/mix-%1").arg(start);
        ExportRun run(sounding);
        ASSERT_TRUE(run.run(start * kFps, 4 * kFps, 0, QSizeF(kVideo), kFps, movie));
        ASSERT_TRUE(run.success) << run.error.message().toStdString();
        const std::vector<float> ours = samplesOf(movie + QStringLiteral(".mp4"));
        const std::vector<float> reference = referenceMix(start);
        ASSERT_FALSE(reference.empty());
        // 48000 / 20 = 2400 frames. The whole project gives 80 windows, the range from 2.5 s gives
        // 30.
        const qint64 window = kRate / 20;
        const qint64 windows = qint64(reference.size() / 2) / window;
        // The export may be up to one window shorter than the reference; the loop leaves out the
        // last window for that reason.
        ASSERT_GE(qint64(ours.size() / 2), windows * window - window);
        int compared = 0;
        for (qint64 w = 0; w + 1 < windows; ++w) {
            const double expected = rmsDb(reference, w * window, window);
            const double got = rmsDb(ours, w * window, window);
            // Audible windows must agree within 1 dB, and where the reference is silent the export
            // must stay below -60 dB. Levels in between, as at the end of a fade, are not judged.
            if (expected > -40) {
                ++compared;
                EXPECT_NEAR(got, expected, 1.0) << "window at " << double(w) * 0.05 << " s";
            } else if (expected < -90) {
                EXPECT_LT(got, -60) << "window at " << double(w) * 0.05 << " s";
            }
        }
        // Makes sure that the loop did compare sound, since a silent reference would otherwise
        // pass.
        EXPECT_GT(compared, 10);
        // Only in the run from 0 do positions in the movie equal project times. The tolerance is 2
        // % of 660 Hz; a clip sped up without keeping its pitch would show at 1320 Hz, which is
        // still inside the searched range.
        if (start == 0) {
            // The clip at speed 2 keeps its pitch (2.6 to 3.4 s: it and the faded layer).
            EXPECT_NEAR(mainFrequency(ours, qint64(2.6 * kRate), qint64(0.8 * kRate)), 660, 13.2);
        }
    }
}

// A still picture at 2 fps keeps the frame pass to 480 frames, while four minutes of music make
// the audio pass long enough to be caught running.
TEST_F(ExportSound, ACancelInTheAudioPassLeavesNothingAndReportsNothing)
{
    const QString longTone = toneSound(folder, QStringLiteral("long"), 500, 240);
    const QString still = solidPicture(folder, QStringLiteral("still"), kVideo, Qt::darkGray);
    ASSERT_FALSE(longTone.isEmpty() || still.isEmpty());
    ProjectWriter writer(kVideo, 2);
    ClipRecord picture = clipRecord(QStringLiteral("still"), still, 0, 240, 0, 2);
    picture.baseFrame = QRectF(0, 0, kVideo.width(), kVideo.height());
    writer.add(picture).add(annotationRecord(QStringLiteral("music"), longTone, 3, 0, 240, picture.baseFrame));
    const auto project = writer.write(folder + QStringLiteral("/long"));
    ASSERT_TRUE(project);
    const QString destination = folder + QStringLiteral("/out/cancelled");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/out")));
    // Opening for writing creates an empty file, which stands for an earlier export; its size of 0
    // is checked at the end.
    ASSERT_TRUE(QFile(destination + QStringLiteral(".mp4")).open(QIODevice::WriteOnly));

    ExportRun run(project);
    bool cancelled = false;
    // The handler refers to locals of this test, so it has to be removed before they go out of
    // scope.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QString::fromLatin1(VideoExport::kExportProgress), [&](const platform::Notification &notice) {
            // The frame pass stays within the first 0.98, so a higher value means that mixing has
            // begun. The flag is set before the cancel, so a notice posted during that call can't
            // cancel a second time.
            if (!cancelled && notice.object.toDouble() > 0.98) {
                cancelled = true;
                run.exporter().cancelExport();
            }
        });
    // Started directly on the exporter: a cancelled export is expected not to complete, so the
    // waits below watch the flag and the folder instead.
    run.exporter().exportVideoWithStartTime(0, 480, 0, QSizeF(kVideo), 2, destination);
    EXPECT_TRUE(MediaSamples::waitUntil([&] { return cancelled; }, 120000));
    EXPECT_TRUE(MediaSamples::waitUntil([&] { return hiddenEntries(folder + QStringLiteral("/out")).isEmpty(); }, 500));
    // The condition is never true, so this waits out its full time and gives a late completion the
    // chance to be counted.
    MediaSamples::waitUntil([] { return false; }, 1000);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(run.completions, 0);
    EXPECT_TRUE(hiddenEntries(folder + QStringLiteral("/out")).isEmpty());
    // The earlier file stays as it was.
    EXPECT_TRUE(QFileInfo::exists(destination + QStringLiteral(".mp4")));
    EXPECT_EQ(QFileInfo(destination + QStringLiteral(".mp4")).size(), 0);
}

// Lets the frame pass succeed and makes the disk fail only once the sound is added, then checks
// that the error is reported once and that the earlier movie was not replaced.
TEST_F(ExportSound, AMuxThatCannotWriteFailsAndLeavesTheEarlierFile)
{
    const auto sounding = project();
    ASSERT_TRUE(sounding);
    const QString out = folder + QStringLiteral("/full");
    ASSERT_TRUE(QDir().mkpath(out));
    const QString destination = out + QStringLiteral("/movie");
    {
        QFile earlier(destination + QStringLiteral(".mp4"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    // Files may grow to 64 KiB: the silent movie fits, the movie with four
    // seconds of sound at 192 kb/s does not (a full disk for the mux).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the limit raises SIGXFSZ, which ends the process by default. Ignored, it leaves the
    // write failing with an error that the export can report, so this must precede the lower
    // limit.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 192 kb/s for 4 s is about 96 KB of sound, above the 65536 bytes allowed. Only the soft limit
    // changes, so it can be raised again without privileges.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ExportRun run(sounding);
    const bool ended = run.run(0, 4 * kFps, 0, QSizeF(kVideo), kFps, destination);
    // Limit and signal handler belong to the whole process, so both are restored before the next
    // ASSERT can leave the test.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(ended);
    EXPECT_EQ(run.completions, 1);
    EXPECT_FALSE(run.success);
    EXPECT_FALSE(run.error.isNull());
    RecordProperty("error", run.error.message().toStdString());
    // The frame pass was whole: its last frame's share was posted.
    EXPECT_NE(std::find_if(run.progress.begin(), run.progress.end(),
                           [](double value) { return std::abs(value - 79.0 / 80.0 * 0.98) < 1e-12; }),
              run.progress.end());
    EXPECT_TRUE(hiddenEntries(out).isEmpty());
    QFile earlier(destination + QStringLiteral(".mp4"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
}

// Drives the audio manager without the exporter around it. A real movie of 20 frames is made
// first, so in the first row the output folder is the one thing wrong.
TEST_F(ExportSound, TheManagerReportsFailuresAndLeavesNoFile)
{
    const auto sounding = project();
    ASSERT_TRUE(sounding);
    const QString movie = folder + QStringLiteral("/plain");
    ExportRun run(sounding);
    ASSERT_TRUE(run.run(0, 20, 0, QSizeF(kVideo), kFps, movie));
    ASSERT_TRUE(run.success);

    platform::media::AudioMixSegment tone;
    tone.path = l880;
    tone.length = kRate;
    const struct {
        const char *name;
        QString movie;
        QString output;
    } rows[] = {
        {"an output folder that does not exist", movie + QStringLiteral(".mp4"), folder + QStringLiteral("/none/out.mov")},
        {"a movie that cannot be read", folder + QStringLiteral("/missing.mov"), folder + QStringLiteral("/out.mov")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        AudioExportManager manager(row.movie);
        manager.addAudioTrackWithFile(tone);
        int calls = 0;
        // Starts as true, the opposite of what is expected, so the check below depends on the
        // value the callback delivers.
        bool ok = true;
        platform::Error error;
        manager.setCompleteHanlder([&](bool success, const platform::Error &failure) {
            ++calls;
            ok = success;
            error = failure;
        });
        manager.exportVideo(row.output, 1.0);
        ASSERT_TRUE(MediaSamples::waitUntil([&] { return calls > 0; }, 20000));
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.isNull());
        // Holds for both rows: neither a bad folder nor an unreadable movie may leave an output
        // behind.
        EXPECT_FALSE(QFileInfo::exists(row.output));
    }
}

} // namespace
} // namespace export_test
