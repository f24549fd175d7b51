#pragma once
// The "Create Project" window: name, size preset (or width and height),
// frame rate and background colour (the shared colour panel without alpha,
// scenario 4). Create checks the input (a taken name: "Project name is
// taken, please rename the media." and the name field focused; other
// refusals name their reason), then makes the project in the store, fills
// in its size, colour, scale (fitting the preview area) and frame rate,
// closes, and makes it the open project 0.6 s later. Closing tells the
// completion whether a project was made. Main thread.

#include "app/shell/widgets/InputFieldDelegate.h"
#include "app/shell/widgets/ToolMenuViewDataSource.h"
#include "app/shell/widgets/ToolMenuViewDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

#include <functional>

class InputField;
class OVQuibletManager;
class QLabel;
class QLineEdit;
class QPushButton;
class ToolMenuView;

class NewProjectWindow : public QWidget, public ToolMenuViewDataSource, public ToolMenuViewDelegate, public InputFieldDelegate {
    Q_OBJECT

public:
    static constexpr int kOpenDelayMs = 600;
    static constexpr int kColorScenario = 4;
    static const QString kSizeMenu; // "projectSize"

    struct Preset {
        const char *title;
        int width;
        int height;
        bool setsRate; // writes "24"
    };
    static const Preset kPresets[4];

    // The store is the program's unless given.
    explicit NewProjectWindow(QWidget *parent = nullptr, OVQuibletManager *store = nullptr);
    ~NewProjectWindow() override;

    void setPlayViewframe(const QRect &frame) { m_playViewframe = frame; }
    QRect playViewframe() const { return m_playViewframe; }
    void setCompleteHandler(std::function<void(bool created)> handler) { m_completeHandler = std::move(handler); }
    bool isCreateSuccess() const { return m_isCreateSuccess; }
    int videoCreatSizeType() const { return m_videoCreatSizeType; }
    static QStringList projectSize();

    void chooseSize();
    void selectBgColor();
    void createProject();
    // Applies a preset (the size menu's choice).
    void applyPreset(int index);

    InputField *fileNameField() const { return m_fileNameField; }
    QLineEdit *projectSizeField() const { return m_projectSizeField; }
    QLineEdit *widthField() const { return m_widthField; }
    QLineEdit *heightField() const { return m_heightField; }
    InputField *frameField() const { return m_frameField; }
    QLineEdit *bgColorField() const { return m_bgColorField; }
    QPushButton *colorBtn() const { return m_colorBtn; }
    QPushButton *sizeBtn() const { return m_sizeBtn; }
    QPushButton *createBtn() const { return m_createBtn; }
    QColor backgroundColor() const { return m_colour; }
    QLabel *label(int tag) const;

    // ToolMenuViewDataSource / ToolMenuViewDelegate / InputFieldDelegate
    qint64 numberOfLinesInMenuView(ToolMenuView *menu) override;
    MenuCellConfig configureOfCellIndex(qint64 index, ToolMenuView *menu) override;
    void selectIndex(qint64 index, bool isSelected, ToolMenuView *menu) override;
    void textDidEndEditing(InputField *field) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildViews();
    void setColour(const QColor &colour);
    void refuse(const QString &message, QWidget *focusAfter);

    OVQuibletManager &m_store;
    QRect m_playViewframe;
    std::function<void(bool)> m_completeHandler;
    bool m_isCreateSuccess = false;
    bool m_reported = false;
    int m_videoCreatSizeType = 3;
    QColor m_colour;
    QPointer<ToolMenuView> m_sizeMenu;
    InputField *m_fileNameField = nullptr;
    QLineEdit *m_projectSizeField = nullptr;
    QLineEdit *m_widthField = nullptr;
    QLineEdit *m_heightField = nullptr;
    InputField *m_frameField = nullptr;
    QLineEdit *m_bgColorField = nullptr;
    QPushButton *m_colorBtn = nullptr;
    QPushButton *m_sizeBtn = nullptr;
    QPushButton *m_createBtn = nullptr;
};
