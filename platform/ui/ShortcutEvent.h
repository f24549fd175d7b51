#pragma once
// The record "pressShortcuts" carries: one key release or modifier change
// of the main window, as the workspace's application-wide event filter saw
// it (also while text is being edited). Listeners decide from the record
// alone. Plain data; main thread.

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/Qt>

struct ShortcutEvent {
    // The Qt key (Qt::Key_unknown for a pure modifier change).
    int key = Qt::Key_unknown;
    // The mac-style key code where a listener compares one, else -1.
    int keyCode = -1;
    // The modifiers after the event (Command is Ctrl, Option is Alt).
    Qt::KeyboardModifiers modifiers;
    // A key release (true) or a change of the modifiers (false).
    bool isKeyRelease = true;
    QString text;
    // Whether a text field or text view had the focus.
    bool isTextEditing = false;
};

Q_DECLARE_METATYPE(ShortcutEvent)
