/*
 * Shows one sticker pack either as a grid of its stickers or as a download page, chosen in
 * setCurrentData by whether the manager holds sticker paths for it. Both views are built once and
 * laid out together, so switching only hides one and shows the other. stampDetail fills the
 * download page and starts the sample fetch, and a generation counter discards answers for a pack
 * that has been stepped past. setDownloadState decides how the button looks, and its stored state
 * gates a press. Give the categories before the pack, because setCategories does not refresh the
 * step buttons.
 */
#include "app/library/stickers/StampDetailView.h"

#include "app/library/stickers/StampColors.h"
#include "app/library/stickers/StampDetailItem.h"
#include "app/library/stickers/StampGrid.h"
#include "app/library/stickers/StampManager.h"
#include "app/library/stickers/StampModel.h"
#include "app/library/stickers/StampTitle.h"
#include "app/library/stickers/StickerSampleFetch.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/BusySpinner.h"
#include "app/shell/widgets/GIFImageView.h"
#include "app/shell/widgets/WarnAlert.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include <algorithm>

namespace {

const QString kSampleDevice = QStringLiteral("ipad");
constexpr int kSampleSide = 240;
constexpr int kIndicatorSide = 32;
// Fixed, as the lowest buttons end at 360 + 28 = 388. The scroll area is at most 500 - 36 = 464
// high, so the content scrolls only on pages lower than 456.
constexpr int kPageHeight = 420;
constexpr int kGridSpacing = 10;

// HexArgb keeps the alpha: the short form of a transparent colour would be plain black. The radius
// of 15 is half the button's height of 30, which rounds its ends fully.
QString downloadButtonStyle(const QColor &background, const QColor &border, const QColor &title)
{
    return QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 15px; color: %3; }")
        .arg(background.name(QColor::HexArgb), border.name(QColor::HexArgb), title.name(QColor::HexArgb));
}

// Without a focus policy a click leaves the keyboard focus where it was. The disabled colour shows
// on the step buttons at either end of the list.
QPushButton *flatButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: white; border: 1px solid #666666;"
                                         " border-radius: 4px; } QPushButton:disabled { color: #666666; }"));
    return button;
}

} // namespace

// The manager and the store are kept as references, so both must outlive the page.
StampDetailView::StampDetailView(StampManager &manager, QWidget *parent, OVQuibletManager *store)
    : QWidget(parent), m_manager(manager), m_store(store ? *store : OVQuibletManager::defaultManager())
{
    setObjectName(QStringLiteral("StampDetailView"));
    buildViews();
}

// The image view is a descendant widget, deleted only later by the base class, so it can still be
// used here.
StampDetailView::~StampDetailView()
{
    m_adsImageView->stopPlay();
}

void StampDetailView::buildViews()
{
    // A child widget paints its palette's Window colour only with this set.
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, QColor(0x3A, 0x3A, 0x3A));
    setPalette(page);

    m_backBtn = flatButton(tr("Back"), this);
    m_backBtn->setObjectName(QStringLiteral("backBtn"));
    connect(m_backBtn, &QPushButton::clicked, this, &StampDetailView::backAction);

    m_collectionView = new StampGrid(kGridSpacing, this);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollView"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    // The scroll area takes ownership of the content but is not told to resize it, so
    // layOutContent sets its size by hand.
    scroll->setWidget(content);
    m_scrollView = scroll;

    m_titleLabel = new QLabel(content);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPixelSize(15);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setStyleSheet(QStringLiteral("color: white;"));
    m_adsImageView = new GIFImageView(content);
    m_adsImageView->setObjectName(QStringLiteral("adsImageView"));
    m_downloadBGView = new QWidget(content);
    m_downloadBGView->setObjectName(QStringLiteral("downloadBGView"));
    m_downloadBtn = new QPushButton(m_downloadBGView);
    m_downloadBtn->setObjectName(QStringLiteral("downloadBtn"));
    m_downloadBtn->setFocusPolicy(Qt::NoFocus);
    QFont buttonFont = m_downloadBtn->font();
    buttonFont.setPixelSize(13);
    m_downloadBtn->setFont(buttonFont);
    connect(m_downloadBtn, &QPushButton::clicked, this, &StampDetailView::downloadAction);
    m_previousBtn = flatButton(tr("Previous"), content);
    m_previousBtn->setObjectName(QStringLiteral("previousBtn"));
    connect(m_previousBtn, &QPushButton::clicked, this, &StampDetailView::previousCategory);
    m_nextBtn = flatButton(tr("Next"), content);
    m_nextBtn->setObjectName(QStringLiteral("nextBtn"));
    connect(m_nextBtn, &QPushButton::clicked, this, &StampDetailView::nextCategory);
    // Needs the button to exist. No spinner exists yet, and deleting the null pointer does
    // nothing.
    setDownloadState(0);
    layOutContent();
}

void StampDetailView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutContent();
}

// Places the grid and the download page whichever is visible. At a height of 600, 100 px stay free
// below and the scroll area gets 464. At 400 nothing stays free and it gets 364, so the 420 px
// content scrolls.
void StampDetailView::layOutContent()
{
    // The content keeps to the top 500 px of a taller page.
    m_bottomConstr = height() > kContentHeight ? height() - kContentHeight : 0;
    const int contentHeight = height() - m_bottomConstr;
    m_backBtn->setGeometry(8, 4, 64, kHeaderHeight - 8);
    // The grid uses the full height below the header, not just the top 500 px. The lower bound of
    // 0 covers a page shorter than the header.
    m_collectionView->setGeometry(0, kHeaderHeight, width(), std::max(0, height() - kHeaderHeight));
    m_scrollView->setGeometry(0, kHeaderHeight, width(), std::max(0, contentHeight - kHeaderHeight));
    auto *scroll = static_cast<QScrollArea *>(m_scrollView);
    // At least 260 wide, which leaves the 240 px sample a margin of 10 on each side.
    const int w = std::max(kSampleSide + 20, scroll->viewport()->width());
    scroll->widget()->resize(w, kPageHeight);
    m_titleLabel->setGeometry(10, 6, w - 20, 24);
    m_adsImageView->setGeometry((w - kSampleSide) / 2, 40, kSampleSide, kSampleSide);
    m_downloadBGView->setGeometry(0, 290, w, 50);
    m_downloadBtn->setGeometry((w - 150) / 2, 10, 150, 30);
    m_previousBtn->setGeometry(20, 360, 100, 28);
    m_nextBtn->setGeometry(w - 120, 360, 100, 28);
    if (m_indicator)
        m_indicator->setGeometry(m_downloadBGView->width() / 2 - kIndicatorSide / 2,
                                 m_downloadBGView->height() / 2 - kIndicatorSide / 2, kIndicatorSide, kIndicatorSide);
    // Comes after the grid's setGeometry, because the column count is taken from the grid's width.
    // The copy is needed since a vector of item pointers does not convert to one of QWidget
    // pointers.
    m_collectionView->layOut(std::vector<QWidget *>(m_items.begin(), m_items.end()), StampDetailItem::kSize);
}

// For a pack without GIFs the picture and the still are the same file. For a GIF pack each number
// from 1 to the count of stills gives one GIF path, which is paired with a still by name rather
// than by position in the list.
QList<QVariantMap> StampDetailView::stickerRecords(const StampManager &manager, const StampModel &pack)
{
    const QStringList paths = manager.stampPathesWithCategoriesName(pack.iden);
    QList<QVariantMap> records;
    if (!manager.isGifCategories(pack.iden)) {
        for (const QString &path : paths)
            records.append({{StampDetailItem::kPathKey, path}, {StampDetailItem::kThumbnailKey, path}});
        return records;
    }
    for (qint64 k = 1; k <= paths.size(); ++k) {
        const QString gif = manager.gifPathOfCategories(pack.iden, k);
        // Everything up to the last dot counts, so "a.b.gif" pairs with "a.b.png".
        const QString base = QFileInfo(gif).completeBaseName();
        const auto still = std::find_if(paths.cbegin(), paths.cend(),
                                        [&base](const QString &path) { return QFileInfo(path).completeBaseName() == base; });
        QVariantMap record;
        // A missing GIF falls back to its still. With neither, the record stays empty but is still
        // appended, so there are as many records as paths.
        if (QFileInfo(gif).isFile()) record.insert(StampDetailItem::kPathKey, gif);
        else if (still != paths.cend()) record.insert(StampDetailItem::kPathKey, *still);
        if (still != paths.cend()) record.insert(StampDetailItem::kThumbnailKey, *still);
        records.append(record);
    }
    return records;
}

// A null pack is stored but leaves the visible view as it was.
void StampDetailView::setCurrentData(const std::shared_ptr<StampModel> &pack)
{
    m_currentData = pack;
    if (!pack) return;
    if (!m_manager.isLocalCacheStamp(*pack)) {
        m_collectionView->hide();
        m_scrollView->show();
        stampDetail();
        return;
    }
    m_scrollView->hide();
    m_collectionView->show();
    showStickers();
}

void StampDetailView::showStickers()
{
    // Deleting a widget also takes it out of its layout. The list must be emptied before
    // layOutContent, which would otherwise pass on dangling pointers.
    for (StampDetailItem *item : m_items) delete item;
    m_items.clear();
    m_records = stickerRecords(m_manager, *m_currentData);
    for (const QVariantMap &record : std::as_const(m_records)) {
        auto *item = new StampDetailItem(m_collectionView->content(), &m_store);
        item->setRepresentedObject(record);
        m_items.push_back(item);
    }
    layOutContent();
}

void StampDetailView::stampDetail()
{
    if (!m_currentData) return;
    const std::shared_ptr<StampModel> pack = m_currentData;
    m_titleLabel->setText(StampTitle::title(*pack));
    // Installed wins over downloading. This runs before waitView because states 0 and 2 remove the
    // spinner.
    setDownloadState(m_manager.isLocalCacheStamp(*pack) ? 2 : pack->isDownloading ? 1 : 0);
    const auto at = std::find_if(m_categories.cbegin(), m_categories.cend(),
                                 [&pack](const std::shared_ptr<StampModel> &other) { return other->iden == pack->iden; });
    // A pack outside the list gives -1 and disables both buttons. Of three packs, index 0 allows
    // only Next and index 2 only Previous, as 2 + 1 equals the size.
    const qsizetype i = at == m_categories.cend() ? -1 : qsizetype(at - m_categories.cbegin());
    m_previousBtn->setEnabled(i > 0);
    m_nextBtn->setEnabled(i >= 0 && i + 1 != m_categories.size());
    waitView();
    // The previous pack's sample is dropped up front, since a fetch that answers an empty path
    // sets no new one.
    m_adsImageView->stopPlay();
    m_adsImageView->setPathInBackground(QString());
    // If pack A was fetched as 5 and the user steps to B as 6, A's late answer finds 5 != 6 and
    // returns, leaving B's spinner, flag and picture alone.
    const quint64 generation = ++m_sampleGeneration;
    m_fetchingSample = true;
    StickerSampleFetch::fetch(this, pack->sampleLink.value(kSampleDevice).toString(),
                              [this, generation](const QString &path) {
                                  if (generation != m_sampleGeneration) return;
                                  m_fetchingSample = false;
                                  removeIndicator();
                                  if (path.isEmpty()) return;
                                  // The decode size is in device pixels: at a ratio of 2 the 240
                                  // px square is asked for as 480 by 480.
                                  m_adsImageView->setPathInBackground(path, path, QSize(kSampleSide, kSampleSide) * devicePixelRatioF());
                                  m_adsImageView->startPlay();
                              });
}

// State 1 does not start the spinner, so its caller has to call waitView. Any other value is
// stored without changing the look, and presses are then ignored because the state is not 0.
void StampDetailView::setDownloadState(qint32 state)
{
    m_downloadState = state;
    switch (state) {
    case 0:
        removeIndicator();
        m_downloadBtn->setStyleSheet(downloadButtonStyle(stamps::accentColor(), Qt::transparent, stamps::darkGrey()));
        m_downloadBtn->setText(tr("Get it Now"));
        break;
    case 1:
        m_downloadBtn->setStyleSheet(downloadButtonStyle(Qt::transparent, stamps::accentColor(), stamps::accentColor()));
        m_downloadBtn->setText(tr("Downloading..."));
        break;
    case 2:
        removeIndicator();
        m_downloadBtn->setStyleSheet(downloadButtonStyle(Qt::transparent, stamps::lightGrey(), stamps::lightGrey()));
        m_downloadBtn->setText(tr("Installed"));
        break;
    default:
        break;
    }
}

void StampDetailView::downloadAction()
{
    if (!GeneralModel::checkNetworkConnection()) {
        WarnAlert::alertWithMessageText(QString(), tr("Ok"), QString(), QString(), tr("Please connect to the Internet."),
                                        window(), nullptr);
        return;
    }
    // The button stays enabled while downloading, so this check is what prevents a second download
    // of the pack.
    if (m_downloadState != 0 || !m_currentData) return;
    setDownloadState(1);
    waitView();
    // By identifier: a rebuilt catalogue holds new pack objects.
    const QList<std::shared_ptr<StampModel>> &packs = m_manager.categories();
    // The index must count in the manager's own list, not in m_categories, and holds only until
    // that list is rebuilt, so it is looked up right before the call.
    const QString iden = m_currentData->iden;
    const auto at = std::find_if(packs.cbegin(), packs.cend(),
                                 [&iden](const std::shared_ptr<StampModel> &pack) { return pack->iden == iden; });
    if (at == packs.cend()) {
        setDownloadState(0);
        return;
    }
    // The download goes on after Back has deleted the page; the guard is then null and the answer
    // is dropped.
    const QPointer<StampDetailView> guard(this);
    m_manager.downLoadStampContentDataWithIndex(
        qsizetype(at - packs.cbegin()), nullptr,
        [guard] {
            if (guard) guard->setDownloadState(2);
        },
        [guard] {
            if (guard) guard->setDownloadState(0);
        });
}

// Creates the spinner at most once; a further call just restarts it. In a background 400 wide and
// 50 high it sits at 200 - 16 = 184 and 25 - 16 = 9.
void StampDetailView::waitView()
{
    if (!m_indicator) {
        m_indicator = new BusySpinner(m_downloadBGView);
        m_indicator->setObjectName(QStringLiteral("indicator"));
        m_indicator->setProgressColor(Qt::white);
        m_indicator->setGeometry(m_downloadBGView->width() / 2 - kIndicatorSide / 2,
                                 m_downloadBGView->height() / 2 - kIndicatorSide / 2, kIndicatorSide, kIndicatorSide);
        // A child created after its parent became visible stays hidden until shown.
        m_indicator->show();
    }
    m_indicator->startAnimation();
}

void StampDetailView::removeIndicator()
{
    delete m_indicator;
    // waitView and layOutContent test this pointer, so it must not keep the deleted address.
    m_indicator = nullptr;
}

void StampDetailView::backAction()
{
    // The copy keeps the function alive while it runs, even if it sets another back handler.
    const std::function<void()> handler = m_backHandler;
    if (handler) handler();
    hide();
    // This runs inside the Back button's clicked signal, so deleting the page at once would
    // destroy the sender in the middle of its own signal.
    deleteLater();
}

// Ignores an index outside the list, so the callers need no bounds check. It goes straight to
// stampDetail, so stepping to an installed pack stays on the download page, in state 2.
void StampDetailView::stepTo(qsizetype index)
{
    if (index < 0 || index >= m_categories.size()) return;
    m_currentData = m_categories.at(index);
    stampDetail();
}

// The position is searched afresh by identifier. On the first pack this asks for -1, which stepTo
// refuses; a pack not in the list does nothing.
void StampDetailView::previousCategory()
{
    if (!m_currentData) return;
    for (qsizetype i = 0; i < m_categories.size(); ++i)
        if (m_categories.at(i)->iden == m_currentData->iden) return stepTo(i - 1);
}

// On the last of three packs this asks for index 3, which stepTo refuses.
void StampDetailView::nextCategory()
{
    if (!m_currentData) return;
    for (qsizetype i = 0; i < m_categories.size(); ++i)
        if (m_categories.at(i)->iden == m_currentData->iden) return stepTo(i + 1);
}
