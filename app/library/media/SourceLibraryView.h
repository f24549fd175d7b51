#pragma once
// My Media: the open project's media library list under a four-way filter
// (All, Video, Image, Music), one list of header and media rows drawn by a
// delegate, or a placeholder when the library is empty. Nothing reads media
// on the main thread: kinds come from extensions, lengths and pictures from
// the probes on the pool, and a file's source record (kept for the view's
// life) is made only when a rename, a menu action, a drag or Refresh needs
// it. A row's menu adds the file to the timeline again, refreshes it, shows
// it in the file manager or removes it with every source using it (after
// asking, not undoable); a click in the name (or Return while the pointer
// is over the row) renames it; Backspace or Delete asks to remove it; rows
// drag out as source drag records. Rebuilds on "VideoSourcesVariation",
// "ReplaceSourceNotification", when the workspace shows it and on an undo
// of a rename. Main thread.

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <memory>

class InputField;
class LibraryRowDelegate;
class OVQuibletManager;
class OVSource;
class PanelBGView;
class QListView;
class QVBoxLayout;
class SegmentControlView;
class SourceLibraryModel;
class SourceLibraryNoView;
class VideoDataManager;

class SourceLibraryView : public QWidget {
    Q_OBJECT

public:
    // The row menu's entries, matched by id.
    enum MenuItem { AddToTimeline, Refresh, ShowInFolder, Remove };
    static const QString kReplaceSourceNotification; // "ReplaceSourceNotification"

    // The program's store unless given.
    explicit SourceLibraryView(QWidget *parent = nullptr, OVQuibletManager *store = nullptr);
    ~SourceLibraryView() override;

    void reloadData();
    int showType() const { return m_showType; }
    void setShowType(int showType);

    // The cached source record of a library file, made on first need.
    std::shared_ptr<OVSource> sourceForFile(const QString &path);
    const QHash<QString, std::shared_ptr<OVSource>> &sourceInfo() const { return m_sourceInfo; }

    // The row under the pointer (framed), or -1.
    int hoveredRow() const { return m_hoveredRow; }
    void setHoveredRow(int row);
    // The entries the row's menu offers, by id.
    QList<int> menuItems(int row) const;
    // Opens the row's menu at a global point; the open menu, if any.
    QMenu *openMenu(int row, const QPoint &globalPos);
    QMenu *menu() const { return m_menu; }
    int menuRow() const { return m_menuRow; }
    void menuAction(int row, int item);
    // Asks, then removes the row's file and every source using it.
    void removeSource(int row);
    // Starts renaming the row: its name becomes an editable field.
    void enterInputTagName(int row);
    InputField *nameEditor() const { return m_nameEditor; }
    int editingRow() const { return m_editingRow; }

    SourceLibraryModel *model() const { return m_model; }
    QListView *tableView() const { return m_tableView; }
    SegmentControlView *segmentCtrl() const { return m_segmentCtrl; }
    PanelBGView *bgView() const { return m_bgView; }
    // Made when first needed.
    SourceLibraryNoView *sourceLibraryNoView() const { return m_noView; }
    bool frameCleared() const { return m_frameCleared; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::shared_ptr<VideoDataManager> project() const;
    void buildViews();
    void showPlaceholder(bool show);
    void endRename();
    void undoNotice(const QVariant &record);
    QRect rowRect(int row) const;
    void updateRow(int row);

    OVQuibletManager &m_store;
    int m_showType = 0;
    QHash<QString, std::shared_ptr<OVSource>> m_sourceInfo;
    PanelBGView *m_bgView = nullptr;
    SegmentControlView *m_segmentCtrl = nullptr;
    QListView *m_tableView = nullptr;
    SourceLibraryModel *m_model = nullptr;
    LibraryRowDelegate *m_delegate = nullptr;
    SourceLibraryNoView *m_noView = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QPointer<QMenu> m_menu;
    int m_menuRow = -1;
    int m_hoveredRow = -1;
    bool m_frameCleared = false;
    InputField *m_nameEditor = nullptr;
    int m_editingRow = -1;
    QString m_editingPath;
    bool m_returnEndedRename = false;
};
