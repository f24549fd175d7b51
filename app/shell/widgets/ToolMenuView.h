#pragma once
// The popup list menu. Built when its data source is set (rows never change
// after that), shown over a window on a clear full-window backdrop whose
// left click closes it; kept by its creator and shown again with its rows'
// selection intact. Between showings, and when the window goes while it
// shows, the menu is a hidden widget of the parent it was created with
// (none: the creator owns it). Main thread.

#include "app/shell/widgets/CustomButton.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <vector>

class QScrollArea;
class ToolMenuCell;
class ToolMenuViewDataSource;
class ToolMenuViewDelegate;

class ToolMenuView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMargin = 5;
    static constexpr int kMaxHeight = 500;

    explicit ToolMenuView(const QRect &frame, QWidget *parent = nullptr);
    ~ToolMenuView() override;
    // A new menu of the frame (0, 0, width, 200), parentless.
    static ToolMenuView *createMenuWithWidth(double width, const QString &identifier);

    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    ToolMenuViewDataSource *datasource() const { return m_datasource; }
    // Stores the data source and builds the rows at once.
    void setDatasource(ToolMenuViewDataSource *datasource);
    ToolMenuViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ToolMenuViewDelegate *delegate) { m_delegate = delegate; }
    bool isOnlyATime() const { return m_isOnlyATime; }
    void setIsOnlyATime(bool once) { m_isOnlyATime = once; }

    void configureCell();
    // Shows the menu over `relativeView`'s window; `point` is in the relative
    // view's coordinates. Direction 0 above the point, 1 under the relative
    // view, 2 right of the point, 3 under the point, any other: the menu's
    // own position. Where there is no room, a menu above goes below and one
    // below goes above; in these directions the menu stays inside the window.
    void showFromPoint(const QPoint &point, int direction, QWidget *relativeView);
    void close();
    bool isShowing() const { return !m_button.isNull(); }
    void selectCellIndex(qint64 index, bool isSelected, ToolMenuCell *cell);

    // Rows in row order (index 0 first), the backdrop of the current showing,
    // the scrolling area: for owners and tests.
    const std::vector<ToolMenuCell *> &cells() const { return m_cells; }
    CustomButton *button() const { return m_button; }
    QScrollArea *scrollView() const { return m_scrollView; }
    int contentHeight() const { return m_contentHeight; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class MenuBackdrop;
    void closeMenu(CustomButton *sender);
    // Leaves the backdrop for the parent the menu was created with, hidden.
    void returnHome();
    void hoverAt(const QPoint &globalPosition);

    QString m_identifier;
    ToolMenuViewDataSource *m_datasource = nullptr;
    ToolMenuViewDelegate *m_delegate = nullptr;
    bool m_isOnlyATime = false;
    QPointer<CustomButton> m_button;
    QPointer<QWidget> m_homeParent;
    QPointer<QWidget> m_window;
    QScrollArea *m_scrollView;
    QWidget *m_documentView;
    std::vector<ToolMenuCell *> m_cells;
    int m_contentHeight = 0;
};
