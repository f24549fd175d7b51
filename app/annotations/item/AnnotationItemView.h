#pragma once
// One annotation on the layer over the preview: the box of its source with
// the content of its kind (a text, a picture or sticker, a sketch canvas)
// and a black cover outside the preview's canvas. It follows the editor's
// tool ("Text", "Sketch", "Hidden" or another), applies the current brush
// to a sketch canvas, stores each painted stroke into the sketch and saves
// the project, opens text entry, offers its right-click menu and answers
// the shortcuts of the selected item ("pressShortcuts").
//
// Contexts: 0 shown from the stored project, 1 just placed by the user,
// 3 made by the export to render text (no cover). Main thread only. A
// delegate may delete the item inside a callback (with deleteLater); the
// item touches nothing of itself after such a call.

#include "app/annotations/content/AnnotationItemDrawViewDelegate.h"
#include "app/annotations/item/AnnotationItemBaseView.h"
#include "app/annotations/item/AnnotationItemMenu.h"
#include "app/annotations/item/AnnotationItemTextChildren.h"
#include "strokara/canvas/OVDrawViewDelegate.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QPolygonF>

#include <memory>

class ToolMenuView;

namespace platform {
struct ShortcutEvent;
}

namespace annotations {

class AnnotationItemDrawView;
class AnnotationItemImageView;
class AnnotationItemViewDelegate;
class CoverView;
class SketchCanvasItem;

class AnnotationItemView : public AnnotationItemBaseView,
                           private strokara::OVDrawViewDelegate,
                           private AnnotationItemDrawViewDelegate {
    Q_OBJECT
public:
    enum Context : qint32 { Stored = 0, Placed = 1, Export = 3 };
    enum Kind { KindNone, KindText, KindPicture, KindSketch };
    // Handle modes (closesType) the item sets.
    enum HandleMode : quint64 { AllHandles = 0, NoHandles = 2, OnlyBottomRight = 4 };

    // `textChildren` serves a text annotation (a state-only one when null).
    AnnotationItemView(std::shared_ptr<OVSource> source, std::shared_ptr<VideoDataManager> project, qint32 type,
                       std::unique_ptr<AnnotationItemTextChildren> textChildren = nullptr,
                       QGraphicsItem *parent = nullptr);
    ~AnnotationItemView() override;
    // An item whose text annotation shows and edits its text through the
    // views `textViews` makes (text state only when it is empty).
    static AnnotationItemView *create(std::shared_ptr<OVSource> source, std::shared_ptr<VideoDataManager> project,
                                      qint32 type, const TextChildrenFactory &textViews,
                                      QGraphicsItem *parent = nullptr);

    static Kind kindOf(const OVSource *source);

    // The creation context (QGraphicsItem's type() is the item class).
    qint32 contextType() const { return m_type; }
    Kind kind() const { return m_kind; }
    double currentTime() const { return m_currentTime; }
    void setCurrentTime(double time);
    bool isHodleCommand() const { return m_isHodleCommand; }
    AnnotationItemViewDelegate *itemDelegate() const { return m_itemDelegate; }
    void setItemDelegate(AnnotationItemViewDelegate *delegate) { m_itemDelegate = delegate; }

    // Children of the kind; null where the kind has none.
    AnnotationItemTextChildren *textChildren() const { return m_text.get(); }
    AnnotationItemImageView *annotationItemImageView() const { return m_imageView; }
    AnnotationItemDrawView *annotationItemDrawView() const { return m_canvas.get(); }
    SketchCanvasItem *sketchItem() const { return m_sketchItem; }
    CoverView *coverView() const { return m_coverView; }

    void setGestureType(qint32 type) override;
    void refreshFrame() override;
    void play();
    void stop();
    // Loads the brush file of the type into the sketch canvas.
    void setCurrentBrushType(qint32 brushType);

    // The right-click menu of the item as it is now, and choosing an entry.
    std::vector<AnnotationMenuRow> menuRows() const;
    void menuAction(AnnotationMenuEntry entry);
    ToolMenuView *menuView() const { return m_menu.get(); }

    // A "pressShortcuts" record.
    void shortcutEvent(const platform::ShortcutEvent &event);

    // Calls of the text views and the text entry.
    void textBeginEdit();
    void textDidEdit();
    void textEndEdit();
    void textRefreshSize(const QSizeF &size);
    void textDidChangeAnnotation();
    void textDidDeleted();
    // A click on the animated text selects the item.
    void textAnimationDidSelect();
    void inputFinished(const QString &text);
    void textInputChangeItemGestureType(qint32 type);
    // Ctrl+Return, from the open entry or as a shortcut: editing ends, the
    // item goes idle and the project has no current source.
    void finishTextEditing();
    // Lays the content (text, picture, sketch, cover) into the box as it
    // lies now; the layer calls it after turning a text's box itself.
    void layoutChildren();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void buildChildren();
    void buildTextChildren();
    void observeTextParameter();
    void textAnimationTypeChanged();
    // Every way into the text entry: the text is recorded for undo before
    // the entry can change it.
    void openTextEntry(const QString &placeholder);
    void applyBrush(bool atCreation);
    void setCanvasEnabled(bool enabled);
    void openAnnotationTypeChanged();
    void openAnnotationTypeNotified();
    void observeToolNotification(bool observe);
    void leftPress(QGraphicsSceneMouseEvent *event);
    bool pressCanvas(QGraphicsSceneMouseEvent *event, int clickCount);
    void showMenu(QGraphicsSceneMouseEvent *event);
    bool handleHold(const platform::ShortcutEvent &event);
    void handleSelectedKeys(const platform::ShortcutEvent &event);
    void storeSketch();
    bool hasItemFocus() const;

    // OVDrawViewDelegate
    void drawViewWillDrawBegin(strokara::OVDrawView *view, QPointF point) override;
    void drawViewDidDrawBegin(strokara::OVDrawView *view, QPointF point) override;
    void drawViewDidDrawEnd(strokara::OVDrawView *view, QPointF point) override;
    // AnnotationItemDrawViewDelegate
    void annotationItemDrawViewDisEnabled(AnnotationItemDrawView *view) override;
    void annotationItemDrawViewDidEnabled(AnnotationItemDrawView *view) override;

    qint32 m_type;
    Kind m_kind;
    double m_currentTime = 0;
    bool m_isHodleCommand = false;
    bool m_firstTouch = true;
    bool m_observesToolChange = false;
    bool m_canvasStroke = false;
    AnnotationItemViewDelegate *m_itemDelegate = nullptr;
    std::unique_ptr<AnnotationItemTextChildren> m_text;
    std::unique_ptr<AnnotationItemDrawView> m_canvas;
    AnnotationItemImageView *m_imageView = nullptr;
    SketchCanvasItem *m_sketchItem = nullptr;
    CoverView *m_coverView = nullptr;
    std::unique_ptr<AnnotationItemMenu> m_menuModel;
    std::unique_ptr<ToolMenuView> m_menu;
    // The last left press, for double clicks the scene reports as presses.
    QElapsedTimer m_lastPress;
    QPointF m_lastPressPoint;
};

} // namespace annotations
