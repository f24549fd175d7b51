#pragma once
// Projects for the export tests, written as project files into a folder
// and loaded through the document (clips' running starts recomputed), with
// their media made by ffmpeg (lavfi sources) and Qt.

#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <memory>
#include <vector>

class VideoDataManager;

namespace export_test {

struct ClipRecord {
    QString name;
    QString path;
    double start = 0;
    double duration = 0;
    int track = 0;
    int type = 1; // 1 video, 2 picture on a track
    QRectF baseFrame;
    double speed = 1;
    double trim = 0;
    bool rewind = false;
    // The clip's parameter record (keys, looks).
    QVariantMap parameter;
    // Further entries of the source record (an annotation's kind, text,
    // angle, GIF loop), written over the ones above.
    QVariantMap record;
};

// A clip record with the rest of its values as they start.
ClipRecord clipRecord(const QString &name, const QString &path, double start, double duration, int track,
                      int type = 1);

class ProjectWriter {
public:
    ProjectWriter(QSize size, double fps) : m_size(size), m_fps(fps) {}

    ProjectWriter &add(const ClipRecord &clip);
    // A cross-fade (or another type) between clips `first` and `first` + 1 of a track.
    ProjectWriter &transition(int track, int first, int type, double duration);
    ProjectWriter &hide(int track);
    // Writes the project into `folder` and loads it; null on failure.
    std::shared_ptr<VideoDataManager> write(const QString &folder) const;

private:
    QSize m_size;
    double m_fps;
    std::vector<ClipRecord> m_clips;
    std::vector<QVariantMap> m_tracks;
    void ensureTrack(int track);
};

// A clip of one colour made by ffmpeg; empty on failure.
QString colourClip(const QString &folder, const QString &name, const QString &colour, QSize size, double seconds,
                   int fps);
// A lossless 25 fps clip whose frame n has grey level 16 + n (studio range).
QString numberedGreyClip(const QString &folder, double seconds);
// A solid picture written as PNG; empty on failure.
QString solidPicture(const QString &folder, const QString &name, QSize size, const QColor &colour);
// An annotation record: `type` 2 (with "imageType" in `record`), 3 or 4,
// shown from `start` for `duration` in `frame` (y-up project pixels).
ClipRecord annotationRecord(const QString &name, const QString &path, int type, double start, double duration,
                            const QRectF &frame, const QVariantMap &record = {});
// A keyframe entry of a point ("{x, y}") and of a value.
QVariantMap keyPoint(double time, QPointF point);
QVariantMap keyValue(double time, double value);

// A fresh folder below the tests' private home.
QString scratchFolder(const QString &name);

} // namespace export_test
