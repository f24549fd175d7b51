#pragma once
// A project list on its own store in the private home's projects folder,
// with a member server of its own, in a window on the display.

#include "app/cloud/views/FileListView.h"
#include "app/cloud/views/FileTableCell.h"
#include "app/member/OVServer.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/store/OVQuibletManager.h"

#include <QtGui/QColor>

#include <gtest/gtest.h>

#include <memory>

class ProjectListFixture : public testing::Test {
public:
    // Runs the event loop until `done` or `timeoutMs`.
    static bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000);

protected:
    void SetUp() override;
    void TearDown() override;

    // A saved project folder; with a picture clip of `pictureSize` unless
    // empty.
    void makeProject(const QString &name, QSize pictureSize = QSize(64, 36), QColor background = Qt::black);
    // The store (reading the projects folder) and the list in a window of
    // `height` points.
    void makeList(int height = 600);
    // The row widget showing the project named `name`, or null.
    FileTableCell *cellNamed(const QString &name) const;
    std::shared_ptr<VideoDataManager> projectNamed(const QString &name) const;
    // The ids of the open row menu's entries, separators as -1.
    std::vector<int> menuEntries(FileTableCell *cell) const;
    void saveShot(const QString &name);

    QString m_projects;
    std::unique_ptr<OVServer> m_server;
    std::unique_ptr<OVQuibletManager> m_store;
    std::unique_ptr<QWidget> m_window;
    FileListView *m_list = nullptr;
};
