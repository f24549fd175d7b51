/*
 * Builds a pack's model either from a catalogue record, field by field under the record's keys, or
 * from a bare folder name, and marks only the first kind as coming from the catalogue.
 */
#include "app/library/stickers/StampModel.h"

StampModel StampModel::fromRecord(const QVariantMap &record)
{
    StampModel model;
    // A key the record lacks gives an empty string or map, so a partial record still yields a
    // model.
    model.iden = record.value(QStringLiteral("iden")).toString();
    model.version = record.value(QStringLiteral("version")).toString();
    model.imageFormat = record.value(QStringLiteral("image-format")).toString();
    model.imageNums = record.value(QStringLiteral("image-nums")).toString();
    model.sampleLink = record.value(QStringLiteral("sample-link")).toMap();
    model.iconLink = record.value(QStringLiteral("icon-link-mac")).toString();
    model.ziplink = record.value(QStringLiteral("zip-link")).toString();
    model.titleDic = record.value(QStringLiteral("title")).toMap();
    model.fromCatalogue = true;
    return model;
}

StampModel StampModel::fromFolder(const QString &iden)
{
    StampModel model;
    model.iden = iden;
    return model;
}
