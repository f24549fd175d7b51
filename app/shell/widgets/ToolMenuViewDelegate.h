#pragma once
// Hears what happens in a popup menu; every callback is optional.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

class ToolMenuView;

class ToolMenuViewDelegate {
public:
    virtual ~ToolMenuViewDelegate() = default;
    virtual void selectIndex(qint64 index, bool isSelected, ToolMenuView *menu);
    // `title` is the row's raw (untranslated) title.
    virtual void selectTitle(const QString &title, bool isSelected, ToolMenuView *menu);
    // Before every removal: a click outside, a one-shot choice, `close`.
    virtual void menuViewWillRemove(ToolMenuView *menu);
};
