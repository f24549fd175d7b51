#pragma once
// The scrolling grid of the sticker panels: items of one size laid out row
// by row in as many columns as the width holds, on the panel's background.
// Main thread.

#include <QtWidgets/QScrollArea>

#include <vector>

class StampGrid : public QScrollArea {
public:
    StampGrid(int spacing, QWidget *parent = nullptr);

    // The widget the items belong to.
    QWidget *content() const { return m_content; }
    // Lays `items` (children of content()) out in order for the grid's
    // width; items `itemWidth` wide.
    void layOut(const std::vector<QWidget *> &items, int itemWidth);

private:
    int m_spacing;
    QWidget *m_content;
};
