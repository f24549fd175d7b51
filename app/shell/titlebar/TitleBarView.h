#pragma once
// The strip at the top of the main window: the open project's name, the
// four side-panel toggles (project list and My Media on the left, toolbox
// and properties on the right, each pair showing one panel at a time),
// import, the cloud and member window, undo, redo and export.
//
// It follows the project store: the name of the current project, editing
// buttons disabled while that project is busy ("processProjects"; the
// project-list button stays on so another project can be chosen), and a
// mask that swallows the mouse while the project plays
// ("ProjectPlayStates"). "OpenPropertyPanel" toggles the properties as a
// click would. Making the title bar makes the project store when nothing
// has yet. Main thread only.

#include <QtWidgets/QWidget>

class MaskView;
class QAbstractButton;
class QLabel;
class StatusButton;
class TitleBarViewDelegate;

class TitleBarView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 40;

    static const QString kOpenPropertyPanelNotification; // "OpenPropertyPanel"
    static const QString kProjectPlayStatesNotification; // "ProjectPlayStates", a boolean
    // The object name of the project-list button, the one button that stays
    // enabled while the open project is busy.
    static const QString kFileListIdentifier; // "OpenFileList"

    explicit TitleBarView(QWidget *parent = nullptr);
    ~TitleBarView() override;

    // Not owned; null sends nothing.
    TitleBarViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TitleBarViewDelegate *delegate) { m_delegate = delegate; }

    QWidget *contentView() const { return m_contentView; }
    QLabel *nameLabel() const { return m_nameLabel; }
    StatusButton *fileListBtn() const { return m_fileListBtn; }
    StatusButton *libraryBtn() const { return m_libraryBtn; }
    StatusButton *panelBtn() const { return m_panelBtn; }
    StatusButton *propertyBtn() const { return m_propertyBtn; }
    QAbstractButton *importBtn() const { return m_importBtn; }
    QAbstractButton *orvoCloudBtn() const { return m_orvoCloudBtn; }
    QAbstractButton *undoBtn() const { return m_undoBtn; }
    QAbstractButton *redoBtn() const { return m_redoBtn; }
    QAbstractButton *exportBtn() const { return m_exportBtn; }
    MaskView *maskView() const { return m_maskView; }

    // The toggles, as the buttons run them.
    void openFileList();
    void sourceLibraryAction();
    void openPanel();
    void openProperty();
    // The other buttons.
    void importAction();
    void orvoCloudAction();
    void pressUndoAction();
    void pressRedoAction();
    void exportVideoAction();

    // Shows the current project's name again (after a rename elsewhere).
    void modifyProjectName();

    // The picture names the title bar shows, for checks of the resources.
    static QStringList pictureNames();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Pair { LeftPanels, RightPanels };
    void toggle(StatusButton *button, StatusButton *other, Pair pair,
                void (TitleBarViewDelegate::*report)(bool, TitleBarView *));
    void projectPlay(const QVariant &playing);
    void enableEdit();
    void buildContent();

    TitleBarViewDelegate *m_delegate = nullptr;
    QWidget *m_contentView = nullptr;
    QLabel *m_nameLabel = nullptr;
    StatusButton *m_fileListBtn = nullptr;
    StatusButton *m_libraryBtn = nullptr;
    StatusButton *m_panelBtn = nullptr;
    StatusButton *m_propertyBtn = nullptr;
    QAbstractButton *m_importBtn = nullptr;
    QAbstractButton *m_orvoCloudBtn = nullptr;
    QAbstractButton *m_undoBtn = nullptr;
    QAbstractButton *m_redoBtn = nullptr;
    QAbstractButton *m_exportBtn = nullptr;
    MaskView *m_maskView = nullptr;
};
