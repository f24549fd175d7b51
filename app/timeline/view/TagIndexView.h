#pragma once
// A numbered row header in the timeline's header column, beside its
// layer's bar: the row number ("%zi", 1 for the lowest row) on the layer
// kind's gradient, "#00FFB4" while selected, "#CCCCCC" for a muted audio
// layer. A release within 15 points of the press toggles the selection
// ("SelectedViewNotification" with the header); a drag reports to the
// header document, which reorders. Main thread only.

#include "app/timeline/view/LayerRowWidget.h"

#include <QtGui/QColor>

#include <memory>

class OVSource;
class QLabel;
class TagIndexViewDelegate;

class TagIndexView : public LayerRowWidget {
    Q_OBJECT

public:
    static constexpr double kClickTravel = 15;

    explicit TagIndexView(QWidget *parent = nullptr);

    int index() const { return m_index; }
    void setIndex(int index);
    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor> &colors);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    std::shared_ptr<OVSource> tagInfo() const { return m_source; }
    void setTagInfo(const std::shared_ptr<OVSource> &source);
    TagIndexViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TagIndexViewDelegate *delegate) { m_delegate = delegate; }
    // Drawn at this opacity while a drag is under way.
    void setAlphaValue(double alpha);
    double alphaValue() const { return m_alpha; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_index = 0;
    QList<QColor> m_colors;
    bool m_selected = false;
    std::shared_ptr<OVSource> m_source;
    QMetaObject::Connection m_muteConnection;
    TagIndexViewDelegate *m_delegate = nullptr;
    QLabel *m_indexLabel;
    double m_alpha = 1;
    bool m_moving = false;
    QPointF m_startPoint;
};
