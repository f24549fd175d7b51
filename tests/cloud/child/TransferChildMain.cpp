// A process that runs one download queue and nothing else, so a test can
// kill it in the middle of a transfer. Its one argument names a JSON file:
// {"endpoint", "bucket", "region", "accessKey", "secretKey", "token",
// "caches", "files": [{"target", "key"}, ...]}. Exit status 0 when the
// queue finished well, 1 when it failed, 2 on a bad argument.

#include "app/cloud/TransferQueue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile file(QCoreApplication::arguments().value(1));
    if (!file.open(QIODevice::ReadOnly)) return 2;
    const QJsonObject job = QJsonDocument::fromJson(file.readAll()).object();
    const auto text = [&job](const char *name) { return job.value(QLatin1String(name)).toString(); };

    platform::net::S3ClientSettings settings;
    settings.endpoint = text("endpoint");
    settings.bucket = text("bucket");
    settings.region = text("region");
    settings.pathStyle = true;
    settings.credentials = {text("accessKey"), text("secretKey"), text("token")};

    QStringList targets;
    QHash<QString, QString> keys;
    for (const QJsonValue &entry : job.value(QStringLiteral("files")).toArray()) {
        const QString target = entry.toObject().value(QStringLiteral("target")).toString();
        targets.append(target);
        keys.insert(target, entry.toObject().value(QStringLiteral("key")).toString());
    }

    TransferQueue queue(std::make_shared<const platform::net::S3Client>(settings));
    queue.setCachesDirectory(text("caches"));
    queue.setKeyFunction([&keys](const QString &path) { return keys.value(path); });
    queue.downloadFiles(targets);
    QObject::connect(&queue, &TransferQueue::finished, &app,
                     [](bool success, const QStringList &) { QCoreApplication::exit(success ? 0 : 1); });
    QTimer::singleShot(0, &queue, &TransferQueue::start);
    return QCoreApplication::exec();
}
