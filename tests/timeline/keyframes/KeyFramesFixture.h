#pragma once
// A project open in the store with a text layer "T" (10-15 s) and a second
// text layer "U" (0-8 s), both with parameter records, the timeline at 48
// points per second, and keyframe panels shown in one window as the
// timeline shows them. Marks are driven with real mouse events.

#include "app/model/document/VideoDataManager.h"
#include "app/timeline/keyframes/KeyFrameMarkView.h"
#include "app/timeline/keyframes/KeyFramesPanel.h"
#include "app/timeline/keyframes/KeyFramesRowView.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

class KeyFramesFixture : public testing::Test {
protected:
    using SourcePtr = std::shared_ptr<OVSource>;
    static constexpr double kScale = 48;

    void SetUp() override;
    void TearDown() override;

    SourcePtr named(const char *name) const;
    // A panel for the source in the window, 20 points below the previous one.
    KeyFramesPanel *showPanel(const SourcePtr &source);
    // The row of the first panel with that title.
    KeyFramesRowView *row(const char *title) const;
    // Presses the mark at its centre, moves the pointer to each x of its row
    // in turn and releases there.
    void drag(KeyFrameMarkView *mark, std::initializer_list<double> rowXs,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Presses and releases the mark, then waits for the delayed selection.
    void click(KeyFrameMarkView *mark, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A drag on the panel from one point to the next (panel coordinates).
    void boxDrag(KeyFramesPanel *panel, QPoint from, std::initializer_list<QPoint> to, bool release = true);
    void saveShot(QWidget *widget, const QString &name);

    static QVariantMap valueKey(double time, double value);
    static QVariantMap pointKey(double time, QPointF point);
    // "1 2.5 4": the times of a list.
    static QString times(const QVariantList &list);
    // "1 0 1": which marks of a row are selected.
    static QString selection(const KeyFramesRowView *row);

    QTemporaryDir m_folder;
    std::shared_ptr<VideoDataManager> m_project;
    std::unique_ptr<QWidget> m_window;
    std::vector<KeyFramesPanel *> m_panels;
};
