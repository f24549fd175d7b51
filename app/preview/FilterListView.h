#pragma once
// The look picker: twenty cells, each the selected clip's picture rendered
// through one look (LookEntry). It follows the project's current source
// (the clip whose looks are shown) and starts from the clip's current
// preview frame (asked of the image block, which answers later), scaled to
// 400 on its longer side, or, when the block gives none, from the clip's
// first thumbnail when it arrives (a late frame or thumbnail of a clip no
// longer shown is ignored); a picture clip starts from its thumbnail. The thumbnails go through their looks on
// the processing queue without a view and show as they come back. One cell
// previews at a time. Main thread.

#include "app/preview/CellDrag.h"
#include "app/preview/LookEntry.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

class FilterCellItem;
class OVSource;
class OVVideoSource;
class QGridLayout;
class VideoDataManager;

class FilterListView : public QWidget {
    Q_OBJECT
public:
    // The longer side of a video clip's starting picture.
    static constexpr double kStartSide = 400;

    explicit FilterListView(std::shared_ptr<VideoDataManager> currentVideo, QWidget *parent = nullptr);
    ~FilterListView() override;

    const std::shared_ptr<VideoDataManager> &currentVideo() const { return m_currentVideo; }
    // Asks for the clip's current preview frame (the preview pane's
    // screenshot): the block returns at once and hands the frame (null for
    // none) to the answer it is given, on the main thread.
    using ImageBlock = std::function<void(std::function<void(QImage)> answer)>;
    void setImageBlock(ImageBlock block) { m_imageBlock = std::move(block); }

    const std::shared_ptr<OVSource> &source() const { return m_source; }
    // A different clip posts "willPlayVideo" and reloads; the same clip
    // again does nothing.
    void setSource(const std::shared_ptr<OVSource> &source);
    void reloadItemData();
    // Builds the twenty cells from the picture; a null picture changes
    // nothing.
    void refresh(const QImage &image);
    // A cell starts its preview: the one previewing before stops.
    void didSeleted(FilterCellItem *cell, qint32 index);

    // The starting picture of a video clip's frame.
    static QImage startImage(const QImage &frame);

    const std::vector<FilterCellItem *> &cells() const { return m_cells; }
    const CellDrag::Starter &dragStarter() const { return m_dragStarter; }
    void setDragStarter(CellDrag::Starter starter) { m_dragStarter = std::move(starter); }

private:
    // The video clip's first thumbnail as its starting picture.
    void startFromFirstThumbnail(OVVideoSource &video);

    std::shared_ptr<VideoDataManager> m_currentVideo;
    std::shared_ptr<OVSource> m_source;
    ImageBlock m_imageBlock;
    QGridLayout *m_grid;
    std::vector<FilterCellItem *> m_cells;
    FilterCellItem *m_filterCellItem = nullptr;
    CellDrag::Starter m_dragStarter = &CellDrag::exec;
};
