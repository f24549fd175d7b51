#include "tests/export-share/ShareTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>

ShareOutcome runShare(const std::shared_ptr<ShareAdaptor> &adaptor, const QString &path, const QString &title,
                      const QString &description)
{
    auto outcome = std::make_shared<ShareOutcome>();
    adaptor->upload(
        path, title, description, [outcome](float fraction) { outcome->progress.push_back(fraction); },
        [outcome](bool success, const QVariantMap &info) {
            ++outcome->finishedCalls;
            outcome->success = success;
            outcome->info = info;
        });
    const QDeadlineTimer deadline(20000);
    while (outcome->finishedCalls == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QDeadlineTimer settle(200);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return *outcome;
}

QJsonArray requestsTo(const QJsonArray &all, const QString &path)
{
    QJsonArray matching;
    for (const QJsonValue &value : all)
        if (value.toObject().value(QStringLiteral("path")).toString() == path) matching.append(value);
    return matching;
}

QString headerOf(const QJsonObject &record, const QString &name)
{
    for (const QJsonValue &pair : record.value(QStringLiteral("headers")).toArray())
        if (pair.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0) return pair.toArray().at(1).toString();
    return {};
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}
