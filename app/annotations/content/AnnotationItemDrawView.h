#pragma once
// The canvas of a sketch annotation: a drawing canvas that holds the
// sketch's picture. Its enabled flag decides whether the mouse paints or
// goes on to the item's box; a double click switches it on and opens the
// sketch's tool panel. It carries out the editor's Undo and Redo
// ("sketchUndo" / "sketchRedo") when they name its own sketch, writing the
// picture back into the source without saving. The loaded picture is the
// first state of its history. The widget is never shown: the item paints
// its picture and hands it the mouse in canvas-view coordinates.

#include "strokara/canvas/OVDrawView.h"

#include <memory>

class OVSource;

namespace annotations {

class AnnotationItemDrawViewDelegate;

class AnnotationItemDrawView : public strokara::OVDrawView {
    Q_OBJECT
public:
    // Posted with the sketch source when the canvas asks for the sketch's
    // panel (a double click); the text item posts it for a text too.
    static const QString kOpenSourcePanelNotification; // "openSourcePancelNotification"

    // A canvas of `size` (view and canvas alike) for the sketch, or nullptr
    // when its drawing buffers cannot be made.
    static std::unique_ptr<AnnotationItemDrawView> create(QSizeF size, std::shared_ptr<OVSource> source);
    ~AnnotationItemDrawView() override;

    const std::shared_ptr<OVSource> &source() const { return m_source; }
    AnnotationItemDrawViewDelegate *itemDelegate() const { return m_itemDelegate; }
    void setItemDelegate(AnnotationItemDrawViewDelegate *delegate) { m_itemDelegate = delegate; }

    // The stored flag (hides QWidget's: the widget itself stays enabled).
    // Every call tells the item delegate, also when the value is the same.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // Paints `picture` over `rect` and makes that the base of the history,
    // so Undo never goes below it. A null picture paints nothing.
    void loadPicture(const QImage &picture, QRectF rect);

    // Mouse input from the item in view coordinates; each returns whether
    // the canvas took it (false: the box gets it). A press with a click
    // count above 1 enables the canvas and posts
    // "openSourcePancelNotification" with the sketch first.
    bool pressAt(QPointF point, int clickCount);
    bool dragAt(QPointF point);
    bool releaseAt(QPointF point);

private:
    explicit AnnotationItemDrawView(QSizeF size);
    void stepHistory(bool back, const QVariant &object);

    std::shared_ptr<OVSource> m_source;
    AnnotationItemDrawViewDelegate *m_itemDelegate = nullptr;
    bool m_enabled = true;
};

} // namespace annotations
