#pragma once
// Running a share to its end and reading what the scripted service got.

#include "app/export/share/ShareAdaptor.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <memory>
#include <vector>

struct ShareOutcome {
    int finishedCalls = 0;
    bool success = false;
    QVariantMap info;
    std::vector<float> progress;
};

// Uploads through `adaptor` and waits (up to 20 s) for its finish, then a
// little more to see that nothing else arrives.
ShareOutcome runShare(const std::shared_ptr<ShareAdaptor> &adaptor, const QString &path,
                      const QString &title = QStringLiteral("clip"),
                      const QString &description = QStringLiteral("Quiblet Video"));
// The requests of a path, in arrival order.
QJsonArray requestsTo(const QJsonArray &all, const QString &path);
// A header's value in a request record (names compared without case).
QString headerOf(const QJsonObject &record, const QString &name);
// Writes `bytes` to a file and returns its path.
QString writeFile(const QString &path, const QByteArray &bytes);
