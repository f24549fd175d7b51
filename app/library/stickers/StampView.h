#pragma once
// The sticker panel of the Toolbox: a grid of the catalogue's packs, the
// installed ones first, each group in the catalogue's order (read from the
// stored catalogue first when the catalogue has no packs yet). A pack's
// "SelectedStampCategory" opens its page over the grid, while the grid is
// visible; the page's back button shows the grid again, filled afresh.
// Main thread.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

class OVQuibletManager;
class StampCollectionItem;
class StampDetailView;
class StampGrid;
class StampManager;
struct StampModel;

class StampView : public QWidget {
    Q_OBJECT

public:
    // The program's catalogue and store unless given.
    explicit StampView(QWidget *parent = nullptr, StampManager *manager = nullptr, OVQuibletManager *store = nullptr);
    ~StampView() override;

    void loadStamps();
    void selectedCategory(const std::shared_ptr<StampModel> &pack);

    // The packs in grid order.
    const QList<std::shared_ptr<StampModel>> &content() const { return m_content; }
    const std::vector<StampCollectionItem *> &items() const { return m_items; }
    StampGrid *collectionView() const { return m_collectionView; }
    // The open pack page, or null.
    StampDetailView *detailView() const { return m_detailView; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOutItems();

    StampManager &m_manager;
    OVQuibletManager *m_store;
    QList<std::shared_ptr<StampModel>> m_content;
    std::vector<StampCollectionItem *> m_items;
    StampGrid *m_collectionView;
    QPointer<StampDetailView> m_detailView;
};
