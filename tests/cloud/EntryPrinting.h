#pragma once
// Cloud file entries print as JSON in test failure messages.

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QVariantMap>

#include <ostream>

inline void PrintTo(const QVariantMap &entry, std::ostream *out)
{
    *out << QJsonDocument(QJsonObject::fromVariantMap(entry)).toJson(QJsonDocument::Compact).toStdString();
}
