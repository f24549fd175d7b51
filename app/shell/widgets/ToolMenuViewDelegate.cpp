/*
 * Empty defaults, so that a listener overrides just the callbacks it needs.
 */
#include "app/shell/widgets/ToolMenuViewDelegate.h"

void ToolMenuViewDelegate::selectIndex(qint64, bool, ToolMenuView *) {}

void ToolMenuViewDelegate::selectTitle(const QString &, bool, ToolMenuView *) {}

void ToolMenuViewDelegate::menuViewWillRemove(ToolMenuView *) {}
