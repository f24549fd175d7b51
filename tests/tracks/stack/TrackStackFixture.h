#pragma once
// A track stack on a project open in the store, as the timeline holds it:
// 1200 x 400 points in a window of its own, 100 points per second, clips
// 60 high, a recording delegate, and the notices it and its rows post
// written down as text ("OrbitVariation add 1", "VideoSourcesVariation
// Add N"). The project file can be read back with Python's plistlib.

#include "app/model/document/VideoDataManager.h"
#include "app/tracks/ManyRailView.h"
#include "app/tracks/ManyRailViewDelegate.h"
#include "tests/model/ProjectBuilder.h"

#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class OrbitView;

class RecordingRailDelegate : public ManyRailViewDelegate {
public:
    void orbitScrollToPoint(QPointF point, ManyRailView *) override { log << QStringLiteral("scroll %1").arg(point.x()); }
    void endAddOrbitContentHeight(double height, ManyRailView *) override
    {
        log << QStringLiteral("height %1").arg(height);
    }
    float currentIndicatorPosition() const override { return indicator; }

    QStringList log;
    float indicator = 0;
};

class TrackStackFixture : public testing::Test {
protected:
    static constexpr double kScale = 100;
    static constexpr double kClipHeight = 60;

    void SetUp() override;
    void TearDown() override;

    // Loads the project, opens it in the store and binds it to a new stack.
    void open(const quiblet::test::ProjectBuilder &builder);
    ManyRailView::SourcePtr named(const char *name) const;
    // Its tag name, else its file's base name.
    static QString nameOf(const ManyRailView::SourcePtr &source);
    OrbitView *row(int index) const;
    // "A:0 B:0 | C:1": the clips of each row's clip row with their track.
    QString rowsText() const;
    // The saved project read by plistlib: per track "hidden/transitions",
    // then each clip as "name:orbitIndex@start" in the file's order.
    QString savedText() const;
    // A window point over row `index` at clip-row x `x`.
    QPointF pointOnRow(int index, double x) const;
    // Notices recorded since the last call, and cleared.
    QStringList takeNotices();
    // A value of the saved project file read by plistlib.
    QString savedValue(const QString &key) const;
    // Presses the widget at `from` (its coordinates), moves the pointer by
    // each step (points, along x) and releases it.
    void drag(QWidget *widget, QPointF from, std::initializer_list<double> steps,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    QTemporaryDir m_folder;
    std::shared_ptr<VideoDataManager> m_project;
    std::unique_ptr<QWidget> m_window;
    ManyRailView *m_rail = nullptr;
    RecordingRailDelegate m_delegate;
    QStringList m_notices;
    int m_projects = 0;
};
