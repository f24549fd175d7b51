/*
 * Shows the packs as a grid of items and swaps the grid for a pack's page when a selection
 * notification arrives. Loading rebuilds both the ordered pack list and its items, and the page's
 * back handler loads again before the grid reappears. Grid and page are sized by hand from the
 * panel's own size.
 */
#include "app/library/stickers/StampView.h"

#include "app/library/stickers/StampCollectionItem.h"
#include "app/library/stickers/StampDetailView.h"
#include "app/library/stickers/StampGrid.h"
#include "app/library/stickers/StampManager.h"
#include "app/library/stickers/StampModel.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

constexpr int kSpacing = 8;

} // namespace

// The manager is held by reference, so one passed in must outlive the panel. The store is only
// handed on to the pack page.
StampView::StampView(QWidget *parent, StampManager *manager, OVQuibletManager *store)
    : QWidget(parent), m_manager(manager ? *manager : *StampManager::stampManager()), m_store(store)
{
    setObjectName(QStringLiteral("StampView"));
    setAutoFillBackground(true);
    QPalette panel = palette();
    panel.setColor(QPalette::Window, QColor(0x3A, 0x3A, 0x3A));
    setPalette(panel);
    m_collectionView = new StampGrid(kSpacing, this);
    platform::NotificationCenter::defaultCenter().addObserver(
        this, StampCollectionItem::kSelectedStampCategory, [this](const platform::Notification &note) {
            selectedCategory(note.object.value<std::shared_ptr<StampModel>>());
        });
    loadStamps();
}

StampView::~StampView()
{
    // The observer's handler captures this panel, so it has to go before the panel does.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void StampView::loadStamps()
{
    if (m_manager.categories().isEmpty()) m_manager.loadCacheStampSource();
    m_content.clear();
    // Two passes keep the catalogue's order within each group: A, B, C with only B installed
    // becomes B, A, C.
    for (const auto &pack : m_manager.categories())
        if (m_manager.isLocalCacheStamp(*pack)) m_content.append(pack);
    for (const auto &pack : m_manager.categories())
        if (!m_manager.isLocalCacheStamp(*pack)) m_content.append(pack);
    // Items are deleted at once, not later, so this must not run from inside an item's own event
    // handler.
    for (StampCollectionItem *item : m_items) delete item;
    m_items.clear();
    for (const auto &pack : std::as_const(m_content)) {
        auto *item = new StampCollectionItem(m_manager, m_collectionView->content());
        item->setRepresentedObject(pack);
        m_items.push_back(item);
    }
    layOutItems();
}

void StampView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_collectionView->setGeometry(rect());
    if (m_detailView) m_detailView->setGeometry(rect());
    layOutItems();
}

void StampView::layOutItems()
{
    m_collectionView->layOut(std::vector<QWidget *>(m_items.begin(), m_items.end()), StampCollectionItem::kWidth);
}

void StampView::selectedCategory(const std::shared_ptr<StampModel> &pack)
{
    // The grid is hidden while a page is open, so a further selection is ignored until the user
    // goes back.
    if (!pack || !m_collectionView->isVisible()) return;
    m_collectionView->hide();
    auto *page = new StampDetailView(m_manager, this, m_store);
    page->setGeometry(rect());
    // The handler belongs to the page, so it checks through this guarded pointer that the panel
    // still exists.
    const QPointer<StampView> panel(this);
    page->setBackHandler([panel] {
        if (!panel) return;
        panel->m_detailView = nullptr;
        // A pack installed while its page was open moves into the first group here.
        panel->loadStamps();
        panel->m_collectionView->show();
    });
    page->setCategories(m_content);
    page->setCurrentData(pack);
    page->show();
    m_detailView = page;
}
