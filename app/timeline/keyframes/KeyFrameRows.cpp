#include "app/timeline/keyframes/KeyFrameRows.h"

#include "app/model/sources/OVSource.h"

namespace timeline {

namespace {

const KeyFrameRow &anchorRow()
{
    static const KeyFrameRow row{QStringLiteral("Anchor Points"), QStringLiteral("Anchor")};
    return row;
}
const KeyFrameRow &positionRow()
{
    static const KeyFrameRow row{QStringLiteral("Position"), QStringLiteral("Position")};
    return row;
}
const KeyFrameRow &rotationRow()
{
    static const KeyFrameRow row{QStringLiteral("Rotation"), QStringLiteral("Rotation")};
    return row;
}
const KeyFrameRow &scaleRow()
{
    static const KeyFrameRow row{QStringLiteral("Scale"), QStringLiteral("Scale")};
    return row;
}
const KeyFrameRow &opacityRow()
{
    static const KeyFrameRow row{QStringLiteral("Opacity"), QStringLiteral("Opacity")};
    return row;
}
const KeyFrameRow &audioRow()
{
    static const KeyFrameRow row{QStringLiteral("Audio Levels"), QStringLiteral("AudioLevel")};
    return row;
}

const QList<KeyFrameRow> &allRows()
{
    static const QList<KeyFrameRow> rows{anchorRow(), positionRow(), rotationRow(), scaleRow(), opacityRow(),
                                         audioRow()};
    return rows;
}

} // namespace

QList<KeyFrameRow> keyFrameRowsForSource(const OVSource &source)
{
    if (source.sourceType() == OVSource::TypeAudio) return {audioRow()};
    if (source.isTrackClip()) return {opacityRow(), scaleRow(), positionRow(), anchorRow()};
    return {opacityRow(), scaleRow(), rotationRow(), positionRow(), anchorRow()};
}

QString keyFrameNameWithTitle(const QString &title)
{
    for (const KeyFrameRow &row : allRows())
        if (row.title == title) return row.keyFrameName;
    return {};
}

QString rowTitleWithKeyFrameName(const QString &name)
{
    for (const KeyFrameRow &row : allRows())
        if (row.keyFrameName == name) return row.title;
    return {};
}

} // namespace timeline
