#pragma once
// One entry of a track clip's context menu, the same in the preview's clip
// overlay and in the clip row: the tag is the entry's position, the id names
// it for listeners (titles are translated and never compared), the title is
// the English text that is translated for display. The record is what
// "willRightSeletedViewerNotification" carries as "menuItem". Plain data.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

class OVSource;

struct ClipMenuItem {
    // The preview's clip overlay forwards a chosen entry to the clip rows:
    // {"source": the clip, "menuItem": the entry's record}.
    static const QString kForwardNotification; // "willRightSeletedViewerNotification"
    static const QString kSourceKey;           // "source"
    static const QString kMenuItemKey;         // "menuItem"

    int tag = 0;
    QString id;
    QString title;
    bool enabled = true;

    bool operator==(const ClipMenuItem &other) const = default;

    // {"tag", "id", "title"}.
    QVariantMap record() const;

    // The entries for the clip, tags counting from 0: "Add Transition at
    // Start", "Add Transition at End" (enabled as given), "Filter", "Hide" or
    // "Show Keyframe Animation", "Speed" (video clips only), "Replace",
    // "Delete".
    static QList<ClipMenuItem> entries(const OVSource &clip, bool headAllowed, bool tailAllowed);
};
