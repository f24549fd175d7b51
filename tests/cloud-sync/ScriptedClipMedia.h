#pragma once
// Media services for the video clips of the sync tests: every video lasts
// two seconds, extracting its sound writes fixed bytes at once, and its
// first frame is handed over at once or held until the test releases it
// (or forever).

#include "app/model/sources/SourceMediaServices.h"

#include <QtCore/QPointer>

#include <utility>
#include <vector>

class ScriptedClipMedia : public SourceMediaServices {
public:
    enum class Frames { AtOnce, Held };

    explicit ScriptedClipMedia(Frames frames) : m_frames(frames) {}

    // The bytes every extracted sound holds.
    static QByteArray sound();
    // The first frame every clip shows.
    static QImage frame();

    double videoDuration(const QString &path) override;
    QSizeF videoDisplaySize(const QString &path) override;
    void videoFrameImage(const QString &path, double seconds, const QSize &maxSize, QObject *context,
                         std::function<void(QImage)> done) override;
    void extractAudio(const QString &videoPath, const QString &exportPath, QObject *context,
                      std::function<void()> finished) override;

    // First-frame requests held and not yet released.
    int heldFrames() const { return int(m_held.size()); }
    // Hands frame() to every held request.
    void releaseFrames();

private:
    Frames m_frames;
    std::vector<std::pair<QPointer<QObject>, std::function<void(QImage)>>> m_held;
};
