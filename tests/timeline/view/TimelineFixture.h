#pragma once
// A timeline wired as the workspace wires it: a project of a given length,
// the track area shown, the zoom restored, in a window whose time area is
// 1029 points wide. Points in the time area count from its left edge.

#include "app/model/document/VideoDataManager.h"
#include "app/timeline/view/TimeLineView.h"
#include "tests/model/ProjectBuilder.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Every post of one notification while it lives, with its object.
class Posts {
public:
    explicit Posts(const QString &name);
    ~Posts();
    Posts(const Posts &) = delete;
    Posts &operator=(const Posts &) = delete;

    // For "VideoSourcesVariation": "<operation> <number of sources>" each.
    QStringList variations() const;

    QVariantList objects;
};

class TimelineFixture : public testing::Test {
protected:
    static constexpr int kTimeAreaWidth = 1029;

    void SetUp() override;
    void TearDown() override;

    // A project of `seconds` attached to a new timeline.
    void attach(double seconds);
    // The project, made current in the store, attached to a new timeline.
    void attachProject(std::shared_ptr<VideoDataManager> project);
    // A window point of a point in the time area.
    QPoint inTimeArea(QPointF point) const;
    // Drags the playhead handle to time-area x `x` (with Shift when asked)
    // and releases it.
    void dragPlayheadTo(double x, bool shift = false);
    void saveShot(const QString &name);
    // The built project (every source given a parameter record) with a play
    // duration of `seconds`, attached to a new timeline.
    void openBuilt(const quiblet::test::ProjectBuilder &builder, double seconds = 10);
    std::shared_ptr<OVSource> named(const char *name) const;
    TimeLineTagView *bar(int row) const { return m_timeline->tagViews().at(size_t(row)); }
    // Posts a "pressShortcuts" key release, as the workspace does.
    static void pressShortcut(int key, Qt::KeyboardModifiers modifiers, bool textEditing = false);

    int m_builtProjects = 0;

    QTemporaryDir m_folder;
    std::shared_ptr<VideoDataManager> m_project;
    std::unique_ptr<TimeLineView> m_timeline;
};
