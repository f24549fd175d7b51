#pragma once
// The dark titled background of the side panels: a title across the top, a
// light grey separator line under it, and a content area (#1F1F1F) over the
// whole view, under the title, that panels fill with their controls.

#include <QtWidgets/QWidget>

class QLabel;

class PanelBGView : public QWidget {
public:
    static constexpr int kTitleHeight = 30;

    explicit PanelBGView(QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    QLabel *titleLabel() const { return m_titleLabel; }
    QWidget *lineView() const { return m_lineView; }
    QWidget *contentView() const { return m_contentView; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_contentView;
    QLabel *m_titleLabel;
    QWidget *m_lineView;
};
