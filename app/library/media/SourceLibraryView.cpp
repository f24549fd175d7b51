/*
 * Ties the project's library list to a list view and holds the state of its rows. Notifications, a
 * change of project and a pick in the filter lead to setShowType, which ends a rename, rebuilds
 * the rows, brings cached source records up to date and resets the model. Mouse and key events
 * come in through one event filter and become hover, rename, menu and removal calls. The delegate
 * reads the hover, menu and rename state back while painting, so a change to it needs a repaint of
 * the rows concerned.
 */
#include "app/library/media/SourceLibraryView.h"

#include "app/library/media/LibraryCells.h"
#include "app/library/media/LibraryRowDelegate.h"
#include "app/library/media/SourceLibraryModel.h"
#include "app/library/media/SourceLibraryNoView.h"
#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/PanelBGView.h"
#include "app/shell/widgets/SegmentControlView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/MacKeyCodes.h"
#include "platform/ui/ShortcutEvent.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

const QString SourceLibraryView::kReplaceSourceNotification = QStringLiteral("ReplaceSourceNotification");

namespace {

constexpr int kFilterHeight = 28;
constexpr int kFilterWidth = 260;

} // namespace

// The store is held by reference, so one passed in must outlive the view.
SourceLibraryView::SourceLibraryView(QWidget *parent, OVQuibletManager *store)
    : QWidget(parent)
    , m_store(store ? *store : OVQuibletManager::defaultManager())
{
    setObjectName(QStringLiteral("sourceLibraryView"));
    setAccessibleName(tr("My Media"));
    // Comes before the observers and setShowType, which use the model, table and filter control
    // without testing them for null.
    buildViews();
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, VideoDataManager::kVideoSourcesVariation,
                       [this](const platform::Notification &) { reloadData(); });
    center.addObserver(this, kReplaceSourceNotification, [this](const platform::Notification &) { reloadData(); });
    center.addObserver(this, OVUndoManager::kNotification,
                       [this](const platform::Notification &note) { undoNotice(note.object); });
    center.addObserver(this, platform::ShortcutEvent::kNotification, [this](const platform::Notification &note) {
        const auto event = note.object.value<platform::ShortcutEvent>();
        const bool isReturn = event.keyCode == platform::macKeyCode(Qt::Key_Return) || event.key == Qt::Key_Enter;
        // Other keys and key presses return here, so they leave m_returnEndedRename set for the
        // Return release it is meant for.
        if (event.kind != platform::ShortcutEvent::KeyRelease || !isReturn) return;
        // The release of the Return that ended a rename starts none.
        if (std::exchange(m_returnEndedRename, false)) return;
        if (!event.isTextEditing && m_hoveredRow >= 0 && m_editingRow < 0)
            enterInputTagName(m_hoveredRow);
    });
    // Another project opened: its media replace the last one's.
    connect(&m_store, &OVQuibletManager::currentVideoChanged, this, &SourceLibraryView::reloadData);
    // Fills the list for a project that is already open; the connection above only reports later
    // changes.
    setShowType(0);
}

SourceLibraryView::~SourceLibraryView()
{
    // The observer blocks capture this, so they must be gone before the view is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void SourceLibraryView::buildViews()
{
    m_bgView = new PanelBGView(this);
    m_bgView->setTitle(tr("My Media"));
    QWidget *content = m_bgView->contentView();

    m_segmentCtrl = new SegmentControlView(content);
    m_segmentCtrl->setObjectName(QStringLiteral("segmentCtrl"));
    m_segmentCtrl->setAccessibleName(tr("Media Filter"));
    // The segments are laid out at the control's size.
    m_segmentCtrl->setFixedSize(kFilterWidth, kFilterHeight - 6);
    m_segmentCtrl->setTitles({tr("All"), tr("Video"), tr("Image"), tr("Music")});
    // The guarded pointer turns null with the view, so an action that runs later does nothing.
    const QPointer<SourceLibraryView> self(this);
    m_segmentCtrl->setSelectAction([self](int index) {
        if (self) self->setShowType(index);
    });

    m_model = new SourceLibraryModel(this);
    // The model has already ruled out headers and rows out of range when it calls this.
    m_model->setDragSource([this](int row) { return sourceForFile(m_model->rowAt(row).filePath); });
    m_tableView = new QListView(content);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setAccessibleName(tr("Media List"));
    m_tableView->setModel(m_model);
    m_delegate = new LibraryRowDelegate(*this);
    m_tableView->setItemDelegate(m_delegate);
    // Headers and media rows differ in height; with uniform sizes the list would use one row's
    // height for all.
    m_tableView->setUniformItemSizes(false);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setDragEnabled(true);
    m_tableView->setAcceptDrops(false);
    m_tableView->setDragDropMode(QAbstractItemView::DragOnly);
    m_tableView->setDefaultDropAction(Qt::CopyAction);
    // Without tracking, moves arrive only while a button is held, and the hovered row would not
    // follow the pointer.
    m_tableView->setMouseTracking(true);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setFocusPolicy(Qt::ClickFocus);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QPalette palette = m_tableView->palette();
    palette.setColor(QPalette::Base, QColor(31, 31, 31));
    m_tableView->setPalette(palette);
    // Mouse events go to the viewport and key presses to the table itself, so the filter is needed
    // on both.
    m_tableView->viewport()->installEventFilter(this);
    m_tableView->installEventFilter(this);
    m_contentLayout = new QVBoxLayout(content);
    m_contentLayout->setContentsMargins(0, PanelBGView::kTitleHeight + 6, 0, 0);
    m_contentLayout->setSpacing(4);
    auto *filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(8, 0, 8, 0);
    filterRow->addWidget(m_segmentCtrl, 0, Qt::AlignHCenter);
    m_contentLayout->addLayout(filterRow);
    m_contentLayout->addWidget(m_tableView, 1);
    // Both numbers point into the old rows, and after a reset the same number may be a header or
    // another file.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_hoveredRow = -1;
        m_menuRow = -1;
    });
}

void SourceLibraryView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The panel is in no layout, so it is sized by hand here.
    m_bgView->setGeometry(rect());
}

std::shared_ptr<VideoDataManager> SourceLibraryView::project() const { return m_store.currentVideo(); }

void SourceLibraryView::reloadData() { setShowType(m_showType); }

// Rebuilds even when the filter is the same as before, which is what reloadData relies on.
void SourceLibraryView::setShowType(int showType)
{
    // Done while the old rows are still in place, since the editing row is a number in that list.
    if (m_editingRow >= 0) endRename();
    m_showType = showType;
    const auto current = project();
    const QVariantList entries = current ? current->sourceLibraryAry() : QVariantList();
    auto rows = library::buildLibraryRows(entries, showType);
    // Cached records follow their entry's name and the kind's sound type.
    for (const library::LibraryRow &row : rows) {
        if (row.isHeader()) continue;
        // Updates only records that exist already; a file without one gets its name and sound type
        // when sourceForFile makes it.
        const auto cached = m_sourceInfo.constFind(row.filePath);
        if (cached == m_sourceInfo.cend()) continue;
        cached.value()->setTagName(row.tagName);
        if (auto *audio = dynamic_cast<OVAudioSource *>(cached.value().get())) audio->setAudioType(row.audioType);
    }
    m_model->setRows(std::move(rows));
    // Looks at the stored entries, not at the rows shown. With two videos and the filter on Music,
    // the list stays visible with just the Music header.
    showPlaceholder(entries.isEmpty());
}

void SourceLibraryView::showPlaceholder(bool show)
{
    // Made the first time the library is empty, then kept and only shown or hidden.
    if (show && !m_noView) {
        m_noView = new SourceLibraryNoView(m_bgView->contentView());
        m_contentLayout->addWidget(m_noView, 1);
    }
    if (m_noView) m_noView->setVisible(show);
    m_tableView->setVisible(!show);
    m_segmentCtrl->setVisible(!show);
}

std::shared_ptr<OVSource> SourceLibraryView::sourceForFile(const QString &path)
{
    // The cache is keyed by path. A failed attempt is not stored, so the next call tries again.
    if (const auto cached = m_sourceInfo.value(path)) return cached;
    const auto current = project();
    const OVSource::ProjectContextPtr context = current ? current->projectContext() : nullptr;
    auto source = OVSource::sourceWithFilePath(path, context);
    if (!source) return nullptr;
    // Without a project the index is -1 and the source keeps the tag name it was made with.
    const qsizetype index = current ? current->libraryEntryIndex(path) : -1;
    if (index >= 0) source->setTagName(current->sourceLibraryAry().at(index).toMap().value(QStringLiteral("tagName")).toString());
    if (auto *audio = dynamic_cast<OVAudioSource *>(source.get())) audio->setAudioType(library::isRecordingPath(path) ? 0 : 1);
    m_sourceInfo.insert(path, source);
    return source;
}

QRect SourceLibraryView::rowRect(int row) const { return m_tableView->visualRect(m_model->index(row)); }

void SourceLibraryView::updateRow(int row)
{
    // Ignores -1 and rows past the end, so callers can pass "no row" or an old number unchecked.
    if (row >= 0 && row < m_model->rowCount()) m_tableView->viewport()->update(rowRect(row));
}

void SourceLibraryView::setHoveredRow(int row)
{
    // Headers and rows out of range count as no row, so a hovered row is a media row when it is
    // set.
    if (row >= 0 && (row >= m_model->rowCount() || m_model->rowAt(row).isHeader())) row = -1;
    // Leaving early also keeps m_frameCleared: after a click in row 4, moves within row 4 do not
    // bring the frame back, while entering row 5 does.
    if (row == m_hoveredRow) return;
    const int before = m_hoveredRow;
    m_hoveredRow = row;
    m_frameCleared = false;
    updateRow(before);
    updateRow(row);
    // Leaving a row gives up the keys.
    if (row < 0 && m_tableView->hasFocus() && m_editingRow < 0) m_tableView->clearFocus();
}

bool SourceLibraryView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tableView->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto *move = static_cast<QMouseEvent *>(event);
            // An open menu freezes the hover on its row. m_menu turns null when the menu is
            // deleted, and the pointer is followed again. Over empty space indexAt gives row -1.
            if (!m_menu) setHoveredRow(m_tableView->indexAt(move->position().toPoint()).row());
            break;
        }
        case QEvent::Leave:
            if (!m_menu) setHoveredRow(-1);
            break;
        case QEvent::MouseButtonRelease: {
            const auto *click = static_cast<QMouseEvent *>(event);
            const int row = m_tableView->indexAt(click->position().toPoint()).row();
            // The test for a negative row must come before rowAt, which throws when out of range.
            if (click->button() != Qt::LeftButton || row < 0 || m_model->rowAt(row).isHeader()) break;
            if (LibrarySourceCell::nameRect(rowRect(row)).contains(click->position().toPoint())) {
                enterInputTagName(row);
            } else {
                // A click beside the name drops the frame and gives the table the focus, so that
                // Backspace and Delete reach the key branch below.
                m_frameCleared = true;
                updateRow(row);
                m_tableView->setFocus(Qt::MouseFocusReason);
            }
            break;
        }
        case QEvent::ContextMenu: {
            const auto *asked = static_cast<QContextMenuEvent *>(event);
            const int row = m_tableView->indexAt(asked->pos()).row();
            if (row >= 0 && !m_model->rowAt(row).isHeader()) openMenu(row, asked->globalPos());
            // The request is used up even over a header or empty space, where no menu opens.
            return true;
        }
        default:
            break;
        }
    } else if (watched == m_tableView && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Acts on the row under the pointer, not the selected one, and not during a rename, when
        // these keys belong to the text.
        if ((key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) && m_hoveredRow >= 0 && m_editingRow < 0) {
            removeSource(m_hoveredRow);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
