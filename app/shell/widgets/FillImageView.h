#pragma once
// A view that stretches one picture over its whole bounds, on every repaint
// (also when only part of it is repainted). Setting the same picture again
// does not repaint.

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class FillImageView : public QWidget {
public:
    explicit FillImageView(QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
