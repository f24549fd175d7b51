#pragma once
// The fixture of the overlay and picker tests: a project opened in the
// store (so undo steps belong to it), its clips with parameter records, and
// a log of the notifications the views post.

#include "app/model/document/VideoDataManager.h"
#include "tests/model/ProjectBuilder.h"

#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace overlaytest {

using SourcePtr = std::shared_ptr<OVSource>;
using ProjectPtr = std::shared_ptr<VideoDataManager>;

class OverlayTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the project in the store; every source gets a parameter record.
    void open(const quiblet::test::ProjectBuilder &builder);
    SourcePtr named(const char *name) const { return quiblet::test::sourceNamed(*project, name); }
    // Starts observing a notification: each post is kept with its object.
    void observe(const QString &name);
    // The objects of the posts of that name so far.
    QVariantList posted(const QString &name) const;
    // Closes the undo group of the current user event.
    void endUserEvent();

    ProjectPtr project;
    std::vector<std::pair<QString, QVariant>> notes;
};

// An opaque picture of smooth colour ramps (ARGB32 premultiplied).
QImage rampPicture(int width, int height);

} // namespace overlaytest
