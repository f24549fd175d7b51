#pragma once
// One item of a HorizontalTableView: holds the item's content view.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class HorizontalTableCell : public QWidget {
public:
    explicit HorizontalTableCell(QWidget *parent = nullptr);

    QWidget *view() const { return m_view; }
    // Replaces the content view (the previous one is deleted) and keeps the
    // new one at its own size in the cell's top-left corner.
    void setView(QWidget *view);
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }

private:
    QPointer<QWidget> m_view;
    QString m_identifier; // the kind of the content view
};
