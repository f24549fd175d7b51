#pragma once
// The base of the widgets of a layer row (bars and headers): it knows
// whether it is handling an event, so a rebuild of the rows that one of
// its own handlers causes defers its deletion while the others go at once.

#include <QtWidgets/QWidget>

class LayerRowWidget : public QWidget {
public:
    using QWidget::QWidget;

    bool isHandlingEvent() const { return m_handlingEvent > 0; }

protected:
    bool event(QEvent *event) override;

private:
    int m_handlingEvent = 0;
};
