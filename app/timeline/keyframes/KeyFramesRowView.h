#pragma once
// One 20-point row of a keyframe panel: the keys of one animated property
// of its source as marks at time x scale, joined by a rounded bar when
// there are two or more. Its list is the source's live keyframe list,
// reached by the row's keyframe name through the parameter record and kept
// sorted by time; every edit is recorded for undo first ("backupKeyFrames":
// a row with a selected mark records its list) and announced afterwards
// ("adjustKeyFrames" with the source). Marks refer to their keys by
// position, so an edit touches exactly the keys it means. Main thread only.

#include "app/timeline/keyframes/KeyFrameRows.h"

#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

class KeyFrameMarkView;
class KeyFramesRowViewDelegate;
class OVSource;

class KeyFramesRowView : public QWidget {
    Q_OBJECT

public:
    // Posted with no object before keys change; every row with a selected
    // mark records its list for undo.
    static const QString kBackupKeyFramesNotification; // "backupKeyFrames"
    // Posted with the source after its keys changed.
    static const QString kAdjustKeyFramesNotification; // "adjustKeyFrames"
    // The keyframe clipboard entry of a row: {"title", "keyFrames"}.
    static const QString kTitleKey;     // "title"
    static const QString kKeyFramesKey; // "keyFrames"

    explicit KeyFramesRowView(QWidget *parent = nullptr);
    ~KeyFramesRowView() override;

    std::shared_ptr<OVSource> source() const { return m_source; }
    void setSource(const std::shared_ptr<OVSource> &source) { m_source = source; }
    KeyFramesRowViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(KeyFramesRowViewDelegate *delegate) { m_delegate = delegate; }

    // The row's title ("Opacity", "Anchor Points", ...): sorts the list and
    // rebuilds the marks, all unselected.
    void setInfo(const QString &title);
    QString info() const { return m_title; }
    QString keyFrameName() const { return m_keyFrameName; }
    // The source's live list of this row, or null.
    QVariantList *keyFrames() const;
    // The marks in the order of the list.
    const std::vector<KeyFrameMarkView *> &marks() const { return m_marks; }

    bool isHighlight() const { return m_isHighlight; }
    // Gives every mark that selection state.
    void setIsHighlight(bool value);
    // Selects exactly the marks that meet `rect` (in the panel's
    // coordinates).
    void selectKeyFrameFromRect(const QRectF &rect);

    // {"title", "keyFrames": the selected keys}; a cut removes them.
    QVariantMap selectedKeyFramesWithIsCut(bool isCut);
    // Removes the selected keys, exactly those, by position.
    void deleteKeyFrame();
    // Adds pasted keys; a key replaces one of the row that shows the same
    // time to a tenth of a second. The marks are rebuilt.
    void addKeyFrames(const QVariantList &records);

    // Moves every selected mark by `offset` points (held to the source,
    // then rounded to 0.1 s).
    void resetKeyFramePositionWithOffset(float offset);
    // Moves one mark to x (rounded to 0.1 s, then held to the source).
    void moveToPosition(double x, KeyFrameMarkView *mark);
    // A time held to 0 ... the source's duration.
    float locationWithTime(float time) const;

    // The zoom changed: every mark at time x scale.
    void scaleMarkChanged();
    // The source moved: the tooltips show the new clock times.
    void changedSourcePosition();
    // Sorts the list (marks follow their keys) and redraws the bar.
    void resetConnectionLine();

    // Records the list for undo under the row's keyframe name.
    void backup();

    // Called by a mark.
    void moveSelectedKeyFrames(double offset);
    void endMoveKeyFrames();
    void singleTap(KeyFrameMarkView *mark);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void backupKeyFrames();
    void clearMarks();
    void placeMark(KeyFrameMarkView *mark, float time);
    double scale() const;

    std::shared_ptr<OVSource> m_source;
    KeyFramesRowViewDelegate *m_delegate = nullptr;
    QString m_title;
    QString m_keyFrameName;
    bool m_isHighlight = false;
    std::vector<KeyFrameMarkView *> m_marks;
};
