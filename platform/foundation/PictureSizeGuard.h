#pragma once
// Whether a picture file may be decoded, judged from its header alone
// (QImageReader's size and frame count, nothing decoded): a readable
// header, both sides from 1 to 16384 pixels, at most 64 megapixels, and
// for an animation at most 512 MiB of 32-bit frames in all (a GIF counted
// at the size of its logical screen). Dropped files and the frames of
// animated pictures in projects are held to these limits. Any thread.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace platform {

inline constexpr qint64 kMaximumPictureSide = 16384;
inline constexpr qint64 kMaximumPicturePixels = 64LL * 1024 * 1024;
inline constexpr qint64 kMaximumAnimationBytes = 512LL * 1024 * 1024;

bool isPictureSizeAcceptable(const QString &path);
// Whether a picture file may become a source: acceptable by its header and
// its (first) picture decodes whole, so a file cut short is refused before
// anything is added.
bool isPictureUsable(const QString &path);

} // namespace platform
