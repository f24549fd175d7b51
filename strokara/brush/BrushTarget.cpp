/*
 * Puts a brush back to its defaults by walking the ids of brushResetOrder, looking up each id's
 * table row and sending the row's single float default through the setter stored in that row. The
 * setter's type decides how the float is converted. The sub line picture is the exception: it is
 * loaded from a resource file, not made from a number.
 */
#include "strokara/brush/BrushTarget.h"

#include "platform/foundation/StandardFolders.h"
#include "strokara/brush/BrushParameterTable.h"
#include "strokara/canvas/ImageOperations.h"

#include <type_traits>

namespace strokara {

namespace {
// The name has characters outside ASCII, so the source must stay UTF-8 and the name must be
// decoded with fromUtf8.
const char *const kResetSubLineTextureName = "Texture.bundle/柔角 30 1.png";
}

QImage BrushTarget::resetSubLineTextureImage() const
{
    return ImageOperations::imageWithContentsOfFile(
        platform::StandardFolders::resourcePath(QString::fromUtf8(kResetSubLineTextureName)));
}

void BrushTarget::resetParams()
{
    for (const int32_t id : brushResetOrder()) {
        const BrushParameterInfo *row = brushParameterInfo(id);
        if (!row || row->reset == BrushReset::Kept)
            continue;
        const float value = row->resetValue;
        std::visit(
            [&](const auto &access) {
                using Access = std::decay_t<decltype(access)>;
                // The branches are chosen at compile time by accessor type. A type with no branch
                // here gets no setter call, even when its row is not Kept.
                if constexpr (std::is_same_v<Access, BrushAccess<bool>>) {
                    (this->*access.set)(value != 0.0f);
                } else if constexpr (std::is_same_v<Access, BrushAccess<int32_t>>) {
                    (this->*access.set)(static_cast<int32_t>(value));
                } else if constexpr (std::is_same_v<Access, BrushAccess<uint64_t>>) {
                    (this->*access.set)(static_cast<uint64_t>(value));
                } else if constexpr (std::is_same_v<Access, BrushAccess<float>>) {
                    (this->*access.set)(value);
                } else if constexpr (std::is_same_v<Access, BrushAccess<LPControlParams>>) {
                    (this->*access.set)(LPControlParams{value, value, value});
                } else if constexpr (std::is_same_v<Access, BrushAccess<QImage, const QImage &>>) {
                    if (row->reset == BrushReset::SubLineTip) {
                        const QImage tip = resetSubLineTextureImage();
                        if (!tip.isNull())
                            (this->*access.set)(tip);
                    } else {
                        (this->*access.set)(QImage());
                    }
                }
            },
            row->access);
    }
}

} // namespace strokara
