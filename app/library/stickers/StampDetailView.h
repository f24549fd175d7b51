#pragma once
// A sticker pack's page. An installed pack shows a grid of its stickers
// (StampDetailItem); a pack that is not installed shows its download page
// in the top 500 px: the title, the sample animation (fetched into the
// Caches folder, StickerSampleFetch), the download button and previous and
// next buttons that step through `categories`. The button's state: 0 "Get
// it Now", 1 "Downloading...", 2 "Installed". A press without a network
// alerts "Please connect to the Internet."; otherwise it acts only in
// state 0: state 1, then the catalogue's download of the pack, looked up by
// its identifier (a pack the catalogue no longer has fails at once), then
// 2 on success or back to 0 on failure. Callbacks hold the page weakly.
// Back calls `backHandler`, then the page removes itself. Main thread.

#include <QtCore/QList>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

class BusySpinner;
class GIFImageView;
class OVQuibletManager;
class QLabel;
class QPushButton;
class QScrollArea;
class StampDetailItem;
class StampGrid;
class StampManager;
struct StampModel;

class StampDetailView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kContentHeight = 500;
    static constexpr int kHeaderHeight = 36;

    // The program's store unless given.
    StampDetailView(StampManager &manager, QWidget *parent = nullptr, OVQuibletManager *store = nullptr);
    ~StampDetailView() override;

    const std::shared_ptr<StampModel> &currentData() const { return m_currentData; }
    void setCurrentData(const std::shared_ptr<StampModel> &pack);
    const QList<std::shared_ptr<StampModel>> &categories() const { return m_categories; }
    void setCategories(const QList<std::shared_ptr<StampModel>> &categories) { m_categories = categories; }
    void setBackHandler(std::function<void()> handler) { m_backHandler = std::move(handler); }

    void stampDetail();
    qint32 downloadState() const { return m_downloadState; }
    void setDownloadState(qint32 state);
    void downloadAction();
    void waitView();
    void backAction();
    void previousCategory();
    void nextCategory();

    // The sticker records of an installed pack, in order.
    static QList<QVariantMap> stickerRecords(const StampManager &manager, const StampModel &pack);
    const QList<QVariantMap> &records() const { return m_records; }
    const std::vector<StampDetailItem *> &items() const { return m_items; }

    StampGrid *collectionView() const { return m_collectionView; }
    QWidget *scrollView() const { return m_scrollView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    GIFImageView *adsImageView() const { return m_adsImageView; }
    QWidget *downloadBGView() const { return m_downloadBGView; }
    QPushButton *downloadBtn() const { return m_downloadBtn; }
    BusySpinner *indicator() const { return m_indicator; }
    QPushButton *previousBtn() const { return m_previousBtn; }
    QPushButton *nextBtn() const { return m_nextBtn; }
    QPushButton *backBtn() const { return m_backBtn; }
    // The space below the content: the height beyond 500 px, else 0.
    int bottomConstr() const { return m_bottomConstr; }
    // Whether the sample of the pack shown is still being fetched.
    bool isFetchingSample() const { return m_fetchingSample; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildViews();
    void layOutContent();
    void showStickers();
    void removeIndicator();
    void stepTo(qsizetype index);

    StampManager &m_manager;
    OVQuibletManager &m_store;
    std::shared_ptr<StampModel> m_currentData;
    QList<std::shared_ptr<StampModel>> m_categories;
    std::function<void()> m_backHandler;
    qint32 m_downloadState = 0;
    QList<QVariantMap> m_records;
    std::vector<StampDetailItem *> m_items;
    QPushButton *m_backBtn = nullptr;
    StampGrid *m_collectionView = nullptr;
    QWidget *m_scrollView = nullptr;
    QLabel *m_titleLabel = nullptr;
    GIFImageView *m_adsImageView = nullptr;
    QWidget *m_downloadBGView = nullptr;
    QPushButton *m_downloadBtn = nullptr;
    BusySpinner *m_indicator = nullptr;
    QPushButton *m_previousBtn = nullptr;
    QPushButton *m_nextBtn = nullptr;
    int m_bottomConstr = 0;
    bool m_fetchingSample = false;
    quint64 m_sampleGeneration = 0;
};
