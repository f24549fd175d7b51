#pragma once
// Moves brushes between a brush target (the canvas view), parameter lists
// and brush files. Class operations only; it keeps nothing between calls.
// Call on the thread that drives the target (the main thread).

#include "strokara/StrokaraExport.h"
#include "strokara/brush/OBRFile.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <optional>

namespace strokara {

class BrushTarget;

class STROKARA_EXPORT OVBrushManager {
public:
    OVBrushManager() = delete;

    // A new parameter entry; without "Property" when the value is invalid.
    static QVariantMap paramWithID(uint32_t paramID, const QString &method, const QVariant &propertyValue,
                                   uint32_t propertyType);
    // The parameter entry a brush-file record stands for.
    static QVariantMap paramFromParamData(const OBRParamData &data);

    // The parameter list of the target's current brush; none without a target.
    static std::optional<QVariantList> paramsOfDrawView(const BrushTarget *drawView);

    // Writes the target's brush (version 200) to a new brush file. False
    // when nothing was written.
    static bool saveParamsWithDrawView(const BrushTarget *drawView, const QString &name, const QString &path);
    // Writes one brush to a brush file, replacing it atomically. False when
    // there is no list or path, or the file could not be written (the
    // message of the file functions says why).
    static bool saveParams(const std::optional<QVariantList> &params, int32_t version, const QString &name,
                           const QString &path);

    // The brushes of a brush file (brush entries, in file order); none when
    // the file cannot be opened. The file's version goes to *version as soon
    // as the header is read. A damaged file gives the brushes, and the
    // records of the damaged brush, read before the damage.
    static std::optional<QVariantList> brushesWithOBRPath(const QString &path, int32_t *version = nullptr);

    // Applies the last brush of the file; false (target unchanged) when the
    // file cannot be read or holds no brush.
    static bool resetDrawView(BrushTarget *drawView, const QString &obrPath);
    // Resets the target and applies the list; false (target unchanged) when
    // there is no target or no list.
    static bool resetDrawView(BrushTarget *drawView, const std::optional<QVariantList> &params, int32_t version);
};

} // namespace strokara
