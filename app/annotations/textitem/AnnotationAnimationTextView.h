#pragma once
// A text annotation on the annotation layer, animated: the item draws the
// text of its source with the source's style at the project's current
// time, through the same painter export uses, at the project's scale. It
// works in the layer's own coordinates (a hosting box maps them with its
// inverse transform and the text's turn, `layerTurn`), moves the text
// itself, and reads the time and the keyed box from the source's keyframe
// start (`textPoseAt`, the rule export draws by too). The hosting item view shows it while
// its text is not being edited. It repaints only when a step draws
// differently, and keeps the source's look until one of its look signals
// says it changed. Main thread.

#include "app/annotations/text/TextAnimationPainter.h"
#include "app/annotations/text/TextPose.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtWidgets/QGraphicsObject>

#include <memory>
#include <optional>

class OVTextSource;
class VideoDataManager;

namespace annotations {

class AnnotationAnimationTextView : public QGraphicsObject {
    Q_OBJECT
public:
    AnnotationAnimationTextView(std::shared_ptr<OVTextSource> source, std::shared_ptr<VideoDataManager> project,
                                QGraphicsItem *parent = nullptr);

    const std::shared_ptr<OVTextSource> &source() const { return m_source; }
    // The canvas frame in the layer (y up) and the layer's size.
    void setLayer(const QRectF &canvasUp, const QSizeF &layerSize);

    // Takes the source and shows it at the stored time.
    void setSource(std::shared_ptr<OVTextSource> source);
    // Reads the text, look, style and frame again (after an edit, a style
    // or scale change) and shows them at the stored time.
    void refreshAnimationUI();
    // Shows the style at the project time `time`.
    void setCurrentTime(double time);
    double currentTime() const { return m_currentTime; }
    // While playing, changes of the look wait for the next refresh.
    bool isPlay() const { return m_isPlay; }
    void setIsPlay(bool play) { m_isPlay = play; }

    // The style shown: the source's, or 0 when its record turns animation
    // off.
    int animationTextType() const;
    // How the text is turned at the time shown, in the layer's y-down
    // coordinates (the hosting box maps them with it).
    QTransform layerTurn() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void observeSource();
    void lookChanged();
    TextAnimationPainter::Text text() const;
    TextAnimationPainter::Placement placement() const;

    std::shared_ptr<OVTextSource> m_source;
    std::shared_ptr<VideoDataManager> m_project;
    QRectF m_canvas;
    QSizeF m_layerSize;
    double m_currentTime = 0;
    // Where the source lies at the time shown.
    TextPose m_pose;
    bool m_isPlay = false;
    TextAnimationPainter m_painter;
    // The source's look, read again after a change.
    mutable std::optional<TextLook> m_look;
};

} // namespace annotations
