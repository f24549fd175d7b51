/*
 * Reads the size at which a video file is shown, and checks it against the stored size and an
 * auto-rotated reference frame. Files without a readable video stream must give a zero size and
 * not an error, so callers can test for that value.
 */
#include "app/render/VideoManager.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

using quiblet::test::MediaSamples;
using quiblet::test::VideoRecipe;

TEST(VideoManager, DisplaySizeFollowsTheDisplayMatrix)
{
    for (int rotate : {0, 90, 180, 270}) {
        VideoRecipe recipe;
        recipe.size = QSize(320, 176);
        recipe.rotateTag = rotate;
        const QString path = MediaSamples::video(recipe);
        const QJsonObject stream = MediaSamples::probedVideoStream(path);
        const QSizeF stored(stream.value(QStringLiteral("width")).toInt(), stream.value(QStringLiteral("height")).toInt());
        // 90 and 270 leave a remainder and swap the sides, so 320x176 is shown as 176x320; 0 and
        // 180 leave none and keep them.
        EXPECT_EQ(VideoManager::getImageSizeFromVideoPath(path), rotate % 180 ? stored.transposed() : stored) << rotate;
    }
    // ffmpeg's auto-rotated frame has the same size.
    VideoRecipe turned;
    turned.rotateTag = 270;
    const QString path = MediaSamples::video(turned);
    EXPECT_EQ(VideoManager::getImageSizeFromVideoPath(path), QSizeF(MediaSamples::referenceFrame(path).size()));
}

TEST(VideoManager, NoVideoGivesZero)
{
    for (const QString &path : {MediaSamples::audio(1.0), MediaSamples::folder() + QStringLiteral("/none.mp4"),
                                MediaSamples::file(QStringLiteral("text.mov"), QByteArray("hello\n").repeated(100)),
                                QString()}) {
        EXPECT_EQ(VideoManager::getImageSizeFromVideoPath(path), QSizeF(0, 0)) << path.toStdString();
    }
}
