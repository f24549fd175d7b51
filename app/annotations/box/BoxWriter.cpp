/*
 * Stores gesture results in the source first and then announces them, so an observer that reads
 * the base frame or the rotation finds it already written. Each write goes through post, which
 * also marks the project as unsaved.
 */
#include "app/annotations/box/BoxWriter.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/KeyValuesModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QVariantMap>

#include <cmath>

namespace annotations {

BoxWriter::BoxWriter(OVSource &source, VideoDataManager *project)
    : m_source(source)
    , m_project(project)
{
}

QPointF BoxWriter::positionAt(double time) const
{
    const OVSourceParameter *parameter = m_source.parameter();
    if (parameter && parameter->isSupportTransform() && !parameter->positionArray().isEmpty())
        return KeyValuesModel::fetchKeyValuePoint(&m_source, KeyValuesModel::Position, time);
    return m_source.baseFrame().topLeft();
}

void BoxWriter::writePosition(const QPointF &origin)
{
    const QRectF base = m_source.baseFrame();
    const QPointF floored(std::floor(origin.x()), std::floor(origin.y()));
    // The size is floored along with the origin. A caller that changes both must therefore write
    // the position first and the size after it, or the new size would lose its fraction here.
    m_source.setBaseFrame(QRectF(floored, QSizeF(std::floor(base.width()), std::floor(base.height()))));
    post("Position", floored);
}

void BoxWriter::writeSize(const QSizeF &size)
{
    const OVSourceParameter *parameter = m_source.parameter();
    // With scale keys the base frame is left alone, and the new size travels in the notification
    // alone.
    if (!parameter || parameter->scaleArray().isEmpty())
        m_source.setBaseFrame(QRectF(m_source.baseFrame().topLeft(), size));
    post("Scale", size);
}

void BoxWriter::writeRotation(double angle)
{
    m_source.setRoteAngle(angle);
    post("Rotation", angle);
}

void BoxWriter::post(const char *type, const QVariant &value)
{
    // Without a project there is nothing to mark, but the notification still goes out.
    if (m_project)
        m_project->setNeedSave(true);
    platform::NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("KeyFrameChangeNotification"),
        QVariantMap{{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("value"), value}});
}

} // namespace annotations
