#pragma once
// The "All Projects" panel: a row per project of the store, in the store's
// order, 80 points high (100 once the member's cloud list is known, to
// show each project's cloud state). A click opens the row's project (after
// asking when it is transferring); the row of the open project is
// highlighted. Only the rows in view and half a screen around them have
// widgets, reused as the list scrolls, and only rows in view ask for their
// pictures, which are made at row size off the main thread.
//
// Reloads on "importDocumentFinished", "deleteCloudProject", every change
// of the cloud-list flag and when the workspace asks. Main thread.

#include "app/cloud/views/FileTableCell.h"

#include <QtWidgets/QWidget>

#include <memory>

class OVQuibletManager;
class OVServer;
class PanelBGView;
class ProjectRowPictures;
class RecyclingListView;
class VideoDataManager;

class FileListView : public QWidget, public FileTableCellDelegate {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 80;
    static constexpr int kRowHeightWithCloudState = 100;
    // The list begins this far below the panel's top (under its title).
    static constexpr int kListTop = 28;

    // The store and the member server are the program's unless given.
    explicit FileListView(QWidget *parent = nullptr);
    FileListView(OVQuibletManager &store, OVServer &server, QWidget *parent = nullptr);
    ~FileListView() override;

    // Binds every row in view again and takes the store's project count.
    void reloadData();
    // The row of the open project when it has a widget, else null.
    FileTableCell *currentSourceCell() const;
    // The row widget of `index` when it has one, else null.
    FileTableCell *cellAt(int index) const;
    int rowHeight() const;

    RecyclingListView *tableView() const { return m_tableView; }
    PanelBGView *bgView() const { return m_bgView; }
    ProjectRowPictures *pictures() const { return m_pictures.get(); }

    // FileTableCellDelegate
    void cellClicked(FileTableCell *cell) override;
    void refreshList() override;
    void showToast(const QString &message) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void bindRow(QWidget *row, int index);
    void openProject(const std::shared_ptr<VideoDataManager> &project);
    void highlightOpenProject();
    void sourceVariation();
    void loadVisiblePictures();

    OVQuibletManager &m_store;
    OVServer &m_server;
    std::unique_ptr<ProjectRowPictures> m_pictures;
    PanelBGView *m_bgView = nullptr;
    RecyclingListView *m_tableView = nullptr;
};
