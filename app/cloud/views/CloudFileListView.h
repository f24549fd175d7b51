#pragma once
// The grid of the member's cloud projects: one tile per cloud item record
// of this application (the configured bucket, the "CloudPlatformName"
// platform, a plain project id), narrowed by the search text and sorted by
// name (case-sensitive, ascending) or by version (newest first), stable.
// Tiles have one size and wrap to the width; a tile is kept per project id
// while the content changes. With no such record an empty-state panel
// offers to upload the open project, showing the upload's progress with
// Cancel. A fetch shows one busy overlay; "deleteCloudProject" drops the
// deleted record's tile. Main thread.

#include "app/shell/widgets/CustomWaitingView.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtWidgets/QWidget>

#include <memory>

class CloudFileItem;
class OrvoCloudProjectSync;
class OVQuibletManager;
class OVServer;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class VideoDataManager;

class CloudFileListView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTileSpacing = 16;
    static constexpr int kOverlayWidth = 70;
    static constexpr int kOverlayHeight = 40;

    // The program's store and member server unless given.
    explicit CloudFileListView(QWidget *parent = nullptr, OVQuibletManager *store = nullptr, OVServer *server = nullptr);
    ~CloudFileListView() override;

    // Whether a cloud item record belongs to this application's list.
    static bool isEligible(const QVariantMap &record);
    // The records taken by the search text, in the member's order.
    static QVariantList searched(const QVariantList &items, const QString &text);
    // Sorted by the sort key ("name", else the version, newest first).
    static QVariantList sorted(QVariantList records, const QString &sortType);

    // Fetches the member's cloud items and rebuilds the grid.
    void getCloudFile();
    void searchWithString(const QString &text);
    void sort();
    // Every tile binds its record again; no fetch.
    void refreshCloudList();
    void uploadCurrentProject();
    void cancelUpload();

    QVariantList cloudFiles() const { return m_cloudFiles; }
    // The records the grid shows, in order.
    QVariantList content() const { return m_content; }
    // The tiles in display order.
    QList<CloudFileItem *> tiles() const;
    CustomWaitingView *waitingView() const { return m_waitingView; }
    std::shared_ptr<OrvoCloudProjectSync> projectSync() const { return m_projectSync; }
    QScrollArea *gridScrollView() const { return m_scrollView; }
    QWidget *uploadWarnView() const { return m_uploadWarnView; }
    QLabel *title1Label() const { return m_title1Label; }
    QLabel *title2Label() const { return m_title2Label; }
    QPushButton *uploadBtn() const { return m_uploadBtn; }
    QWidget *uploadingView() const { return m_uploadingView; }
    QLabel *uploadingLabel() const { return m_uploadingLabel; }
    QProgressBar *progressIndi() const { return m_progressIndi; }
    QPushButton *cancelBtn() const { return m_cancelBtn; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildViews();
    void setContent(const QVariantList &records);
    void layoutTiles();
    void removeOverlay();
    void showFetched();
    void deleteCloudProject(const QVariantMap &record);
    QVariantList memberItems() const;

    OVQuibletManager &m_store;
    OVServer &m_server;
    QVariantList m_cloudFiles;
    QVariantList m_content;
    QHash<QString, CloudFileItem *> m_tiles;
    QPointer<CustomWaitingView> m_waitingView;
    std::shared_ptr<OrvoCloudProjectSync> m_projectSync;
    std::weak_ptr<VideoDataManager> m_uploadProject;
    QScrollArea *m_scrollView = nullptr;
    QWidget *m_gridView = nullptr;
    QWidget *m_uploadWarnView = nullptr;
    QLabel *m_title1Label = nullptr;
    QLabel *m_title2Label = nullptr;
    QPushButton *m_uploadBtn = nullptr;
    QWidget *m_uploadingView = nullptr;
    QLabel *m_uploadingLabel = nullptr;
    QProgressBar *m_progressIndi = nullptr;
    QPushButton *m_cancelBtn = nullptr;
};
