// A process that runs one sync job of a saved project and nothing else, so a
// test can kill it in the middle of a transfer. It reads the settings and
// folders of the test that starts it (the same $HOME and XDG folders), signs
// in through the member service those settings name, and takes its one
// argument as a JSON file: {"operation": "upload" or "download", "project":
// folder, "account", "syncedVersion", "userFolder"}. Exit status 0 when the
// job finished well, 1 when it failed, 2 on a bad argument, 3 when the
// sign-in failed.

#include "app/cloud/OrvoCloudProjectSync.h"
#include "app/member/OVMember.h"
#include "app/member/OVServer.h"
#include "app/model/document/VideoDataManager.h"

#include "platform/foundation/SecretStore.h"
#include "platform/net/Reachability.h"

#include "tests/support/MemorySecretBackend.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quiblet"));
    QFile file(QCoreApplication::arguments().value(1));
    if (!file.open(QIODevice::ReadOnly)) return 2;
    const QJsonObject job = QJsonDocument::fromJson(file.readAll()).object();
    const auto text = [&job](const char *name) { return job.value(QLatin1String(name)).toString(); };
    const bool upload = text("operation") == QLatin1String("upload");
    if (!upload && text("operation") != QLatin1String("download")) return 2;

    platform::SecretStore::setShared(
        std::make_unique<platform::SecretStore>(std::make_unique<quiblet::test::MemorySecretBackend>()));
    platform::net::Reachability::setProbe([] { return true; });
    auto project = std::make_shared<VideoDataManager>(text("project"));
    if (!project->update()) return 2;
    project->setSyncedVersion(text("syncedVersion"));

    OVServer server;
    auto sync = std::make_shared<OrvoCloudProjectSync>();
    const auto done = [](bool success, const platform::Error &) { QCoreApplication::exit(success ? 0 : 1); };
    server.loginWithAccount(text("account"), QStringLiteral("pw"), false,
                            [&](const std::shared_ptr<OVMember> &member, const QVariantMap &, const platform::Error &error) {
                                if (!error.isNull() || !member) {
                                    QCoreApplication::exit(3);
                                    return;
                                }
                                member->setCloudInfo({{QStringLiteral("user_folder_name"), text("userFolder")}});
                                sync->setMember(member);
                                if (upload)
                                    sync->uploadProject(project, {}, done);
                                else
                                    sync->downloadProject(project, {}, done);
                            });
    return QCoreApplication::exec();
}
