#pragma once
// A two-image toggle button: shows `selectedImage` while selected and
// `normalImage` otherwise. A click only reports (clicked); the owner sets
// the state and finds its buttons by their tags. Takes no keyboard focus,
// so Space stays a shortcut.
// New images show at the next setIsSelected.

#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>

class StatusButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit StatusButton(QWidget *parent = nullptr);

    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);
    QImage normalImage() const { return m_normalImage; }
    void setNormalImage(const QImage &image) { m_normalImage = image; }
    QImage selectedImage() const { return m_selectedImage; }
    void setSelectedImage(const QImage &image) { m_selectedImage = image; }
    // The picture on show.
    QImage shownImage() const { return m_shown; }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isSelected = false;
    QImage m_normalImage;
    QImage m_selectedImage;
    QImage m_shown;
    qint64 m_tag = 0;
};
