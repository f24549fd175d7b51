/*
 * Counts launches, returns from the background and time in use, for the whole installation and for
 * the running version. All of it is one QVariantMap, loaded from and saved to a single settings
 * key. updateForStatus drives the counters: a launch or a return opens a usage period by setting
 * m_startDate, and going to the background or quitting closes it and adds its length. The same map
 * holds the values callers store by key, in one nested map for all versions and one per version,
 * read through storedValue and written through storeValue. The offline-data calls are passed to
 * m_gate, which shares this object's clock.
 */
#include "app/member/ActivityControl.h"

#include "app/member/MemberClock.h"

#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStorageInfo>

#include <cmath>

namespace {

// The settings key of the whole map; the keys below are entries inside it.
const QString kActivityControlInfoKey = QStringLiteral("kActivityControlInfoKey");
constexpr const char *kAppVersionKey = "kAppVersionKey";
constexpr const char *kNumberOfLaunchKey = "kNumberOfLaunchKey";
constexpr const char *kNumberOfLaunchForCurrentVersionKey = "kNumberOfLaunchForCurrentVersionKey";
constexpr const char *kNumberOfEnterFromBackgroundKey = "kNumberOfEnterFromBackgroundKey";
constexpr const char *kNumberOfEnterFromBackgroundForCurrentVersionKey = "kNumberOfEnterFromBackgroundForCurrentVersionKey";
constexpr const char *kAppUserTimesKey = "kAppUserTimesKey";
constexpr const char *kAppUserTimesForCurrentVersionKey = "kAppUserTimesForCurrentVersionKey";
constexpr const char *kAppUserTimeIntervalKey = "kAppUserTimeIntervalKey";
constexpr const char *kAppUserTimeIntervalForCurrentVersionKey = "kAppUserTimeIntervalForCurrentVersionKey";
constexpr const char *kAppInstallTimeKey = "kAppInstallTimeKey";
constexpr const char *kAppInstallTimeForCurrentVersionKey = "kAppInstallTimeForCurrentVersionKey";
// These strings are storage keys. Changing the text of one would leave the values already saved
// under it unread.
constexpr const char *kAppExtendInfoForGlobalKey = "kAppExtendInfoForBlobalKey";

enum UsageStatus { Launch = 0, EnterBackground = 1, ReturnFromBackground = 2, Terminate = 3 };

// Seconds since the epoch with milliseconds as the fraction: 1500 ms gives 1.5. It stands in when
// the constructor gets an empty clock.
double systemClock() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

QStorageInfo libraryDisk() { return QStorageInfo(platform::StandardFolders::libraryDirectory()); }

} // namespace

// Made on the first call and owned by the application object, which deletes it. The first call
// must therefore come after that object exists: without it there is no parent, and no quit signal
// to close the last period.
ActivityControl &ActivityControl::defaultActivityControl()
{
    // The member client's own clock, so that freshness follows the clock
    // its tokens are judged by.
    static ActivityControl *instance = new ActivityControl(&MemberClock::now, QCoreApplication::instance());
    return *instance;
}

ActivityControl::ActivityControl(Clock clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock(&systemClock))
    , m_gate(this, m_clock)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ActivityControl::applicationWillTerminate);
    // Constructing the object is what counts a launch, so a second instance in the same process
    // would count another.
    updateForStatus(Launch);
}

ActivityControl::~ActivityControl() = default;

OfflineDataRecord ActivityControl::offlineDataForKey(const QString &key) { return m_gate.offlineDataForKey(key); }

int ActivityControl::offlineDataStatusForKey(const QString &key) { return m_gate.offlineDataStatusForKey(key); }

bool ActivityControl::checkOfflineDataForKey(const QString &key, double validTimeInterval, Block block)
{
    // The wrapper adds this object as the first argument that `block` expects and passes on the
    // status and finish it receives.
    return m_gate.checkOfflineDataForKey(key, validTimeInterval,
                                         [this, block = std::move(block)](int status, OfflineDataFinish finish) {
                                             block(*this, status, std::move(finish));
                                         });
}

void ActivityControl::validOfflineDataForKey(const QString &key, double validTimeInterval)
{
    m_gate.validOfflineDataForKey(key, validTimeInterval);
}

void ActivityControl::invalidOfflineDataForKey(const QString &key) { m_gate.invalidOfflineDataForKey(key); }

// Replaces the whole map in memory, so changes not yet saved are lost. With nothing stored the map
// is empty.
void ActivityControl::loadInfo()
{
    m_activityControlInfo = platform::UserDefaults::standard().objectForKey(kActivityControlInfoKey).toMap();
}

void ActivityControl::saveData()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setObject(kActivityControlInfoKey, m_activityControlInfo);
    defaults.synchronize();
}

void ActivityControl::addToCounters(std::initializer_list<const char *> keys)
{
    // A missing counter reads as 0 and so becomes 1.
    for (const char *key : keys) m_activityControlInfo.insert(QLatin1String(key), integer(key) + 1);
}

void ActivityControl::closePeriod()
{
    // Makes a second close do nothing: quitting while in the background does not add the same
    // period twice.
    if (!m_startDate) return;
    const double elapsed = now() - *m_startDate;
    for (const char *key : {kAppUserTimeIntervalKey, kAppUserTimeIntervalForCurrentVersionKey}) {
        // The fraction of the stored sum is dropped before the new period is added. With 10.7
        // stored and a period of 5.6 seconds, the new value is 10 + 5.6 = 15.6.
        const double stored = std::trunc(m_activityControlInfo.value(QLatin1String(key)).toDouble());
        m_activityControlInfo.insert(QLatin1String(key), stored + elapsed);
    }
    m_startDate.reset();
}

void ActivityControl::updateForStatus(int status)
{
    switch (status) {
    case Launch: {
        loadInfo();
        m_startDate = now();
        // Read before the current version is written over it further down.
        const QString stored = appVersion();
        const QString current = currentVersion();
        // Any difference counts, a return to an older version included. The totals for all
        // versions are left alone here.
        if (stored != current) {
            for (const char *key : {kNumberOfLaunchForCurrentVersionKey, kNumberOfEnterFromBackgroundForCurrentVersionKey,
                                    kAppUserTimesForCurrentVersionKey})
                m_activityControlInfo.insert(QLatin1String(key), qint64(0));
            m_activityControlInfo.insert(QLatin1String(kAppUserTimeIntervalForCurrentVersionKey), 0.0);
            m_activityControlInfo.insert(QLatin1String(kAppInstallTimeForCurrentVersionKey), *m_startDate);
        }
        // No stored version means a first run, so the overall counters start too, with the same
        // install time as the version's.
        if (stored.isEmpty()) {
            for (const char *key : {kNumberOfLaunchKey, kNumberOfEnterFromBackgroundKey, kAppUserTimesKey})
                m_activityControlInfo.insert(QLatin1String(key), qint64(0));
            m_activityControlInfo.insert(QLatin1String(kAppUserTimeIntervalKey), 0.0);
            m_activityControlInfo.insert(QLatin1String(kAppInstallTimeKey), *m_startDate);
        }
        m_activityControlInfo.insert(QLatin1String(kAppVersionKey), current);
        // Counted after the resets, so the first launch of a version reads 1. With 7 launches
        // before an update, the total becomes 8 and the version's count 1. The user times go up on
        // returns as well: one launch and two returns make three.
        addToCounters({kNumberOfLaunchKey, kNumberOfLaunchForCurrentVersionKey, kAppUserTimesKey,
                       kAppUserTimesForCurrentVersionKey});
        break;
    }
    case EnterBackground:
    case Terminate:
        closePeriod();
        break;
    case ReturnFromBackground:
        // Reads the saved state again; the period that ended on entering the background was saved
        // there.
        loadInfo();
        m_startDate = now();
        addToCounters({kNumberOfEnterFromBackgroundKey, kNumberOfEnterFromBackgroundForCurrentVersionKey,
                       kAppUserTimesKey, kAppUserTimesForCurrentVersionKey});
        break;
    default:
        // An unknown status changes nothing and skips the save below.
        return;
    }
    saveData();
}

void ActivityControl::appDidEnterBackground() { updateForStatus(EnterBackground); }
void ActivityControl::appWillEnterForeground() { updateForStatus(ReturnFromBackground); }
void ActivityControl::applicationWillTerminate() { updateForStatus(Terminate); }

// Must be set on the application before this object is made, because the constructor compares it
// with the stored one.
QString ActivityControl::currentVersion() const { return QCoreApplication::applicationVersion(); }

QString ActivityControl::appVersion() const
{
    // The version stored by the latest launch; once the launch is handled it is the running one.
    return m_activityControlInfo.value(QLatin1String(kAppVersionKey)).toString();
}

qint64 ActivityControl::integer(const char *key) const
{
    return m_activityControlInfo.value(QLatin1String(key)).toLongLong();
}

qint64 ActivityControl::numberOfLaunch() const { return integer(kNumberOfLaunchKey); }
qint64 ActivityControl::numberOfLaunchForCurrentVersion() const { return integer(kNumberOfLaunchForCurrentVersionKey); }
qint64 ActivityControl::numberOfEnterFromBackground() const { return integer(kNumberOfEnterFromBackgroundKey); }
qint64 ActivityControl::numberOfEnterFromBackgroundForCurrentVersion() const
{
    return integer(kNumberOfEnterFromBackgroundForCurrentVersionKey);
}
qint64 ActivityControl::appUserTimes() const { return integer(kAppUserTimesKey); }
qint64 ActivityControl::appUserTimesForCurrentVersion() const { return integer(kAppUserTimesForCurrentVersionKey); }

double ActivityControl::appUserTimeInterval() const
{
    // Adds the running period without closing it: 15.6 stored and 4.2 seconds open give 15 + 4.2 =
    // 19.2. In the background no period is open and this part is 0.
    const double open = m_startDate ? now() - *m_startDate : 0.0;
    return std::trunc(m_activityControlInfo.value(QLatin1String(kAppUserTimeIntervalKey)).toDouble()) + open;
}

double ActivityControl::appUserTimeIntervalForCurrentVersion() const
{
    const double open = m_startDate ? now() - *m_startDate : 0.0;
    return std::trunc(m_activityControlInfo.value(QLatin1String(kAppUserTimeIntervalForCurrentVersionKey)).toDouble())
        + open;
}

double ActivityControl::appInstallTime() const
{
    // Returns the seconds since installation, not the moment of it.
    return now() - m_activityControlInfo.value(QLatin1String(kAppInstallTimeKey)).toDouble();
}

double ActivityControl::appInstallTimeForCurrentVersion() const
{
    return now() - m_activityControlInfo.value(QLatin1String(kAppInstallTimeForCurrentVersionKey)).toDouble();
}

QString ActivityControl::extendKey(bool global) const
{
    // The version string itself is the key of that version's nested map, so a new version starts
    // with an empty one while those of earlier versions stay in the settings.
    return global ? QString::fromLatin1(kAppExtendInfoForGlobalKey) : currentVersion();
}

QVariantMap ActivityControl::extendInfoOfGlobal()
{
    const QVariantMap info = m_activityControlInfo.value(extendKey(true)).toMap();
    // Reading creates the nested map if it is missing, which is why the getters built on this are
    // not const. The entry is saved with the next saveData.
    m_activityControlInfo.insert(extendKey(true), info);
    return info;
}

QVariantMap ActivityControl::extendInfoOfCurrentVersion()
{
    const QVariantMap info = m_activityControlInfo.value(extendKey(false)).toMap();
    m_activityControlInfo.insert(extendKey(false), info);
    return info;
}

QVariant ActivityControl::storedValue(const QString &key, bool global)
{
    // An absent key gives an invalid QVariant, which the typed getters turn into 0 or false.
    return (global ? extendInfoOfGlobal() : extendInfoOfCurrentVersion()).value(key);
}

void ActivityControl::storeValue(const QString &key, bool global, const QVariant &value)
{
    QVariantMap info = global ? extendInfoOfGlobal() : extendInfoOfCurrentVersion();
    info.insert(key, value);
    // `info` is a copy, so the changed map has to be put back before saving. Each stored value is
    // saved at once.
    m_activityControlInfo.insert(extendKey(global), info);
    saveData();
}

bool ActivityControl::addIntegerValue(quint64 value, const QString &key, bool global, std::function<void(qint64)> block)
{
    // Rejects a null QString; an empty one that is not null passes as a key.
    if (key.isNull()) return false;
    // An absent key starts from 0: adding 5 and then 3 stores 5 and then 8. The callback gets the
    // new sum, after it is saved.
    const qint64 stored = storedValue(key, global).toLongLong() + static_cast<qint64>(value);
    storeValue(key, global, stored);
    if (block) block(stored);
    return true;
}

bool ActivityControl::addTimeIntervalValue(double seconds, const QString &key, bool global,
                                           std::function<void(double)> block)
{
    if (key.isNull()) return false;
    // As with the usage time, the old fraction is dropped: 2.5 stored plus 1.7 gives 3.7. The
    // callback gets 3, the same whole number timeIntervalForKey returns.
    const double stored = std::trunc(storedValue(key, global).toDouble()) + seconds;
    storeValue(key, global, stored);
    if (block) block(std::trunc(stored));
    return true;
}

bool ActivityControl::updateBoolValue(bool value, const QString &key, bool global, std::function<void(bool)> block)
{
    if (key.isNull()) return false;
    storeValue(key, global, value);
    if (block) block(value);
    return true;
}

bool ActivityControl::updateValue(const QVariant &value, const QString &key, bool global,
                                  std::function<void(const QVariant &)> block)
{
    if (key.isNull()) return false;
    storeValue(key, global, value);
    if (block) block(value);
    return true;
}

// Replaces the stored number where addIntegerValue adds to it: with 8 stored, a value of 3 leaves
// 3, not 11.
bool ActivityControl::modifyIntervalValue(quint64 value, const QString &key, bool global,
                                          std::function<void(qint64)> block)
{
    if (key.isNull()) return false;
    storeValue(key, global, static_cast<qint64>(value));
    if (block) block(static_cast<qint64>(value));
    return true;
}

qint64 ActivityControl::interForKey(const QString &key, bool global) { return storedValue(key, global).toLongLong(); }

double ActivityControl::timeIntervalForKey(const QString &key, bool global)
{
    return std::trunc(storedValue(key, global).toDouble());
}

bool ActivityControl::boolForKey(const QString &key, bool global) { return storedValue(key, global).toBool(); }

QVariant ActivityControl::valueForKey(const QString &key, bool global) { return storedValue(key, global); }

// The size in bytes of the volume that holds the library folder, looked up anew on each call.
double ActivityControl::diskStoragesSpace() { return static_cast<double>(libraryDisk().bytesTotal()); }

// bytesFree can be more than the user may write, for example under a quota; QStorageInfo gives
// that smaller figure as bytesAvailable.
double ActivityControl::diskUnusedStorageSpace() { return static_cast<double>(libraryDisk().bytesFree()); }

// Takes two separate readings of the volume. If it cannot be read, QStorageInfo gives -1 for both
// and the result is 0.
double ActivityControl::diskUsedStorageSpace() { return diskStoragesSpace() - diskUnusedStorageSpace(); }
