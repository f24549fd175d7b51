#pragma once
// One picture of a clip's thumbnail strip: a spinner turns until the
// picture arrives (a null picture keeps it turning), or until
// stopLoading. `location` is the time the picture shows (-1 until set),
// `index` its place in the strip.

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class BusySpinner;

class ThumbnailImageView : public QWidget {
public:
    explicit ThumbnailImageView(QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    void stopLoading();
    double location() const { return m_location; }
    void setLocation(double location) { m_location = location; }
    qint64 index() const { return m_index; }
    void setIndex(qint64 index) { m_index = index; }
    BusySpinner *indicator() const { return m_indicator; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
    double m_location = -1;
    qint64 m_index = 0;
    BusySpinner *m_indicator;
};
