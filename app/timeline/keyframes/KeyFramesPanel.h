#pragma once
// The keyframe panel under a layer's bar or a video clip: one 20-point row
// per animated property of its source, the first row lowest, stretched over
// the source's time span at the timeline's scale (x = keyframe start x
// scale, width = duration x scale). It follows the zoom and, for its own
// source, "SourceFrameChange"; it refreshes a row when the inspector
// changes that property ("SoureModifyParameter" with a record), 0.5 s after
// a drag on the canvas ("KeyFrameChangeNotification", while its source
// takes transforms) and when an undo puts back one of its source's lists.
//
// A drag on the panel (or on a row outside the marks) selects the marks a
// box meets. The panel takes the keyboard focus when the pointer enters it;
// Delete and Backspace (its own key releases) delete the selected keys;
// the Edit menu calls copy(), cut() and paste() on the focused panel. The
// clipboard belongs to the panel: one entry {"title", "keyFrames"} per row,
// replaced by Copy and Cut, emptied by Paste. Main thread only.

#include "app/timeline/keyframes/KeyFramesRowViewDelegate.h"

#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

class KeyFramesRowView;
class OVSource;

class KeyFramesPanel : public QWidget, public KeyFramesRowViewDelegate {
    Q_OBJECT

public:
    // Posted by a layer bar or a clip view whose frame changed while its
    // keyframes are shown: {"source": the source, "frame": QRectF, the
    // view's frame in its parent}.
    static const QString kSourceFrameChangeNotification; // "SourceFrameChange"
    static const QString kSourceKey;                     // "source"
    static const QString kFrameKey;                      // "frame"
    // Posted by the canvas on every drag of an item box: {"type", "value"}.
    static const QString kKeyFrameChangeNotification; // "KeyFrameChangeNotification"
    static constexpr int kRefreshDelayMs = 500;

    explicit KeyFramesPanel(QWidget *parent = nullptr);
    ~KeyFramesPanel() override;

    // Builds the rows for the source's kind; the height follows (20 per
    // row), x, y and width stay.
    void setSource(const std::shared_ptr<OVSource> &source);
    std::shared_ptr<OVSource> source() const { return m_source; }
    // The rows, the first (lowest) first.
    const std::vector<KeyFramesRowView *> &rows() const { return m_rows; }

    // Rebuilds the row of that keyframe name ("Position", ...).
    void updateKeyFramesWithName(const QString &name);

    void movePositionKeyFrameWithOffset(double offset) override;
    void cancelOtherHighlight(KeyFramesRowView *row) override;

    // What Delete does: "backupKeyFrames", every row deletes its selected
    // keys, "adjustKeyFrames" with the source.
    void deleteKeyFrames();
    // Pastes with the earliest key at x (in the panel).
    void pasteAt(double x);
    // The clipboard: one entry per row.
    const QVariantList &clipboard() const { return m_keyFrameAry; }
    // The selection box while a box selection is under way, else null.
    QWidget *boxView() const { return m_boxView; }

public slots:
    void copy();
    void cut();
    // At the pointer.
    void paste();

protected:
    void enterEvent(QEnterEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void copyOrCut(bool isCut);
    void followScale();
    void changeFrame(const QVariant &record);
    void layoutRows();

    std::shared_ptr<OVSource> m_source;
    std::vector<KeyFramesRowView *> m_rows;
    QVariantList m_keyFrameAry;
    QPointF m_fixedPoint;
    bool m_isBoxSelect = false;
    QWidget *m_boxView = nullptr;
};
