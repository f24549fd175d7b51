#pragma once
// What a HorizontalTableView shows; implemented by the list's owner.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

class HorizontalTableView;
class QWidget;

class HorizontalTableViewDataSource {
public:
    virtual ~HorizontalTableViewDataSource() = default;
    virtual qint64 numberOfColumnsInTableView(HorizontalTableView *list) = 0;
    // A new content view for the item (owned by the caller from then on);
    // `identifier` names its kind, so a cell showing a view of the same kind
    // keeps that one. Null: the cell keeps what it shows.
    virtual QWidget *viewWithIdentifier(QString *identifier, qint64 index, HorizontalTableView *list) = 0;
    // Fills the cell's content view with the item's data.
    virtual void setDataWithView(QWidget *view, qint64 index, HorizontalTableView *list) = 0;
    virtual double widthOfColumnAtIndex(qint64 index, HorizontalTableView *list) = 0;
};
