#pragma once
// The process-wide activity object of the member client:
// - the offline-data freshness gate (OfflineDataGate), which member calls ask
//   before they go to the network;
// - usage counters (launches, returns from the background, periods and time
//   in use, install times; overall and for this version) and caller-defined
//   values, all in the user default "kActivityControlInfoKey";
// - the size and free space of the disk that holds the Library folder.
// The application version is QCoreApplication::applicationVersion().
//
// Created on first use (defaultActivityControl) on the main thread; that
// counts one launch. Counters and values are main-thread only; the gate may
// be asked from any thread (see OfflineDataGate).

#include "app/member/OfflineDataGate.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

class ActivityControl : public QObject {
    Q_OBJECT
public:
    using Clock = OfflineDataGate::Clock;
    using Block = std::function<void(ActivityControl &gate, int status, OfflineDataFinish finish)>;

    // The shared instance; its clock is MemberClock.
    static ActivityControl &defaultActivityControl();

    // Runs the launch update (updateForStatus(0)) and watches the
    // application's end. The clock (seconds since 1970) defaults to the
    // system's.
    explicit ActivityControl(Clock clock = {}, QObject *parent = nullptr);
    ~ActivityControl() override;

    // The freshness gate.
    OfflineDataRecord offlineDataForKey(const QString &key);
    int offlineDataStatusForKey(const QString &key);
    bool checkOfflineDataForKey(const QString &key, double validTimeInterval, Block block);
    void validOfflineDataForKey(const QString &key, double validTimeInterval);
    void invalidOfflineDataForKey(const QString &key);

    // Usage counters: 0 launch, 1 entering the background, 2 returning from
    // it, 3 terminating.
    void updateForStatus(int status);
    void appDidEnterBackground();
    void appWillEnterForeground();
    void applicationWillTerminate();
    void saveData();

    QString currentVersion() const;
    QString appVersion() const;
    qint64 numberOfLaunch() const;
    qint64 numberOfLaunchForCurrentVersion() const;
    qint64 numberOfEnterFromBackground() const;
    qint64 numberOfEnterFromBackgroundForCurrentVersion() const;
    qint64 appUserTimes() const;
    qint64 appUserTimesForCurrentVersion() const;
    // Whole seconds of closed periods plus the open period so far.
    double appUserTimeInterval() const;
    double appUserTimeIntervalForCurrentVersion() const;
    // Seconds since the (first) install.
    double appInstallTime() const;
    double appInstallTimeForCurrentVersion() const;

    // Caller-defined values, overall (global) or for this version. Writers
    // return false for a null key, save the entry, then call the block once
    // with the stored value.
    QVariantMap extendInfoOfGlobal();
    QVariantMap extendInfoOfCurrentVersion();
    bool addIntegerValue(quint64 value, const QString &key, bool global, std::function<void(qint64)> block = {});
    bool addTimeIntervalValue(double seconds, const QString &key, bool global, std::function<void(double)> block = {});
    bool updateBoolValue(bool value, const QString &key, bool global, std::function<void(bool)> block = {});
    bool updateValue(const QVariant &value, const QString &key, bool global,
                     std::function<void(const QVariant &)> block = {});
    bool modifyIntervalValue(quint64 value, const QString &key, bool global, std::function<void(qint64)> block = {});
    qint64 interForKey(const QString &key, bool global);
    double timeIntervalForKey(const QString &key, bool global);
    bool boolForKey(const QString &key, bool global);
    QVariant valueForKey(const QString &key, bool global);

    // The disk that holds the Library folder, in bytes.
    static double diskStoragesSpace();
    static double diskUnusedStorageSpace();
    static double diskUsedStorageSpace();

    // The whole usage entry as it is now (for tests and diagnostics).
    QVariantMap activityControlInfo() const { return m_activityControlInfo; }

private:
    void loadInfo();
    void closePeriod();
    void addToCounters(std::initializer_list<const char *> keys);
    qint64 integer(const char *key) const;
    double now() const { return m_clock(); }
    QString extendKey(bool global) const;
    QVariant storedValue(const QString &key, bool global);
    void storeValue(const QString &key, bool global, const QVariant &value);

    Clock m_clock;
    OfflineDataGate m_gate;
    QVariantMap m_activityControlInfo;
    std::optional<double> m_startDate;
};
