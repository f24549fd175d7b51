#pragma once
// What a popup menu shows: the number of rows and each row's description.
// Asked once, when the data source is set.

#include "app/shell/widgets/MenuCellConfig.h"

#include <QtCore/QtGlobal>

class ToolMenuView;

class ToolMenuViewDataSource {
public:
    virtual ~ToolMenuViewDataSource() = default;
    virtual qint64 numberOfLinesInMenuView(ToolMenuView *menu) = 0;
    virtual MenuCellConfig configureOfCellIndex(qint64 index, ToolMenuView *menu) = 0;
};
