#pragma once
// A cloud project tile's background, holding the tile's views: while the
// pointer is over it, a 2-pixel frame in (0, 255, 160) and the highlight
// block called with true; false when the pointer leaves. Main thread.

#include <QtWidgets/QWidget>

#include <functional>

class CloudFileItemBGView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBorderWidth = 2;

    explicit CloudFileItemBGView(QWidget *parent = nullptr);

    using HighlightBlock = std::function<void(bool highlighted)>;
    HighlightBlock highlightBlock() const { return m_highlightBlock; }
    void setHighlightBlock(HighlightBlock block) { m_highlightBlock = std::move(block); }
    int borderWidth() const { return m_borderWidth; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    HighlightBlock m_highlightBlock;
    int m_borderWidth = 0;
};
