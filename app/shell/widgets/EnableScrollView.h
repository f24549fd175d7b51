#pragma once
// A scroll area for layouts that want the standard scroll behaviour under a
// name of their own.

#include <QtWidgets/QScrollArea>

class EnableScrollView : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
};
