#pragma once
// One row of the project list: the project's picture on its background
// colour, its name (edited in place for a rename), its folder's date, its
// play length, and once the member's cloud list is known its cloud state or
// the progress of its transfer with Cancel. A more button opens the row's
// menu (Upload while signed in, Export, Rename, Duplicate, Delete).
//
// Rows are reused by the list: setVideoData binds a row to another project
// (a rename under way then ends unapplied). Delayed steps and job
// completions hold the row by a guard. Main thread.

#include "app/shell/widgets/InputFieldDelegate.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <memory>

class FileTableCell;
class InputField;
class OVQuibletManager;
class OVServer;
class ProjectRowPictures;
class QLabel;
class QPushButton;
class StatusButton;
class VideoDataManager;

// What a row asks of its list.
class FileTableCellDelegate {
public:
    virtual ~FileTableCellDelegate() = default;
    // The row was clicked (to open its project).
    virtual void cellClicked(FileTableCell *cell) = 0;
    // Projects were added or removed (Duplicate, Delete).
    virtual void refreshList() = 0;
    // A message over the list (a refused rename).
    virtual void showToast(const QString &message) = 0;
};

class FileTableCell : public QWidget, public InputFieldDelegate {
    Q_OBJECT

public:
    // The entries of the more menu, matched by id.
    enum MenuItem { Upload, Export, Rename, Duplicate, Delete };

    static constexpr int kPictureWidth = 96;
    static constexpr int kPictureHeight = 60;
    static constexpr int kStateBandHeight = 20;
    static constexpr int kRenameDelayMs = 500;

    // Posted with the project after it was deleted from the row's menu.
    static const QString kDeleteProjectNotification; // "deleteProject"

    FileTableCell(OVQuibletManager &store, OVServer &server, ProjectRowPictures &pictures,
                  QWidget *parent = nullptr);
    ~FileTableCell() override;

    FileTableCellDelegate *delegate() const { return m_delegate; }
    void setDelegate(FileTableCellDelegate *delegate) { m_delegate = delegate; }

    std::shared_ptr<VideoDataManager> videoData() const { return m_project; }
    // Binds the row to `project` and shows it anew.
    void setVideoData(const std::shared_ptr<VideoDataManager> &project);
    bool isHighlight() const { return m_isHighlight; }
    void setIsHighlight(bool highlight);
    bool isEnter() const { return m_isEnter; }
    bool isMenuOpen() const { return m_menu != nullptr; }

    // The picture of the row's project, asked for while the row is in view.
    void loadPicture();
    // Shows the picture the list has for the project (null: none).
    void refreshPicture();
    void refreshCloudStatus();

    // The more button's menu, and a choice in it.
    void editProject();
    void editMenuAction(int item);
    // Cancels the project's running transfer, whoever started it.
    void cancelSync();

    InputField *fileNameLabel() const { return m_fileNameLabel; }
    QLabel *dateLabel() const { return m_dateLabel; }
    QLabel *durationLabel() const { return m_durationLabel; }
    StatusButton *editBtn() const { return m_editBtn; }
    // The state band's views exist once the cloud list was known; null
    // before.
    QWidget *cloudStatusView() const { return m_cloudStatusView; }
    QLabel *cloudStatusIcon() const { return m_cloudStatusIcon; }
    QLabel *cloudStatusLabel() const { return m_cloudStatusLabel; }
    QWidget *syncStatusView() const { return m_syncStatusView; }
    QLabel *syncStatusLabel() const { return m_syncStatusLabel; }
    QPushButton *cancelBtn() const { return m_cancelBtn; }
    QMenu *menu() const { return m_menu; }
    QImage shownPicture() const { return m_picture; }
    QRect pictureRect() const;

    // InputFieldDelegate: the end of a rename.
    void textDidEndEditing(InputField *field) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void buildViews();
    void ensureStateBand();
    void layoutStateBand();
    void showName();
    void showDuration();
    void menuDidClose();
    void uploadProject();
    void startRename();
    void endRename(bool apply);
    void setNameFieldEditing(bool editing);

    OVQuibletManager &m_store;
    OVServer &m_server;
    ProjectRowPictures &m_pictures;
    FileTableCellDelegate *m_delegate = nullptr;
    std::shared_ptr<VideoDataManager> m_project;
    QMetaObject::Connection m_durationConnection;
    QMetaObject::Connection m_colourConnection;
    bool m_isHighlight = false;
    bool m_isEnter = false;
    bool m_renaming = false;
    QImage m_picture;
    QPointer<QMenu> m_menu;

    InputField *m_fileNameLabel = nullptr;
    QLabel *m_dateLabel = nullptr;
    QLabel *m_durationLabel = nullptr;
    StatusButton *m_editBtn = nullptr;
    QWidget *m_cloudStatusView = nullptr;
    QLabel *m_cloudStatusIcon = nullptr;
    QLabel *m_cloudStatusLabel = nullptr;
    QWidget *m_syncStatusView = nullptr;
    QLabel *m_syncStatusLabel = nullptr;
    QPushButton *m_cancelBtn = nullptr;
};
