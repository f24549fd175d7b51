#pragma once
// The callout of a tour step: a light rounded panel with the step's title,
// description, hint and counter, and a pointer toward the highlighted area
// (left edge on step 0, right edge on step 1, bottom edge on step 2).
//
// Its width is fixed; its height grows with the description (h, the
// description's height word-wrapped at its label's width) as h + 131. It
// places itself in its parent's coordinates: steps 0 and 1 hang from 101
// and 130 points below the top of the window's content, step 2 stands on
// the highlighted area.

#include <QtWidgets/QWidget>

class QLabel;

class GuidePopView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 320;
    // The height of everything but the description.
    static constexpr int kFixedHeight = 131;
    static const QColor kPanelColor; // grey 238

    explicit GuidePopView(QWidget *parent = nullptr);

    int guideType() const { return m_guideType; }
    // Fills the texts of the step and places the callout.
    void setGuideType(int step);
    QRect subViewRect() const { return m_subViewRect; }
    // The highlighted area, in the parent's coordinates.
    void setSubViewRect(const QRect &rect) { m_subViewRect = rect; }

    QWidget *contentView() const { return m_contentView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *desLabel() const { return m_desLabel; }
    QLabel *alertLabel() const { return m_alertLabel; }
    QLabel *numLabel() const { return m_numLabel; }
    // The three corners of the pointer of `step`, in a callout of `size`.
    static QPolygonF pointer(int step, QSize size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutCallout();

    QWidget *m_contentView = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_desLabel = nullptr;
    QLabel *m_alertLabel = nullptr;
    QLabel *m_numLabel = nullptr;
    int m_guideType = -1;
    QRect m_subViewRect;
};
