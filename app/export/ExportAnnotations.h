#pragma once
// The export's annotation pass: draws the annotations shown at a time over
// a composed frame, as the annotation layer shows them at scale 1. An
// annotation shows while start <= t <= start + duration; they are drawn in
// the project's layer order (a later one over an earlier one, animated
// texts included); sound and video annotations draw nothing.
//
// Pictures and stickers (`imageType` 0) are fitted, keeping their aspect,
// centred in their keyed box (a square picture fills the centred square);
// sketches (1) fill it; a GIF shows the layer's frame for the time. Both
// are faded by the keyed opacity and turned about the keyed anchor. Texts
// are laid out in their keyed box, turned and faded by the layer's
// text-style rule (`annotations::textPoseAt`) and drawn through
// `TextFramePainter` at their animation step.
//
// Per source, while it is shown, it keeps the decoded picture (and its copy
// scaled to the box, made again only when the box's size changes; a
// picture drawn alike in two frames in a row keeps its frame pixels and
// lays them down again while it stays so) or the text painter with its
// previous step (which does the same for a still text); they go when the source leaves its
// span, so a text that comes back starts fresh, and on `clear` (the end of
// the frame pass). A picture file that cannot be read or decoded, or whose
// header is too large, draws nothing and is logged once; the frame goes on.
//
// Main thread (texts and keyframes are read from the model).

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>
#include <vector>

class OVImageSource;
class OVSource;
class QImage;
class QPainter;
class QSizeF;

class ExportAnnotations {
public:
    // `canvasWidth`: the width of the preview's picture (the marquee's
    // on-screen speed), the video's width when there is none.
    ExportAnnotations(std::vector<std::shared_ptr<OVSource>> annotations, double canvasWidth);
    ~ExportAnnotations();

    void draw(QImage &frame, double time);
    // Lets every cached picture and text go.
    void clear();

    // How many sources hold cached state; which were logged as unreadable.
    qsizetype heldCount() const { return m_held.size(); }
    const QSet<QString> &failedSources() const { return m_logged; }

private:
    struct Held;

    void drawPicture(QPainter &painter, OVImageSource &picture, Held &held, double time, double height);
    void drawText(QPainter &painter, const OVSource &text, Held &held, double time, const QSizeF &surface);
    // The still picture or the GIF frame to show; null when there is none.
    QImage pictureAt(OVImageSource &picture, Held &held, double time);
    void logOnce(const OVSource &source, const QString &error);

    std::vector<std::shared_ptr<OVSource>> m_annotations;
    double m_canvasWidth = 0;
    QHash<QString, std::shared_ptr<Held>> m_held;
    QSet<QString> m_logged;
};
