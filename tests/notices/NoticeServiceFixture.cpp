/*
 * Pumps the Qt event loop on behalf of tests that have no running application loop, and sets up
 * and tears down the service and center around each test. SetUp starts the service first, because
 * its address has to be in the user defaults before the center is built; TearDown goes the other
 * way. Requests are then looked up in the service's own record, either at once or by polling
 * through waitUntil().
 */
#include "tests/notices/NoticeServiceFixture.h"

#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>

namespace quiblet::test {

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so a result that arrives in the last round
    // still counts, and one already true returns without handling events.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Keeps the loop from using a full core while no events are pending.
        QThread::msleep(5);
    }
    return true;
}

void spin(int milliseconds)
{
    // The condition never holds, so the full time passes and the false result means nothing.
    waitUntil([] { return false; }, milliseconds);
}

void NoticeServiceFixture::SetUp()
{
    // Set before the service is constructed, so the handler script's path is in the environment
    // when it starts.
    qputenv("QUIBLET_FAKE_SERVICE_HANDLERS", quiblet::test::sourcePath(QStringLiteral("tests/support/fake_notice_service.py")).toLocal8Bit());
    m_service = std::make_unique<FakeService>();
    // On failure the test body is skipped but TearDown still runs; resetting the empty m_center
    // there does no harm.
    ASSERT_TRUE(m_service->isRunning());
    auto &defaults = platform::UserDefaults::standard();
    // Defaults outlive a test; a leftover receive time, for instance, would change the addresses
    // the next one expects.
    for (const char *key : {"kReceiveNotificationDate", "kAppLaunchingTimeDate", "savedNotificationState",
                            "remoteNotificationsAllowed", "didRegisterRemoteNotification", "RemoteToken",
                            "appStorePageURL", "appRatePageURL"})
        defaults.removeObjectForKey(QString::fromLatin1(key));
    defaults.setObject(OVNotificationCenter::kServiceURLKey, m_service->baseUrl());
    // The added /api lets a request's path show which of the two bases it went to.
    defaults.setObject(OVNotificationCenter::kServiceTestURLKey, m_service->baseUrl() + QStringLiteral("/api"));
    QFile::remove(OVNotificationCenter::notificationInfoCachePath());
    QFile::remove(OVNotificationCenter::orvoNewInfoCachePath());
    OVNotificationCenter::setDelays({5, 5, kRetryMs, 5});
    m_center = std::make_unique<OVNotificationCenter>();
    m_center->setConfig(OVNotificationConfig::configWithappBundleID(QStringLiteral("com.example.quiblet")));
}

void NoticeServiceFixture::TearDown()
{
    // The center goes before the service, so it cannot start new requests while the service
    // closes.
    m_center.reset();
    // Let requests still running reach the service before it goes.
    spin(50);
    m_service.reset();
    qunsetenv("QUIBLET_FAKE_SERVICE_HANDLERS");
}

QJsonArray NoticeServiceFixture::arrived(const QString &method, const QString &path)
{
    QJsonArray result;
    for (const QJsonValue &record : m_service->requests()) {
        const QJsonObject object = record.toObject();
        if (object.value(QStringLiteral("method")).toString() == method &&
            object.value(QStringLiteral("path")).toString() == path)
            result.append(object);
    }
    return result;
}

QJsonArray NoticeServiceFixture::waitFor(const QString &method, const QString &path, int count)
{
    QJsonArray result;
    waitUntil([&] {
        result = arrived(method, path);
        return result.size() >= count;
    });
    // After a timeout this holds whatever did arrive, possibly nothing, so callers check the size
    // themselves.
    return result;
}

void NoticeServiceFixture::replyList(const QString &path, const QByteArray &json, int times)
{
    QJsonObject rule{{QStringLiteral("method"), QStringLiteral("GET")},
                     {QStringLiteral("path"), path},
                     {QStringLiteral("headers"), QJsonArray{QJsonArray{QStringLiteral("Content-Type"),
                                                                       QStringLiteral("application/json")}}},
                     {QStringLiteral("body"), QString::fromUtf8(json)}};
    if (times >= 0) rule.insert(QStringLiteral("times"), times);
    m_service->respond(rule);
}

QVariantMap notice(const QString &id, const QString &action, const QString &parameter)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), QStringLiteral("Hello ") + id}}},
            {QStringLiteral("a"), action},
            {QStringLiteral("p"), parameter}};
}

} // namespace quiblet::test
