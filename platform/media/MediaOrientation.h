#pragma once
// Orientation codes of video tracks and turning pictures upright.
//
// The code of a track follows its clockwise display rotation: 0 degrees -> 3,
// 90 -> 1, 180 -> 4, -90 -> 2, any other angle -> 0 (also for no track).

#include <QtGui/QImage>

namespace platform::media {

class MediaOrientation {
public:
    enum Code : int { Unknown = 0, Right = 1, Left = 2, Up = 3, Down = 4 };

    // The code of a clockwise rotation in whole degrees (-180 counts as 180).
    static int codeForRotation(int clockwiseDegrees);

    // Turns `image` by code: 3 unchanged, 4 a half turn, 2 a quarter turn
    // counter-clockwise, 1, 0 and any other value a quarter turn clockwise
    // (so never pass 0 for a track whose orientation is unknown). Quarter
    // turns exchange width and height.
    static QImage turned(const QImage &image, int code);

    // Turns a frame of a track with the given clockwise rotation upright;
    // angles that are not quarter turns leave the frame as it is.
    static QImage upright(const QImage &image, int clockwiseDegrees);
};

} // namespace platform::media
