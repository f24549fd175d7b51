#pragma once
// The verification prompt bar over the cloud project list: 660 × 50,
// white with a black border and rounded corners, a text with an optional
// red run and an arrow; a click reports to its owner. Main thread.

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

class VerifiedPromptView : public QWidget {
public:
    static constexpr QSize kSize{660, 50};
    static constexpr int kBottomMargin = 10;

    explicit VerifiedPromptView(QWidget *parent = nullptr);

    // The text in `colour`, the first occurrence of `red` (when not empty)
    // in red.
    void setText(const QString &text, const QColor &colour, const QString &red = QString());
    QLabel *promptLabel() const { return m_label; }
    QWidget *arrowRightView() const { return m_arrow; }
    void setClickBlock(std::function<void()> block) { m_click = std::move(block); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *m_label;
    QWidget *m_arrow;
    std::function<void()> m_click;
};
