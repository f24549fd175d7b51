#pragma once
// The reference project the preview is measured and checked on, written at
// run time into a folder: on track 0 clip A (0-6 s, ffmpeg's testsrc2) and
// clip B (6-11 s, ffmpeg's testsrc) at the chosen video size and 30 fps,
// joined by a 1 s cross-fade, B with look 16; on track 1 over the whole
// 11 s a 640 x 360 RGBA PNG (smooth colour and alpha ramps) whose box, a
// quarter of the canvas, moves between two position keys while its
// opacity falls between two opacity keys. The benchmark plays it at
// 1920 x 1080, the pane's frame test at 320 x 180.
//
// Key values are given for a 320 x 180 video and grow with the video's
// width; all positions are y up in project pixels.

#include <QtCore/QPointF>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtCore/QString>

struct ReferenceProject {
    static constexpr double kFrameRate = 30;
    static constexpr double kDurationA = 6;
    static constexpr double kDurationB = 5;
    static constexpr double kFade = 1;
    static constexpr int kLookOnB = 16;
    static constexpr QSize kPictureSize{640, 360};
    // The two keys of the picture (times from the picture's start).
    static constexpr double kFirstKeyTime = 0;
    static constexpr double kLastKeyTime = 10;
    static constexpr QPointF kFirstPosition{16, 20};
    static constexpr QPointF kLastPosition{156, 80};
    static constexpr double kFirstOpacity = 1.0;
    static constexpr double kLastOpacity = 0.5;

    // Writes the clips, the picture and the project file under `folder`.
    // False when ffmpeg or a file write fails.
    bool make(const QString &folder, QSize videoSize, double scale);
    // The 1920 x 1080 reference at scale 0.5, written once per process into
    // a temporary folder that the play benchmarks share; its projectFolder
    // is empty when it could not be made.
    static const ReferenceProject &fullHd();

    // The picture box's size and a key position at this video size.
    QSizeF pictureBoxSize() const;
    QPointF scaledPosition(QPointF at320) const;

    QSize size;
    QString projectFolder;
    QString clipA;
    QString clipB;
    QString picture;
};
