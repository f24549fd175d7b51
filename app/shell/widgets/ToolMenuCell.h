#pragma once
// One popup-menu row: left icon, title, right text, right icon and an
// optional separator line, drawn from its MenuCellConfig. A left click
// inside the row chooses it. Owned by its menu; main thread.

#include "app/shell/widgets/MenuCellConfig.h"

#include <QtWidgets/QWidget>

class QLabel;
class ToolMenuView;

class ToolMenuCell : public QWidget {
public:
    static constexpr int kRowHeight = 23;
    static constexpr int kUnderlinedRowHeight = 28;
    static constexpr int kTitleLeft = 30;      // title's left edge beside a left icon
    static constexpr int kNoIconShift = -10;   // the title moves left without one

    explicit ToolMenuCell(QWidget *parent = nullptr);

    const MenuCellConfig &config() const { return m_config; }
    void setConfig(const MenuCellConfig &config);
    qint64 index() const { return m_index; }
    void setIndex(qint64 index) { m_index = index; }
    void setDelegate(ToolMenuView *menu) { m_delegate = menu; }
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);
    void changeBackgroundColorIsHighlight(bool highlight);
    // Clears the chosen look (isHighlight) and re-applies the row's state.
    void clearHighlight();
    void clickAction();

    // The parts, for tests and owners that adjust them.
    QLabel *leftIcon() const { return m_leftIcon; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *rightLabel() const { return m_rightLabel; }
    QLabel *rightIcon() const { return m_rightIcon; }
    QWidget *lineView() const { return m_lineView; }
    QColor backgroundColor() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void layoutParts();
    static void setTextColor(QLabel *label, const QColor &color);

    MenuCellConfig m_config;
    qint64 m_index = 0;
    bool m_isSelected = false;
    ToolMenuView *m_delegate = nullptr;
    QColor m_background = Qt::transparent;
    QLabel *m_leftIcon;
    QLabel *m_titleLabel;
    QLabel *m_rightLabel;
    QLabel *m_rightIcon;
    QWidget *m_lineView;
};
