#pragma once
// A scroll area for the horizontal track layouts; it behaves as the standard
// one and exists so those layouts name their own class.

#include <QtWidgets/QScrollArea>

class HTScrollView : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
};
