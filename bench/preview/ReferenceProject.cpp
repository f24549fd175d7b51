/*
 * Writes a small two-track project to disk: two generated clips joined by a fade on one orbit, and
 * a half-transparent picture moving above them on the other. make() first produces the media with
 * ffmpeg and QImage, then builds the project record and one parameter record per source, and
 * writes them as property lists. The records refer to each other by file name and by index, so
 * names and order must agree across them. fullHd() makes one such project per process and shares
 * it.
 */
#include "bench/preview/ReferenceProject.h"

#include "platform/foundation/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QProcess>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>

namespace {

// Values stored in the property lists. Equal numbers are not interchangeable: kPictureType goes
// under "type", kTrackPicture under "imageType".
constexpr int kVideoType = 1;
constexpr int kPictureType = 2;
constexpr int kTrackPicture = 2;
constexpr int kCrossFade = 3;
constexpr int kBetweenClips = 3;

QString sizeText(QSizeF size) { return QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height()); }
QString pointText(QPointF point) { return QStringLiteral("{%1, %2}").arg(point.x()).arg(point.y()); }

// Nests the two texts: origin (0, 0) with size 1920 x 1080 gives {{0, 0}, {1920, 1080}}.
QString rectText(QPointF origin, QSizeF size)
{
    return QStringLiteral("{%1, %2}").arg(pointText(origin), sizeText(size));
}

// `pattern` is the name of an ffmpeg lavfi test source, so no input file is needed. The option -g
// 30 allows at most 30 frames from one key frame to the next, which bounds the decoding a seek
// needs.
bool makeClip(const QString &path, QSize size, double seconds, const QString &pattern)
{
    const QString source = QStringLiteral("%1=size=%2x%3:rate=%4:duration=%5")
                               .arg(pattern)
                               .arg(size.width())
                               .arg(size.height())
                               .arg(ReferenceProject::kFrameRate)
                               .arg(seconds);
    const int status = QProcess::execute(
        QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-c:v", "libx264", "-g", "30",
                                   "-pix_fmt", "yuv420p", path});
    // execute() returns a negative status when ffmpeg cannot start or crashes, so a missing tool
    // ends here as false too.
    return status == 0 && QFileInfo::exists(path);
}

// Smooth ramps only, so any fair scaling of the picture agrees with any
// other: red across, green down, alpha from opaque at the left to 40 %.
bool makePicture(const QString &path)
{
    const QSize size = ReferenceProject::kPictureSize;
    QImage picture(size, QImage::Format_ARGB32);
    // The products come before the divisions, because x / width alone is 0 in integers for every
    // column. Halfway across an even width, red is 40 + 100 = 140 and alpha 255 - 76 = 179.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y,
                             qRgba(40 + 200 * x / size.width(), 30 + 200 * y / size.height(), 180,
                                   255 - 153 * x / size.width()));
    return picture.save(path, "PNG");
}

// The clip fills the canvas from its origin. parameterSaveName must match the file that make()
// writes for this name, "A.plist" or "B.plist".
QVariantMap clipRecord(const QString &name, const QString &path, double start, double duration, QSize size)
{
    return {{"type", kVideoType},
            {"tagName", name},
            {"sourceID", "ID-" + name},
            {"startTime", start},
            {"transtionStartTime", start},
            {"duration", duration},
            {"orbitIndex", 0},
            {"speed", 1.0},
            {"filePath", path},
            {"exportSize", sizeText(size)},
            {"baseFrame", rectText(QPointF(), size)},
            {"opacity", 1.0},
            {"parameterSaveName", name + ".plist"}};
}

QVariantMap keyPoint(double time, QPointF point) { return {{"time", time}, {"point", pointText(point)}}; }
QVariantMap keyValue(double time, double value) { return {{"time", time}, {"value", value}}; }

} // namespace

// Halves both sides, so a 1920 x 1080 video gets a 960 x 540 box.
QSizeF ReferenceProject::pictureBoxSize() const
{
    return QSizeF(size) / 2;
}

// Both axes use the width's factor, so directions keep their angle: at width 1920 the factor is 6
// and (10, 20) becomes (60, 120).
QPointF ReferenceProject::scaledPosition(QPointF at320) const
{
    return at320 * (size.width() / 320.0);
}

bool ReferenceProject::make(const QString &folder, QSize videoSize, double scale)
{
    // Set before anything else, since scaledPosition() and pictureBoxSize() read it below.
    size = videoSize;
    const QDir root(folder);
    clipA = root.filePath(QStringLiteral("A.mp4"));
    clipB = root.filePath(QStringLiteral("B.mp4"));
    picture = root.filePath(QStringLiteral("picture.png"));
    projectFolder = root.filePath(QStringLiteral("reference"));
    // Stops at the first failure; the paths above stay set even then, so only the return value
    // tells.
    if (!makeClip(clipA, size, kDurationA, QStringLiteral("testsrc2"))
        || !makeClip(clipB, size, kDurationB, QStringLiteral("testsrc")) || !makePicture(picture)
        || !QDir().mkpath(projectFolder))
        return false;

    // The picture lasts for this whole sum, while playDuration is shorter by kFade, the time the
    // two clips share in the fade.
    const double total = kDurationA + kDurationB;
    QVariantMap pictureRecord{{"type", kPictureType},
                              {"imageType", kTrackPicture},
                              {"tagName", "P"},
                              {"sourceID", "ID-P"},
                              {"startTime", 0.0},
                              {"transtionStartTime", 0.0},
                              {"duration", total},
                              {"orbitIndex", 1},
                              {"speed", 1.0},
                              {"filePath", picture},
                              {"exportSize", sizeText(kPictureSize)},
                              {"baseFrame", rectText(scaledPosition(kFirstPosition), pictureBoxSize())},
                              {"opacity", 1.0},
                              {"parameterSaveName", "P.plist"}};
    // Indexes 0 and 1 are clips A and B, the order in which "sources" lists them.
    const QVariantMap transition{{"indexs", QVariantList{0, 1}},
                                 {"location", kBetweenClips},
                                 {"type", kCrossFade},
                                 {"durations", QVariantList{kFade}}};
    const QVariantMap orbit{{"isInvisible", false}, {"transitions", QVariantList{transition}}};
    const QVariantMap project{
        {"sources", QVariantList{clipRecord("A", clipA, 0, kDurationA, size),
                                 clipRecord("B", clipB, kDurationA, kDurationB, size), pictureRecord}},
        {"orbits", QVariantList{orbit, QVariantMap{{"isInvisible", false}, {"transitions", QVariantList{}}}}},
        {"frameRate", QString::number(kFrameRate)},
        {"videoCreatSizeType", "3"},
        {"videoSize", sizeText(size)},
        {"scale", scale},
        {"backgroundColor", "#000000FF"},
        {"playDuration", total - kFade},
        {"projectId", "2612160000002"},
        {"sourcesLibrary", QVariantList{}},
    };

    const QVariantMap plainClip{{"isSupportTransform", false}, {"isSupportFilter", false}};
    // Changes a copy, so clip A keeps its record without a look.
    QVariantMap lookClip = plainClip;
    lookClip.insert("isSupportFilter", true);
    lookClip.insert("filterType", kLookOnB);
    // The first position key equals the origin of the picture's baseFrame; change both together,
    // or the two records disagree about where it starts.
    const QVariantMap keyedPicture{
        {"isSupportTransform", true},
        {"anchorPoint", pointText(QPointF())},
        {"positionKeyFrame", QVariantList{keyPoint(kFirstKeyTime, scaledPosition(kFirstPosition)),
                                          keyPoint(kLastKeyTime, scaledPosition(kLastPosition))}},
        {"opacityKeyFrame",
         QVariantList{keyValue(kFirstKeyTime, kFirstOpacity), keyValue(kLastKeyTime, kLastOpacity)}},
    };
    const QDir out(projectFolder);
    return platform::PropertyList::writeFile(out.filePath("A.plist"), plainClip)
           && platform::PropertyList::writeFile(out.filePath("B.plist"), lookClip)
           && platform::PropertyList::writeFile(out.filePath("P.plist"), keyedPicture)
           && platform::PropertyList::writeFile(out.filePath("quiblet.plist"), project);
}

const ReferenceProject &ReferenceProject::fullHd()
{
    // Declared before `made`, whose initializer needs its path, and static so the files last until
    // the process ends.
    static QTemporaryDir folder;
    static const ReferenceProject made = [] {
        ReferenceProject reference;
        // An empty projectFolder is the only sign of failure that callers get; the result is kept,
        // so later calls do not try again.
        if (!reference.make(folder.path(), QSize(1920, 1080), 0.5))
            reference.projectFolder.clear();
        return reference;
    }();
    return made;
}
