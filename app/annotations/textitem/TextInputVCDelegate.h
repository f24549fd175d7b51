#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace annotations {

// Told by the text entry what became of it: the item view that opened it.
class TextInputVCDelegate {
public:
    virtual ~TextInputVCDelegate() = default;
    // The finished text (never empty: an emptied entry gives "Double Click
    // to Edit").
    virtual void inputFinishedWithAttributedString(const QString &text) = 0;
    // Always 0, which deselects the item.
    virtual void textInputChangeItemGestureType(quint64 type) = 0;
    // Ctrl+Return closed the entry: editing ends as by the shortcut.
    virtual void textInputFinishEditing() = 0;
};

} // namespace annotations
