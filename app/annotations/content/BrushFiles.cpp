/*
 * Maps a brush type to the path of its parameter file.
 */
#include "app/annotations/content/BrushFiles.h"

#include "platform/foundation/StandardFolders.h"

#include <array>

namespace annotations {

std::optional<QString> brushFilePath(qint32 brushType)
{
    // The position in the array is the brush type, so the order matters: type 1 gives
    // "BrushConfig/pen/brush_parameters.obr".
    static const std::array<const char *, 5> folders{"brush02", "pen", "brush01", "brush03", "eraser"};
    if (brushType < 0 || brushType >= qint32(folders.size()))
        return std::nullopt;
    return platform::StandardFolders::resourcePath(
        QStringLiteral("BrushConfig/%1/brush_parameters.obr").arg(QLatin1String(folders[size_t(brushType)])));
}

} // namespace annotations
