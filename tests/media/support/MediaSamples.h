#pragma once
// Test media made with the ffmpeg command-line tool from its lavfi sources,
// once per build, in the build folder; and what ffprobe and
// ffmpeg themselves say about them, as the reference our results must match.

#include <QtCore/QJsonObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <functional>

namespace quiblet::test {

struct VideoRecipe {
    double seconds = 2.0;
    QSize size{320, 240};
    int frameRate = 25;
    bool withAudio = true;
    int rotateTag = 0; // the "rotate" tag of the video stream (remuxed copy)
    QString extension = QStringLiteral("mp4");
};

class MediaSamples {
public:
    // A private scratch folder of this test process.
    static QString folder();
    // The folder of the generated samples, shared by the test processes of
    // one build (samples are written under a temporary name and renamed).
    static QString samplesFolder();
    // A video made to `recipe` (made once per recipe); empty on failure.
    static QString video(const VideoRecipe &recipe);
    // A sound-only file of `seconds` (sine tone) with the given extension.
    static QString audio(double seconds, const QString &extension = QStringLiteral("m4a"));
    // An animated GIF of `frames` frames at `frameRate` (delays 1/frameRate s).
    static QString gif(int frames, int frameRate, QSize size = QSize(64, 48));
    // A file with the given bytes (non-media, or a truncated copy of another).
    static QString file(const QString &name, const QByteArray &bytes);
    static QString truncatedCopy(const QString &path, double fraction, const QString &name);

    // ffprobe -show_format -show_streams -show_packets (JSON), parsed.
    static QJsonObject probe(const QString &path, const QStringList &extra = {});
    // The duration ffprobe reports for the container, in seconds.
    static double probedDuration(const QString &path);
    // The first video stream of ffprobe's answer.
    static QJsonObject probedVideoStream(const QString &path);
    // ffmpeg's own picture of the first frame (turned upright by ffmpeg),
    // optionally scaled to `size`.
    static QImage referenceFrame(const QString &path, QSize size = {});

    // ffmpeg's accurate-seek picture of `seconds` (`ffmpeg -ss seconds -i path
    // -frames:v 1`), turned upright by ffmpeg.
    static QImage seekFrame(const QString &path, double seconds);
    // ffmpeg's picture of frame `index` in decoding order of presentation
    // (its select filter, no seeking).
    static QImage numberedFrame(const QString &path, int index);

    // The mean absolute difference of two pictures of equal size per colour
    // component (0..255); 255 when the sizes differ.
    static double meanDifference(const QImage &a, const QImage &b);
    // The PSNR of `a` against `b` in dB as ffmpeg's psnr filter measures it
    // (100 for identical pictures, 0 when the sizes differ or ffmpeg fails).
    static double psnr(const QImage &a, const QImage &b);

    // Runs the event loop until `condition` holds or `timeoutMs` passes.
    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 30000);
    // Runs the event loop for `milliseconds`.
    static void spin(int milliseconds);

    // Runs ffmpeg with `arguments` (after "-v error -y"); true on success.
    static bool ffmpeg(const QStringList &arguments);
};

} // namespace quiblet::test
