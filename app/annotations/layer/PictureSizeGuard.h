#pragma once
// The picture size limits of dropped files: those of the platform layer,
// which the model applies to animated pictures too.

#include "platform/foundation/PictureSizeGuard.h"

namespace annotations {

using platform::isPictureSizeAcceptable;
using platform::kMaximumAnimationBytes;
using platform::kMaximumPicturePixels;
using platform::kMaximumPictureSide;

} // namespace annotations
