#pragma once
// One video track in the track stack: at its head the track label (V1 to
// V3), the show/hide button, the "Add Track" button and the keyframe
// toolbar; beside them the track's clip row. The row binds its track of
// the project to the clip row, forwards sizes, scrolling, insertion and
// carried clips to it, hides and shows the track with undo, and turns the
// track menu and its buttons into track commands (import files into the
// track, add a track, delete the track), adding and deleting through the
// stack, its delegate.
//
// Selecting: a left click on the label selects the row (highlight) and
// opens the track menu; once the menu closes the row keeps the focus and
// its selection, posts "SelectedViewNotification" with its clip row, and
// Delete or Backspace then deletes the track; a click elsewhere or another
// selected view clears it. A right click on the label highlights the row
// while its menu is open.
//
// Owned by the stack's document view; works on the open project
// (`currentVideo` of the project store). Main thread only.

#include "app/tracks/row/MaterialListViewDelegate.h"
#include "app/tracks/row/OrbitMenu.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

class KeyFrameToolbar;
class MaterialListDraggedDelegate;
class MaterialListView;
class MaterialView;
class OrbitProperty;
class OrbitViewDelegate;
class OVSource;
class QLabel;
class QToolButton;

class OrbitView : public QWidget, public MaterialListViewDelegate, public OrbitMenuDelegate {
    Q_OBJECT

public:
    using SourcePtr = std::shared_ptr<OVSource>;

    // Width of the head column; the clip row starts after it and the
    // timeline's time origin.
    static int headWidth();

    explicit OrbitView(QWidget *parent = nullptr);
    ~OrbitView() override;

    OrbitViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(OrbitViewDelegate *delegate) { m_delegate = delegate; }
    void setDraggedDelegate(MaterialListDraggedDelegate *delegate);
    MaterialListView *materialListView() const { return m_materialListView; }

    std::shared_ptr<OrbitProperty> property() const { return m_property; }
    void setProperty(const std::shared_ptr<OrbitProperty> &track);
    int64_t index() const { return m_index; }
    void setIndex(int64_t index);
    void setItemSize(QSizeF size);
    void setPhotoWidth(double width);
    void setOrbitSources(const std::vector<SourcePtr> &sources);
    // The clip row's document becomes that wide.
    void setContentOffset(double width);

    void scrollToPoint(QPointF point);
    void scrollToContentOffsetX(float x);
    void resetItemSize(QSizeF size, double photoWidth);
    void resetTransition();
    void insertMaterialSource(const SourcePtr &source, QPointF windowPoint);
    void willDraggedMaterialView(MaterialView *view);
    void draggingWithSource(const SourcePtr &source, QRectF windowRect);
    bool isReceiveEndDraggedWithSource(const SourcePtr &source, QRectF windowRect);

    bool isSelected() const { return m_isSelected; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // The show/hide button and the "Add Track" button.
    void visibleAction();
    void addAction();
    // A track command by tag (OrbitMenu::Tag).
    void menuAction(int tag) override;
    void materialListViewNeedHeight(double height) override;
    void selectedMenuItem(int tag) override;
    void menuClose() override;

    // The parts of the head.
    QLabel *indexLabel() const { return m_indexLabel; }
    QToolButton *visibleButton() const { return m_visibleBtn; }
    QToolButton *addButton() const { return m_addBtn; }
    KeyFrameToolbar *keyFrameToolbar() const { return m_toolbar; }
    // The picture of the show/hide button ("btn_view_on" or "btn_view_off").
    QString visibleImageName() const { return m_visibleImageName; }
    // The track menu while it is open.
    OrbitMenu *menu() const { return m_menu; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutHead();
    void liveScrolled();
    void importVideo();
    void openMenu(QPoint globalPosition);
    void undoNotice(const QVariantMap &notice);
    void deselect();

    OrbitViewDelegate *m_delegate = nullptr;
    std::shared_ptr<OrbitProperty> m_property;
    int64_t m_index = 0;
    QSizeF m_itemSize{480, 60};
    bool m_isSelected = false;
    bool m_openedByClick = false;
    bool m_highlighted = false;
    QWidget *m_leftBox = nullptr;
    QLabel *m_indexLabel = nullptr;
    QToolButton *m_visibleBtn = nullptr;
    QToolButton *m_addBtn = nullptr;
    QWidget *m_toolBarBgView = nullptr;
    KeyFrameToolbar *m_toolbar = nullptr;
    MaterialListView *m_materialListView = nullptr;
    QString m_visibleImageName;
    QPointer<OrbitMenu> m_menu;
};
