#pragma once
// The record carried by "pressShortcuts": one key release or modifier
// change of the main window, posted after the window's own shortcuts ran,
// also while text is being edited. Listeners decide from the record alone.
// Ctrl stands where the shortcuts say Command.

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/Qt>

namespace platform {

struct ShortcutEvent {
    enum Kind { KeyRelease, ModifierChange };

    // The notification that carries the record.
    static inline const QString kNotification = QStringLiteral("pressShortcuts");

    int key = 0;                          // Qt::Key
    int keyCode = -1;                     // the mac-style virtual key code where one is known
    Qt::KeyboardModifiers modifiers = {}; // after the event
    Kind kind = KeyRelease;
    QString text;
    bool isTextEditing = false;           // a text field or text view had the focus
};

} // namespace platform

Q_DECLARE_METATYPE(platform::ShortcutEvent)
