// My Media's row actions: the menu, adding to the timeline, Refresh, Show
// in Folder, removing a file with its sources, renaming and the undo of a
// rename.

#include "app/library/media/LibraryCells.h"
#include "app/library/media/SourceLibraryModel.h"
#include "app/library/media/SourceLibraryView.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/PixelFont.h"
#include "app/shell/widgets/WarnAlert.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/FileManagerReveal.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>

namespace {

// Compared with a row's type in menuAction: a match gives the added copy the project's current
// time as its start.
constexpr int kAudioType = 3;

// Notes a Return that ends the rename, so its release starts no other.
class ReturnWatch : public QObject {
public:
    // Keeps a reference to the flag, not a copy, so the flag must outlive the watcher. Here the
    // flag is a field of the view and the watcher is a child of the name editor.
    ReturnWatch(QObject *parent, bool &flag) : QObject(parent), m_flag(flag) {}

protected:
    // The flag is set on the key press, before the editor itself sees the key, so it is already
    // true when the editor's editingFinished runs endRename. Returning false lets the editor
    // handle the key as usual; returning true would swallow the Return and the rename would not
    // end.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) m_flag = true;
        }
        return false;
    }

private:
    bool &m_flag;
};

} // namespace

// An out-of-range row or a header gives an empty list, which openMenu takes as "no menu". A row
// whose file is missing can only be removed, as the other actions need the file.
QList<int> SourceLibraryView::menuItems(int row) const
{
    if (row < 0 || row >= m_model->rowCount() || m_model->rowAt(row).isHeader()) return {};
    if (m_model->index(row).data(SourceLibraryModel::MissingRole).toBool()) return {Remove};
    return {AddToTimeline, Refresh, ShowInFolder, Remove};
}

QMenu *SourceLibraryView::openMenu(int row, const QPoint &globalPos)
{
    const QList<int> items = menuItems(row);
    if (items.isEmpty()) return nullptr;
    // Closing the earlier menu runs its aboutToHide handler, which sets m_menuRow to -1. This has
    // to come before the new row is stored below, or the new row would be wiped.
    if (m_menu) m_menu->close();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("libraryRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // An item's value is the index of its title here, so the titles must keep the order of those
    // values. QT_TR_NOOP only marks the texts for translation; tr() below looks them up when the
    // menu is made.
    static const char *const titles[] = {QT_TR_NOOP("Add to Timeline"), QT_TR_NOOP("Refresh"), QT_TR_NOOP("Show in Folder"),
                                         QT_TR_NOOP("Remove")};
    for (int item : items) {
        QAction *action = menu->addAction(tr(titles[item]));
        action->setData(item);
    }
    // The menu remembers the file, not the row number, and looks the row up again when an action
    // is chosen. If the file has left the list by then, nothing happens.
    const QString path = m_model->rowAt(row).filePath;
    connect(menu, &QMenu::triggered, this, [this, path](QAction *action) {
        // The list may have been rebuilt while the menu was open.
        for (int i = 0; i < m_model->rowCount(); ++i)
            if (!m_model->rowAt(i).isHeader() && m_model->rowAt(i).filePath == path) {
                menuAction(i, action->data().toInt());
                return;
            }
    });
    connect(menu, &QMenu::aboutToHide, this, [this] {
        // m_menuRow is already -1 when updateRow runs, so the row is updated as one without an
        // open menu.
        updateRow(std::exchange(m_menuRow, -1));
    });
    m_menu = menu;
    m_menuRow = row;
    updateRow(row);
    // popup() returns at once; the choice arrives later through the signals connected above.
    menu->popup(globalPos);
    return menu;
}

void SourceLibraryView::menuAction(int row, int item)
{
    if (row < 0 || row >= m_model->rowCount() || m_model->rowAt(row).isHeader()) return;
    // A copy, so the path and type stay usable while the action changes the model.
    const library::LibraryRow entry = m_model->rowAt(row);
    const auto current = project();
    switch (item) {
    case AddToTimeline: {
        const auto source = sourceForFile(entry.filePath);
        if (!current || !source) return;
        // The timeline gets a copy of its own, and the source found for the library row is left as
        // it is. An audio copy starts at the project's current time; the others keep the start
        // time that copy() gave them.
        const auto added = source->copy();
        if (entry.type == kAudioType) added->setStartTime(current->currentTime());
        current->addSource(added);
        // Posted after addSource, so listeners find the new source already in the project.
        VideoDataManager::postSourcesVariation(VideoDataManager::kVariationAdd, {QVariant::fromValue(added)});
        return;
    }
    case Refresh:
        // The model row is refreshed even when no source is found for the file.
        if (const auto source = sourceForFile(entry.filePath)) source->reload();
        m_model->refreshFile(entry.filePath);
        return;
    case ShowInFolder:
        platform::revealInFileManager(entry.filePath);
        return;
    case Remove:
        removeSource(row);
        return;
    default:
        return;
    }
}

void SourceLibraryView::removeSource(int row)
{
    const auto current = project();
    if (!current || row < 0 || row >= m_model->rowCount() || m_model->rowAt(row).isHeader()) return;
    const QString path = m_model->rowAt(row).filePath;
    // The answer applies to the sources using the file now.
    std::vector<std::shared_ptr<OVSource>> sources;
    // Matches by file path, so one file placed several times yields several sources, and all of
    // them go with the library entry.
    for (const auto &source : current->allSources())
        if (source->filePath() == path) sources.push_back(source);
    QString text = tr("Are you sure you want to delete this media? This media has been used %zi time in this project.");
    // The count is put in by hand, as tr() does not fill "%zi": with three sources on the file the
    // text reads "used 3 time".
    text.replace(QStringLiteral("%zi"), QString::number(sources.size()));
    // The answer may come after the view or the project is gone, so neither is kept alive by the
    // alert. The sources are held by shared pointers and stay valid until then.
    const QPointer<SourceLibraryView> self(this);
    const std::weak_ptr<VideoDataManager> weakProject = current;
    WarnAlert::alertWithMessageText(QString(), tr("Yes"), tr("Cancel"), QString(), text, window(),
                                    [self, weakProject, path, sources](int response) {
                                        const auto held = weakProject.lock();
                                        if (response != WarnAlert::kFirstButtonReturn || !held) return;
                                        held->removeLibraryEntry(held->libraryEntryIndex(path));
                                        QVariantList removed;
                                        for (const auto &source : sources) {
                                            held->removeSource(source);
                                            removed.append(QVariant::fromValue(source));
                                        }
                                        // One notification carries the whole list, sent after the
                                        // last source has left the project.
                                        VideoDataManager::postSourcesVariation(VideoDataManager::kVariationDelete, removed);
                                        // Only the redisplay needs the view; the project is
                                        // changed even if the view has gone meanwhile.
                                        if (self) self->reloadData();
                                    });
}

void SourceLibraryView::enterInputTagName(int row)
{
    if (row < 0 || row >= m_model->rowCount() || m_model->rowAt(row).isHeader()) return;
    // Only one editor exists at a time, so an open rename is finished and its text stored before
    // another begins.
    if (m_editingRow >= 0) endRename();
    m_editingRow = row;
    // endRename finds the source by this path, as row numbers can shift while the editor is open.
    m_editingPath = m_model->rowAt(row).filePath;
    m_returnEndedRename = false;
    // A child of the viewport, so the geometry set below is in the viewport's coordinates.
    m_nameEditor = new InputField(m_tableView->viewport());
    m_nameEditor->setObjectName(QStringLiteral("nameLabel"));
    m_nameEditor->setAccessibleName(tr("Media Name"));
    m_nameEditor->setFont(shell::pixelFont(12));
    m_nameEditor->setText(m_model->index(row).data(Qt::DisplayRole).toString());
    m_nameEditor->setGeometry(LibrarySourceCell::nameRect(rowRect(row)));
    QPalette palette = m_nameEditor->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    m_nameEditor->setPalette(palette);
    m_nameEditor->installEventFilter(new ReturnWatch(m_nameEditor, m_returnEndedRename));
    // editingFinished comes on Return and also when the editor loses focus, so clicking elsewhere
    // stores the name too.
    connect(m_nameEditor, &QLineEdit::editingFinished, this, &SourceLibraryView::endRename);
    m_nameEditor->show();
    m_nameEditor->setFocus(Qt::OtherFocusReason);
    m_nameEditor->selectAll();
    updateRow(row);
}

void SourceLibraryView::endRename()
{
    if (m_editingRow < 0 || !m_nameEditor) return;
    // The field is cleared before the editor is hidden. Hiding takes the focus away and can emit
    // editingFinished again; that nested call then stops at the check above instead of storing the
    // name twice.
    InputField *editor = std::exchange(m_nameEditor, nullptr);
    const QString text = editor->text();
    const QString path = m_editingPath;
    m_editingRow = -1;
    m_editingPath.clear();
    editor->hide();
    // This method runs inside a signal of the editor itself, so deleting it at once would destroy
    // an object still in use.
    editor->deleteLater();
    const auto current = project();
    const auto source = sourceForFile(path);
    if (!current || !source) return;
    // Must come before setTagName, while the source still carries the old name that an undo brings
    // back.
    if (text != source->tagName()) OVUndoManager::defaultManager().backupSoureTagName(source);
    // An empty text leaves the old name in place.
    if (!text.isEmpty()) {
        source->setTagName(text);
        const qsizetype index = current->libraryEntryIndex(path);
        if (index >= 0) {
            // toMap() gives a copy, so the changed entry has to be written back with
            // replaceLibraryEntry. Source and library entry then hold the same name.
            QVariantMap entry = current->sourceLibraryAry().at(index).toMap();
            entry.insert(QStringLiteral("tagName"), text);
            current->replaceLibraryEntry(index, entry);
        }
    }
    reloadData();
}

void SourceLibraryView::undoNotice(const QVariant &record)
{
    const QVariantMap notice = record.toMap();
    if (notice.value(QStringLiteral("action")).toString() != QLatin1String("tagName")) return;
    // A record with no source of this type gives a null pointer and is ignored.
    const auto source = notice.value(QStringLiteral("data")).value<std::shared_ptr<OVSource>>();
    if (!source) return;
    const auto current = project();
    // Only this view's own records: the entry takes the name back, so the
    // next rebuild keeps what the undo gave.
    for (auto it = m_sourceInfo.cbegin(); it != m_sourceInfo.cend(); ++it) {
        // Compares the pointers, not the names or paths: an undo for a timeline copy of the same
        // file does not match.
        if (it.value() != source) continue;
        const qsizetype index = current ? current->libraryEntryIndex(it.key()) : -1;
        if (index >= 0) {
            QVariantMap entry = current->sourceLibraryAry().at(index).toMap();
            // An empty name means the source had none before the rename, so the key is taken out
            // rather than stored empty.
            if (source->tagName().isEmpty())
                entry.remove(QStringLiteral("tagName"));
            else
                entry.insert(QStringLiteral("tagName"), source->tagName());
            current->replaceLibraryEntry(index, entry);
        }
        reloadData();
        return;
    }
}
