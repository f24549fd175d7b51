// The waveform: the values read from sound files ffmpeg makes against the
// same reduction computed from ffmpeg's own 16-bit decoding of them, and
// where the bars are drawn.

#include "app/timeline/inspector/WaveFormView.h"
#include "app/timeline/inspector/WaveformReduction.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using quiblet::test::runTool;
using quiblet::test::systemPython;

namespace {

const QString kReduce = QStringLiteral(R"(
import sys, struct, json
rate, channels = int(sys.argv[1]), int(sys.argv[2])
data = sys.stdin.buffer.read()
samples = struct.unpack('<%dh' % (len(data) // 2), data)
window = rate // 50 + 1
kept = min(channels, 2)
lists = [[] for _ in range(kept)]
frames = len(samples) // channels
for start in range(0, frames - window + 1, window):
    for c in range(kept):
        total = sum(abs(samples[(start + f) * channels + c]) for f in range(window))
        if total // window > 0:
            lists[c].append(total // window)
print(json.dumps(lists))
)");

// ffmpeg decodes the file to 16-bit samples and Python reduces them:
// windows of rate // 50 + 1 frames, the mean of absolute values for each of
// at most two channels, zero values and the short tail dropped.
std::vector<std::vector<int>> reference(const QString &path, int rate, int channels)
{
    const auto raw = runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                        QStringLiteral("-i"), path, QStringLiteral("-f"),
                                                        QStringLiteral("s16le"), QStringLiteral("-")});
    EXPECT_TRUE(raw.ok()) << raw.err.toStdString();
    const auto reduced = runTool(systemPython(), {QStringLiteral("-c"), kReduce, QString::number(rate),
                                                  QString::number(channels)},
                                 raw.out);
    EXPECT_TRUE(reduced.ok()) << reduced.err.toStdString();
    std::vector<std::vector<int>> lists;
    for (const QJsonValue &list : QJsonDocument::fromJson(reduced.out).array()) {
        lists.emplace_back();
        for (const QJsonValue &value : list.toArray()) lists.back().push_back(value.toInt());
    }
    return lists;
}

// A sound made by ffmpeg from a filter graph (lavfi source).
QString makeSound(const QTemporaryDir &folder, const QString &name, const QString &graph, int rate, int channels)
{
    const QString path = folder.filePath(name);
    const auto made = runTool(QStringLiteral("ffmpeg"),
                              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), graph,
                               QStringLiteral("-ar"), QString::number(rate), QStringLiteral("-ac"),
                               QString::number(channels), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), path});
    EXPECT_TRUE(made.ok()) << made.err.toStdString();
    return path;
}

} // namespace

TEST(WaveForm, ValuesEqualTheReductionOfFfmpegsOwnSamples)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Row {
        const char *name;
        const char *graph;
        int rate;
        int channels;
    };
    // Offsets keep each window's plain mean near zero, so a mean of signed
    // samples would not pass; the stereo file's left side is silent for its
    // first half second, which swapped the channels of a single list.
    const Row rows[] = {
        {"mono.wav", "aevalsrc=0.4*sin(2*PI*330*t)+0.05*sin(2*PI*7*t):d=1.3", 44100, 1},
        {"stereo.wav", "aevalsrc=if(lt(t\\,0.5)\\,0\\,0.3*sin(2*PI*440*t))|0.6*sin(2*PI*220*t):d=1.1", 48000, 2},
        {"six.wav", "aevalsrc=0.2*sin(2*PI*100*t)|0.5*sin(2*PI*150*t)|0.9*sin(2*PI*300*t):d=0.7", 8000, 6},
        {"full.wav", "aevalsrc=-1:d=0.2", 22050, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = makeSound(folder, QString::fromLatin1(row.name), QString::fromLatin1(row.graph),
                                       row.rate, row.channels);
        const auto expected = reference(path, row.rate, row.channels);
        WaveFormView view;
        ASSERT_TRUE(view.setAudioPath(path));
        ASSERT_EQ(view.channelCount(), int(expected.size()));
        for (int channel = 0; channel < view.channelCount(); ++channel) {
            EXPECT_FALSE(expected[size_t(channel)].empty());
            EXPECT_EQ(view.sampleAry(channel), expected[size_t(channel)]) << "channel " << channel;
        }
    }
}

TEST(WaveForm, FilesWithoutSoundLeaveTheViewAsItWas)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    WaveFormView view;
    view.setSampleAry({5, 6}, {}, 1);
    const QString picture = folder.filePath(QStringLiteral("frame.png"));
    ASSERT_TRUE(runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                    QStringLiteral("-f"), QStringLiteral("lavfi"),
                                                    QStringLiteral("-i"), QStringLiteral("color=c=red:s=16x16"),
                                                    QStringLiteral("-frames:v"), QStringLiteral("1"), picture})
                    .ok());
    for (const QString &path : {folder.filePath(QStringLiteral("missing.wav")), picture}) {
        EXPECT_FALSE(view.setAudioPath(path)) << path.toStdString();
        EXPECT_EQ(view.sampleAry(0), (std::vector<int>{5, 6}));
    }
    // No channels, or a rate under 50 a second, reduce to nothing.
    EXPECT_FALSE(WaveformReduction(44100, 0).isValid());
    EXPECT_FALSE(WaveformReduction(49, 1).isValid());
    EXPECT_EQ(WaveformReduction(50, 1).windowFrames(), 2);
}

TEST(WaveForm, BarsStandEveryTwoPointsOnTheirChannelsBaseline)
{
    WaveFormView view;
    EXPECT_TRUE(view.linesToDraw(300, 120).empty()) << "nothing before a reading";

    // 30,000 mono values over 300 points: 100 values a point, so bars at
    // x = 0, 2, …, 298 use values 0, 200, 400, …; the mean is 10, and
    // value 200 is half of it.
    std::vector<int> values(30000, 10);
    values[200] = 5;
    values[201] = 15;
    view.setSampleAry(values, {}, 1);
    const std::vector<QLineF> mono = view.linesToDraw(300, 120);
    ASSERT_EQ(mono.size(), 2u + 2u * 150u);
    EXPECT_EQ(mono[0], QLineF(0, 40, 300, 40)) << "the upper baseline, 80 up";
    EXPECT_EQ(mono[1], QLineF(0, 90, 300, 90)) << "the lower baseline, 30 up";
    EXPECT_EQ(mono[2], QLineF(0, 52, 0, 28)) << "full height on the upper line";
    EXPECT_EQ(mono[3], QLineF(0, 102, 0, 78)) << "mono draws the same value below";
    EXPECT_EQ(mono[4], QLineF(2, 46, 2, 34)) << "value 200 at half height";
    EXPECT_EQ(mono.back().x1(), 298);

    // Stereo: each channel on its own line; a value far above the mean
    // stops at 24 points.
    view.setSampleAry({100, 1, 1, 1}, {2, 2, 2, 2}, 2);
    const std::vector<QLineF> stereo = view.linesToDraw(2, 120);
    ASSERT_EQ(stereo.size(), 4u);
    EXPECT_EQ(stereo[2], QLineF(0, 52, 0, 28));
    // The mean of all eight values is 13, so 2 draws 24 × 2 ÷ 13 = 3.
    EXPECT_EQ(stereo[3], QLineF(0, 91.5, 0, 88.5));
}
