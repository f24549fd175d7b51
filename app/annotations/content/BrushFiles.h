#pragma once
// The brush file of each brush type of the editor:
// "BrushConfig/<folder>/brush_parameters.obr" in the resources.

#include <QtCore/QString>

#include <optional>

namespace annotations {

// Types 0 to 4 (brush02, pen, brush01, brush03, eraser); none for any other.
std::optional<QString> brushFilePath(qint32 brushType);

} // namespace annotations
