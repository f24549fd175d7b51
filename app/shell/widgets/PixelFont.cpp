/*
 * Makes the Helvetica font with its size in pixels, not points.
 */
#include "app/shell/widgets/PixelFont.h"

namespace shell {

QFont pixelFont(int pixels)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace shell
