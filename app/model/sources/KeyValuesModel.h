#pragma once
// Keyframe evaluation: anchor point, position, scale, rotation, opacity
// and volume of a source at a time. Static values without keyframes, the
// keyframe at the same tenth of a second, one keyframe everywhere, linear
// between neighbours, held outside. Class operations only; main thread;
// nothing is allocated but the result map of fetchKeySource.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QVariantMap>

class OVSource;

class KeyValuesModel {
public:
    KeyValuesModel() = delete;

    enum : qint32 {
        AnchorPoint = 1,
        Position = 2,
        Rotation = 3,
        Scale = 4,
        Opacity = 5,
        Volume = 6,
    };

    // {"anchorPoint", "position", "scale": QPointF; "rotation", "opacity",
    // "volume": double} at project time `time` minus the source's start.
    static QVariantMap fetchKeySource(const OVSource *source, double time);
    // Property 1, 2 or 4 at `time` from the source's start; (0, 0) otherwise.
    static QPointF fetchKeyValuePoint(const OVSource *source, qint32 type, double time);
    // Property 3, 5 or 6 at `time` from the source's start; 0 otherwise.
    static double fetchKeyValue(const OVSource *source, qint32 type, double time);
    // The rectangle the source occupies before rotation at `time` from its start.
    static QRectF fetchBeforeRotatePointWithSource(const OVSource *source, double time);
};
