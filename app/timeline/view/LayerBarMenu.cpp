/*
 * Builds the rows of a layer bar's menu and translates menu ids forwarded from an annotation item
 * into the bar's own. The rows depend only on the three flags passed in, and their order in the
 * vector is the order they are listed in. Both functions yield LayerMenuEntry values, so a choice
 * from either menu can be handled in the same way.
 */
#include "app/timeline/view/LayerBarMenu.h"

#include "app/annotations/item/AnnotationItemMenu.h"

namespace timeline {

std::vector<LayerMenuRow> layerMenuRows(bool isText, bool isAudio, bool showsKeyFrames)
{
    std::vector<LayerMenuRow> rows;
    if (isText) rows.push_back({LayerMenuEntry::Edit, QStringLiteral("Edit")});
    // A sound shares the entry ids of the other layers and differs only in the title, so whoever
    // handles the id must look at the layer's kind. A text layer with hidden keyframes gets Edit,
    // Show Keyframe Animation, Duration, Rename, Delete; a sound gets the last four, with its own
    // keyframe title.
    if (isAudio)
        rows.push_back(showsKeyFrames ? LayerMenuRow{LayerMenuEntry::HideKeyFrames, QStringLiteral("Hide Audio Keyframes")}
                                      : LayerMenuRow{LayerMenuEntry::ShowKeyFrames, QStringLiteral("Show Audio Keyframes")});
    else
        rows.push_back(showsKeyFrames
                           ? LayerMenuRow{LayerMenuEntry::HideKeyFrames, QStringLiteral("Hide Keyframe Animation")}
                           : LayerMenuRow{LayerMenuEntry::ShowKeyFrames, QStringLiteral("Show Keyframe Animation")});
    rows.push_back({LayerMenuEntry::Duration, QStringLiteral("Duration")});
    rows.push_back({LayerMenuEntry::Rename, QStringLiteral("Rename")});
    rows.push_back({LayerMenuEntry::Delete, QStringLiteral("Delete")});
    return rows;
}

std::optional<LayerMenuEntry> layerEntryOfForwarded(int annotationMenuId)
{
    using annotations::AnnotationMenuEntry;
    // The ids are matched by name, so the two enums may be numbered differently. A number that
    // fits no case falls to the default.
    switch (AnnotationMenuEntry(annotationMenuId)) {
    case AnnotationMenuEntry::ShowKeyFrames:
        return LayerMenuEntry::ShowKeyFrames;
    case AnnotationMenuEntry::HideKeyFrames:
        return LayerMenuEntry::HideKeyFrames;
    case AnnotationMenuEntry::Duration:
        return LayerMenuEntry::Duration;
    default:
        return std::nullopt;
    }
}

} // namespace timeline
