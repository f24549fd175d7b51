/*
 * Builds small projects on disk for tests and makes the media they use. Clip and keyframe helpers
 * shape plain records, ProjectWriter collects them in memory, and `write` turns them into property
 * lists before loading the folder as a document. Tracks come into being when a clip, transition or
 * hide call names them. Geometry is stored as brace text, so it passes through the small
 * formatters first. The media helpers return the path they made, or an empty string when ffmpeg or
 * the image save fails.
 */
#include "tests/export/ExportProjects.h"

#include "app/model/document/VideoDataManager.h"
#include "platform/foundation/PropertyList.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QVariantList>
#include <QtGui/QImage>

namespace export_test {

namespace {

QString sizeText(QSizeF size) { return QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height()); }
QString pointText(QPointF point) { return QStringLiteral("{%1, %2}").arg(point.x()).arg(point.y()); }
// Nests the two pairs: a 160 by 90 rect at the origin becomes "{{0, 0}, {160, 90}}".
QString rectText(const QRectF &rect)
{
    return QStringLiteral("{%1, %2}").arg(pointText(rect.topLeft()), sizeText(rect.size()));
}

} // namespace

QVariantMap keyPoint(double time, QPointF point) { return {{"time", time}, {"point", pointText(point)}}; }
QVariantMap keyValue(double time, double value) { return {{"time", time}, {"value", value}}; }

ClipRecord clipRecord(const QString &name, const QString &path, double start, double duration, int track, int type)
{
    ClipRecord clip;
    clip.name = name;
    clip.path = path;
    clip.start = start;
    clip.duration = duration;
    clip.track = track;
    clip.type = type;
    return clip;
}

// The track is fixed at 0, so adding an annotation also makes sure that the project has at least
// one track row.
ClipRecord annotationRecord(const QString &name, const QString &path, int type, double start, double duration,
                            const QRectF &frame, const QVariantMap &record)
{
    ClipRecord annotation = clipRecord(name, path, start, duration, 0, type);
    annotation.baseFrame = frame;
    annotation.record = record;
    return annotation;
}

// Fills the gap up to `track`: naming track 2 in an empty writer creates rows 0, 1 and 2, visible
// and without transitions. Rows that exist keep their values.
void ProjectWriter::ensureTrack(int track)
{
    while (int(m_tracks.size()) <= track) m_tracks.push_back({{"isInvisible", false}, {"transitions", QVariantList{}}});
}

// The order of the calls is the order of the clips in the written "sources" list.
ProjectWriter &ProjectWriter::add(const ClipRecord &clip)
{
    ensureTrack(clip.track);
    m_clips.push_back(clip);
    return *this;
}

ProjectWriter &ProjectWriter::transition(int track, int first, int type, double duration)
{
    ensureTrack(track);
    // `toList` gives a copy, so the longer list has to be put back below; repeated calls for one
    // track add up.
    QVariantList list = m_tracks[size_t(track)].value("transitions").toList();
    list.append(QVariantMap{{"indexs", QVariantList{first, first + 1}},
                            {"location", 3},
                            {"type", type},
                            {"durations", QVariantList{duration}}});
    m_tracks[size_t(track)].insert("transitions", list);
    return *this;
}

ProjectWriter &ProjectWriter::hide(int track)
{
    ensureTrack(track);
    m_tracks[size_t(track)].insert("isInvisible", true);
    return *this;
}

// Stops at the first file that can't be written and leaves the earlier ones in place. The writer
// itself is unchanged, so it can write again into another folder.
std::shared_ptr<VideoDataManager> ProjectWriter::write(const QString &folder) const
{
    if (!QDir().mkpath(folder)) return nullptr;
    const QDir out(folder);
    QVariantList sources;
    // Becomes the latest clip end, whatever the order of the clips: ends at 2, 3, 3.5 and 4 s give
    // a play duration of 4.
    double end = 0;
    for (const ClipRecord &clip : m_clips) {
        // The clip's name also forms its source id and parameter file name, so names must differ
        // within a project; a second clip of the same name would replace the first one's parameter
        // file.
        QVariantMap record{{"type", clip.type},
                           {"tagName", clip.name},
                           {"sourceID", "ID-" + clip.name},
                           {"startTime", clip.start},
                           {"transtionStartTime", clip.start},
                           {"duration", clip.duration},
                           {"orbitIndex", clip.track},
                           {"speed", clip.speed},
                           {"trimLocation", clip.trim},
                           {"isRewind", clip.rewind},
                           {"filePath", clip.path},
                           {"exportSize", sizeText(clip.baseFrame.size())},
                           {"baseFrame", rectText(clip.baseFrame)},
                           {"opacity", 1.0},
                           {"parameterSaveName", clip.name + ".plist"}};
        if (clip.type == 2) record.insert("imageType", 2);
        // Inserted after the defaults because `insert` replaces an existing key; a picture
        // annotation can thus bring its own "imageType".
        for (auto it = clip.record.begin(); it != clip.record.end(); ++it) record.insert(it.key(), it.value());
        sources.append(record);
        end = std::max(end, clip.start + clip.duration);
        // Same order here: the defaults first, then the clip's own parameters over them.
        QVariantMap parameter{{"isSupportTransform", true}, {"isSupportFilter", false}, {"anchorPoint", "{0, 0}"}};
        for (auto it = clip.parameter.begin(); it != clip.parameter.end(); ++it) parameter.insert(it.key(), it.value());
        if (!platform::PropertyList::writeFile(out.filePath(clip.name + ".plist"), parameter)) return nullptr;
    }
    QVariantList orbits;
    for (const QVariantMap &track : m_tracks) orbits.append(track);
    const QVariantMap project{{"sources", sources},
                              {"orbits", orbits},
                              {"frameRate", QString::number(m_fps)},
                              {"videoCreatSizeType", "3"},
                              {"videoSize", sizeText(QSizeF(m_size))},
                              {"scale", 1.0},
                              {"backgroundColor", "#000000FF"},
                              {"playDuration", end},
                              {"projectId", "2612160000047"},
                              {"sourcesLibrary", QVariantList{}}};
    // The project file and the parameter files must be on disk before the document is constructed
    // from the folder.
    if (!platform::PropertyList::writeFile(out.filePath("quiblet.plist"), project)) return nullptr;
    auto document = std::make_shared<VideoDataManager>(folder);
    document->resetPlayDuration(); // running starts under the transitions
    return document;
}

// `colour` is ffmpeg's own colour text. Width and height must be even, since H.264 in yuv420p
// halves the chroma both ways.
QString colourClip(const QString &folder, const QString &name, const QString &colour, QSize size, double seconds,
                   int fps)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".mp4"));
    const QString source = QStringLiteral("color=c=%1:size=%2x%3:rate=%4:duration=%5")
                               .arg(colour)
                               .arg(size.width())
                               .arg(size.height())
                               .arg(fps)
                               .arg(seconds);
    const bool made = QDir().mkpath(folder)
                      && quiblet::test::MediaSamples::ffmpeg({"-f", "lavfi", "-i", source, "-c:v", "libx264", "-pix_fmt",
                                                              "yuv420p", path});
    return made ? path : QString();
}

QString numberedGreyClip(const QString &folder, double seconds)
{
    const QString path = QDir(folder).filePath(QStringLiteral("grey.mkv"));
    // An existing clip is reused whatever its length, so a different `seconds` needs a different
    // folder.
    if (QFileInfo::exists(path)) return path;
    // N is the frame number: frame 0 is 16, frame 10 is 26. The level fits in 8 bits up to frame
    // 239, about 9.6 s.
    const QString source = QStringLiteral("color=c=black:size=64x36:rate=25:duration=%1,format=yuv444p,"
                                          "geq=lum='16+N':cb=128:cr=128")
                               .arg(seconds);
    const bool made = QDir().mkpath(folder)
                      && quiblet::test::MediaSamples::ffmpeg({"-f", "lavfi", "-i", source, "-c:v", "libx264", "-qp", "0",
                                                              "-pix_fmt", "yuv444p", path});
    return made ? path : QString();
}

// An empty size gives a null image, whose save fails, so the result is empty then too.
QString solidPicture(const QString &folder, const QString &name, QSize size, const QColor &colour)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return QDir().mkpath(folder) && picture.save(path, "PNG") ? path : QString();
}

// Deletes whatever an earlier run left under this name, so two users of one name can't keep files
// side by side.
QString scratchFolder(const QString &name)
{
    const QString folder = QDir::home().filePath(QStringLiteral("export-tests/") + name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

} // namespace export_test
