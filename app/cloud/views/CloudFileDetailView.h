#pragma once
// The details of a cloud project, shown in a popup under a tile's more
// button: name, size, creation and modification dates and cloud state,
// with download and delete buttons (enabled only while the project has no
// transfer) that ask the delegate. Follows "SyncStatusNotification" of its
// project. Made anew for each showing. Main thread.

#include <QtCore/QVariantMap>
#include <QtWidgets/QFrame>

#include <memory>

class CloudFileDetailView;
class QLabel;
class QPushButton;
class VideoDataManager;

class CloudFileDetailViewDelegate {
public:
    virtual ~CloudFileDetailViewDelegate() = default;
    virtual void downloadProject(CloudFileDetailView *panel) = 0;
    virtual void deleteCloudProject(CloudFileDetailView *panel) = 0;
};

class CloudFileDetailView : public QFrame {
    Q_OBJECT

public:
    // The captions' tags: name, size and dates.
    static constexpr int kCaptionTags[] = {8000, 8001, 8002};

    explicit CloudFileDetailView(QWidget *parent = nullptr);
    ~CloudFileDetailView() override;

    CloudFileDetailViewDelegate *delegate() const { return m_delegate; }
    // Not owned.
    void setDelegate(CloudFileDetailViewDelegate *delegate) { m_delegate = delegate; }

    QVariantMap detailInfo() const { return m_detailInfo; }
    void setDetailInfo(const QVariantMap &record);
    std::shared_ptr<VideoDataManager> videoData() const { return m_videoData; }
    void setVideoData(const std::shared_ptr<VideoDataManager> &project);

    // The button actions.
    void delectAtion();
    void downloadAction();

    // "Quiblet file -12.5M": the size in MB to a tenth, in GB above 1024 MB.
    static QString fileSizeText(qint64 bytes);

    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *fileSizeLabel() const { return m_fileSizeLabel; }
    QLabel *createdLabel() const { return m_createdLabel; }
    QLabel *modifiedLabel() const { return m_modifiedLabel; }
    QLabel *cloudStatusLabel() const { return m_cloudStatusLabel; }
    QPushButton *deleteBtn() const { return m_deleteBtn; }
    QPushButton *downloadBtn() const { return m_downloadBtn; }
    // The caption tagged `tag` (8000-8002), or null.
    QLabel *caption(int tag) const;

private:
    void updateStatus();

    CloudFileDetailViewDelegate *m_delegate = nullptr;
    QVariantMap m_detailInfo;
    std::shared_ptr<VideoDataManager> m_videoData;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_fileSizeLabel = nullptr;
    QLabel *m_createdLabel = nullptr;
    QLabel *m_modifiedLabel = nullptr;
    QLabel *m_cloudStatusLabel = nullptr;
    QPushButton *m_deleteBtn = nullptr;
    QPushButton *m_downloadBtn = nullptr;
};
