#pragma once
// The crop dialog's darkening: black at half opacity over the picture but
// for the hole, which it holds as its only child. Main thread.

#include <QtWidgets/QWidget>

#include <functional>

class HoleView;

class CropMaskView : public QWidget {
    Q_OBJECT

public:
    explicit CropMaskView(QWidget *parent = nullptr);

    HoleView *holeView() const { return m_holeView; }
    // The hole in this view's coordinates (origin bottom-left, y up).
    QRectF cropRect() const { return m_cropRect; }
    void setCropRect(const QRectF &rect);
    // Told after every change of the hole the user makes.
    void setCropMaskViewChange(std::function<void(CropMaskView *)> block) { m_change = std::move(block); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    HoleView *m_holeView;
    QRectF m_cropRect;
    std::function<void(CropMaskView *)> m_change;
};
