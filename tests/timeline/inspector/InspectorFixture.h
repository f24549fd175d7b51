#pragma once
// A project open in the store with a text layer "T" (2-12 s, a 400 × 300
// box at (100, 50)), a video clip "V" and a picture clip "P" on the track,
// and a sound layer "A"; every source has a parameter record with the
// transform on. The inspector stands in a window 300 × 800, handed the
// project, and every "SoureModifyParameter" record is written down.

#include "app/model/document/VideoDataManager.h"
#include "app/timeline/inspector/PropertiesView.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>

#include <gtest/gtest.h>

#include <memory>

class InspectorFixture : public testing::Test {
protected:
    using SourcePtr = std::shared_ptr<OVSource>;

    void SetUp() override;
    void TearDown() override;

    SourcePtr named(const char *name) const;
    // Selects the source and puts the playhead `time` after its keyframe
    // start.
    void select(const char *name, double time);
    // Types into a field and ends its editing as Return would.
    void type(InputField *field, const QString &text);
    // The records posted so far, and forgets them.
    QList<QVariant> takeRecords();
    int undoCount() const;

    static QVariantMap pointKey(double time, QPointF point);
    static QVariantMap valueKey(double time, double value);

    QTemporaryDir m_folder;
    std::shared_ptr<VideoDataManager> m_project;
    std::unique_ptr<QWidget> m_window;
    PropertiesView *m_inspector = nullptr;
    QList<QVariant> m_records;
};
