#pragma once
// One tile of the cloud project grid: a cloud item record tied to a project
// object (the local project with its id, else a cloud placeholder project;
// CloudProjectBinding), showing the cover, the name, the play length and
// either the cloud state or the progress of a transfer. While the pointer
// is over it, download, delete and more buttons show; more opens the
// details panel. Downloads ask first when they would replace newer or
// unsaved local work; a download of a project only in the cloud lists it in
// the store and posts "importDocumentFinished", even when the tile is gone
// by then. Delete asks, deletes the cloud item through the member service
// and posts "deleteCloudProject" with the record. A record whose id is no
// plain name shows its name without actions. Main thread.

#include "app/cloud/views/CloudFileDetailView.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <memory>

class CloudFileItemBGView;
class OrvoCloudProjectSync;
class OVQuibletManager;
class OVServer;
class QLabel;
class QPushButton;
class StatusButton;
class VideoDataManager;

class CloudFileItem : public QWidget, public CloudFileDetailViewDelegate {
    Q_OBJECT

public:
    static const QString kDeleteCloudProjectNotification;      // "deleteCloudProject", the record
    static const QString kImportDocumentFinishedNotification;  // "importDocumentFinished", no object
    static constexpr int kTileWidth = 200;
    static constexpr int kTileHeight = 176;

    CloudFileItem(OVQuibletManager &store, OVServer &server, QWidget *parent = nullptr);
    ~CloudFileItem() override;

    QVariantMap representedObject() const { return m_record; }
    // Binds the record (an empty record changes nothing else).
    void setRepresentedObject(const QVariantMap &record);
    std::shared_ptr<VideoDataManager> videoData() const { return m_videoData; }
    // The download this tile started, while it runs.
    std::shared_ptr<OrvoCloudProjectSync> projectSync() const { return m_projectSync; }

    void updateSyncStatus();

    // The buttons.
    void moreAction();
    void downloadProjectAction();
    void deleteAction();
    // Cancels the download this tile started; nothing otherwise.
    void cancelSync();

    // CloudFileDetailViewDelegate: the panel's buttons act as the tile's and
    // close it.
    void downloadProject(CloudFileDetailView *panel) override;
    void deleteCloudProject(CloudFileDetailView *panel) override;

    // "01:02:05".
    static QString durationText(int seconds);

    CloudFileItemBGView *itemBGView() const { return m_itemBGView; }
    QWidget *tapBtnsView() const { return m_tapBtnsView; }
    QWidget *durationBgView() const { return m_durationBgView; }
    QLabel *durationLabel() const { return m_durationLabel; }
    QWidget *cloudStatusView() const { return m_cloudStatusView; }
    QLabel *cloudStatusIcon() const { return m_cloudStatusIcon; }
    QLabel *cloudStatusLabel() const { return m_cloudStatusLabel; }
    QWidget *progressBgView() const { return m_progressBgView; }
    QLabel *progressLabel() const { return m_progressLabel; }
    QPushButton *cancelBtn() const { return m_cancelBtn; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *coverImageView() const { return m_coverImageView; }
    StatusButton *downloadBtn() const { return m_downloadBtn; }
    StatusButton *deleteBtn() const { return m_deleteBtn; }
    StatusButton *moreBtn() const { return m_moreBtn; }
    // The details panel while it is open.
    CloudFileDetailView *detailView() const { return m_popover; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildViews();
    void showCover(const QString &path);
    void startDownload();
    void deleteConfirmed();

    OVQuibletManager &m_store;
    OVServer &m_server;
    QVariantMap m_record;
    std::shared_ptr<VideoDataManager> m_videoData;
    std::shared_ptr<OrvoCloudProjectSync> m_projectSync;
    QPointer<CloudFileDetailView> m_popover;

    CloudFileItemBGView *m_itemBGView = nullptr;
    QLabel *m_coverImageView = nullptr;
    QWidget *m_durationBgView = nullptr;
    QLabel *m_durationLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
    QWidget *m_cloudStatusView = nullptr;
    QLabel *m_cloudStatusIcon = nullptr;
    QLabel *m_cloudStatusLabel = nullptr;
    QWidget *m_progressBgView = nullptr;
    QLabel *m_progressLabel = nullptr;
    QPushButton *m_cancelBtn = nullptr;
    QWidget *m_tapBtnsView = nullptr;
    StatusButton *m_downloadBtn = nullptr;
    StatusButton *m_deleteBtn = nullptr;
    StatusButton *m_moreBtn = nullptr;
};
