/*
 * Builds the menu for one clip from its state: the keyframe entry follows what the clip shows now,
 * and the speed entry depends on its source type. The list is a snapshot, so it must be built
 * again after the clip changes.
 */
#include "app/preview/ClipMenuItem.h"

#include "app/model/sources/OVSource.h"

const QString ClipMenuItem::kForwardNotification = QStringLiteral("willRightSeletedViewerNotification");
const QString ClipMenuItem::kSourceKey = QStringLiteral("source");
const QString ClipMenuItem::kMenuItemKey = QStringLiteral("menuItem");

namespace {

constexpr qint32 kVideoType = 1;

} // namespace

QVariantMap ClipMenuItem::record() const
{
    return {{QStringLiteral("tag"), tag}, {QStringLiteral("id"), id}, {QStringLiteral("title"), title}};
}

QList<ClipMenuItem> ClipMenuItem::entries(const OVSource &clip, bool headAllowed, bool tailAllowed)
{
    // Both keyframe entries carry tag 3, so only the id tells show from hide.
    QList<ClipMenuItem> list{
        {0, QStringLiteral("addTransitionAtStart"), QStringLiteral("Add Transition at Start"), headAllowed},
        {1, QStringLiteral("addTransitionAtEnd"), QStringLiteral("Add Transition at End"), tailAllowed},
        {2, QStringLiteral("filter"), QStringLiteral("Filter"), true},
        clip.isShowKeyFrames()
            ? ClipMenuItem{3, QStringLiteral("hideKeyFrames"), QStringLiteral("Hide Keyframe Animation"), true}
            : ClipMenuItem{3, QStringLiteral("showKeyFrames"), QStringLiteral("Show Keyframe Animation"), true},
    };
    if (clip.sourceType() == kVideoType)
        list.append({4, QStringLiteral("speed"), QStringLiteral("Speed"), true});
    // The size before appending is the next free tag: 5 here and 6 below for a video, 4 and 5 for
    // other clips.
    list.append({int(list.size()), QStringLiteral("replace"), QStringLiteral("Replace"), true});
    list.append({int(list.size()), QStringLiteral("delete"), QStringLiteral("Delete"), true});
    return list;
}
