/*
 * Maps a clockwise rotation to an orientation code and turns pictures by such a code; upright()
 * joins the two steps.
 */
#include "platform/media/MediaOrientation.h"

#include <QtGui/QTransform>

namespace platform::media {

int MediaOrientation::codeForRotation(int clockwiseDegrees)
{
    switch (clockwiseDegrees) {
    case 0: return Up;
    case 90: return Right;
    case 180:
    case -180: return Down;
    case -90: return Left;
    default: return Unknown;
    }
}

QImage MediaOrientation::turned(const QImage &image, int code)
{
    if (image.isNull()) return image;
    int degrees = 90; // Qt's angles turn clockwise on screen
    if (code == Up) return image;
    if (code == Down) degrees = 180;
    else if (code == Left) degrees = -90;
    return image.transformed(QTransform().rotate(degrees));
}

QImage MediaOrientation::upright(const QImage &image, int clockwiseDegrees)
{
    const int code = codeForRotation(clockwiseDegrees);
    // Unknown must be caught here, because turned() gives it a quarter turn: a frame at 45 degrees
    // would come out sideways instead of unchanged.
    return code == Unknown ? image : turned(image, code);
}

} // namespace platform::media
