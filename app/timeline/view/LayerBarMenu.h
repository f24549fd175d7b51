#pragma once
// The rows of a layer bar's context menu, by entry id: "Edit" (text layers
// only, first), one keyframe row by the layer's kind and state ("Show/Hide
// Keyframe Animation", or "Show/Hide Audio Keyframes" for a sound),
// "Duration", "Rename", "Delete". Titles are the untranslated keys (the
// bar shows them translated in the "TimeLineTagView" context); choices are
// told by id. The canvas item's menu forwards its own entries by their ids
// (layerEntryOfForwarded).

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace timeline {

enum class LayerMenuEntry : int { Edit, ShowKeyFrames, HideKeyFrames, Duration, Rename, Delete };

struct LayerMenuRow {
    LayerMenuEntry id;
    QString title;
};

std::vector<LayerMenuRow> layerMenuRows(bool isText, bool isAudio, bool showsKeyFrames);
// The bar's entry for an annotation item's forwarded menu id: show and hide
// keyframes and the duration; none for any other id.
std::optional<LayerMenuEntry> layerEntryOfForwarded(int annotationMenuId);

} // namespace timeline
