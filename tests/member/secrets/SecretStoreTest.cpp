// The secret store's line of operations over a backend in memory, and its
// failure when no secret service answers.

#include "platform/foundation/KeychainSecretBackend.h"
#include "platform/foundation/SecretStore.h"

#include "tests/support/MemorySecretBackend.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using platform::SecretReply;
using platform::SecretStore;
using quiblet::test::MemorySecretBackend;

namespace {

// Checks how SecretStore runs its line of operations: order of answers, modify as a single step,
// failures, timeouts and destruction with work pending. Most tests build a Fixture, whose Entries
// object is shared with the in-memory backend, so a test can look at the stored values or switch
// the backend to failing or silent while the store is running. Answers arrive only while Qt events
// are processed, so tests queue their work first and then call processEventsUntil, which gives up
// quietly at its deadline and leaves the verdict to the checks after it. The last test swaps in
// the keychain backend with a bus address that leads nowhere.
void processEventsUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct Fixture {
    // Declared before store because the constructor passes it to the backend while store is being
    // initialised; members are initialised in declaration order. Holding it here also keeps the
    // values readable after the store is gone.
    std::shared_ptr<MemorySecretBackend::Entries> entries = std::make_shared<MemorySecretBackend::Entries>();
    std::unique_ptr<SecretStore> store;
    // The timeout is a parameter so that the silent backend test can use 200 ms and not wait for
    // the default.
    explicit Fixture(int timeoutMs = SecretStore::kDefaultTimeoutMs)
        : store(std::make_unique<SecretStore>(std::make_unique<MemorySecretBackend>(entries), timeoutMs))
    {
    }
};

TEST(SecretStore, OperationsAnswerLaterInTheOrderTheyWereQueued)
{
    Fixture fixture;
    std::vector<QString> order;
    std::optional<QByteArray> read;
    fixture.store->write("token", QByteArray("a\0b", 3), [&](const SecretReply &r) {
        EXPECT_TRUE(r.ok());
        order.push_back("write");
    });
    fixture.store->read("token", [&](const SecretReply &r) {
        read = r.data;
        order.push_back("read");
    });
    fixture.store->remove("token", [&](const SecretReply &r) {
        EXPECT_TRUE(r.ok());
        order.push_back("remove");
    });
    fixture.store->read("token", [&](const SecretReply &r) {
        EXPECT_TRUE(r.ok());
        EXPECT_FALSE(r.data.has_value());
        order.push_back("read missing");
    });
    // Nothing answers inside the calls, and only one operation is started at a time.
    EXPECT_TRUE(order.empty());
    // Even the first write has not reached the backend yet; starting it needs a turn of the event
    // loop.
    EXPECT_EQ(fixture.entries->started, 0);
    processEventsUntil([&] { return order.size() == 4; });
    EXPECT_EQ(order, (std::vector<QString>{"write", "read", "remove", "read missing"}));
    EXPECT_EQ(read, QByteArray("a\0b", 3));
}

TEST(SecretStore, ModifyIsOneStepOfTheLine)
{
    // Twenty increments queued at once; each reads what the one before wrote.
    Fixture fixture;
    int answered = 0;
    for (int i = 0; i < 20; ++i) {
        fixture.store->modify(
            "count",
            [](const std::optional<QByteArray> &current) {
                return std::optional<QByteArray>(QByteArray::number(current.value_or("0").toInt() + 1));
            },
            [&](const SecretReply &r) {
                EXPECT_TRUE(r.ok());
                ++answered;
                // The reply to modify carries the value after the change. As answered has just
                // been raised, the first reply must hold "1" and the twentieth "20".
                EXPECT_EQ(r.data, QByteArray::number(answered));
            });
    }
    processEventsUntil([&] { return answered == 20; });
    EXPECT_EQ(fixture.entries->values.value("count"), QByteArray("20"));

    // A change that returns nothing writes nothing.
    bool unchanged = false;
    // An empty optional leaves the entry alone, and the reply then carries the value that was
    // read, here "20".
    fixture.store->modify(
        "count", [](const std::optional<QByteArray> &) { return std::optional<QByteArray>(); },
        [&](const SecretReply &r) { unchanged = r.ok() && r.data == QByteArray("20"); });
    // Taken after the modify is queued but before events run, so the operation is not counted yet.
    // One more start afterwards is the read; a write would have made it two.
    const int startedBefore = fixture.entries->started;
    processEventsUntil([&] { return unchanged; });
    EXPECT_TRUE(unchanged);
    EXPECT_EQ(fixture.entries->started, startedBefore + 1);
}

TEST(SecretStore, FailuresReachTheCallerAndAFailedReadWritesNothing)
{
    Fixture fixture;
    // Put straight into the backend's map, so there is an old value that a wrong write would
    // replace.
    fixture.entries->values.insert("k", "old");
    fixture.entries->failing = true;
    std::vector<SecretReply> replies;
    bool changeCalled = false;
    fixture.store->read("k", [&](const SecretReply &r) { replies.push_back(r); });
    // The read inside modify fails, so the change function is never asked and the error goes
    // directly to the last callback. Calling it with an empty value would look like a missing
    // entry and could overwrite "old".
    fixture.store->modify(
        "k",
        [&](const std::optional<QByteArray> &) {
            changeCalled = true;
            return std::optional<QByteArray>("new");
        },
        [&](const SecretReply &r) { replies.push_back(r); });
    processEventsUntil([&] { return replies.size() == 2; });
    ASSERT_EQ(replies.size(), 2u);
    for (const SecretReply &r : replies) {
        EXPECT_EQ(r.error.domain, SecretReply::kErrorDomain);
        EXPECT_EQ(r.error.code, SecretReply::kUnavailable);
        EXPECT_FALSE(r.data.has_value());
    }
    EXPECT_FALSE(changeCalled);
    EXPECT_EQ(fixture.entries->values.value("k"), QByteArray("old"));
}

TEST(SecretStore, AnOperationWithoutAnswerTimesOutAndTheLineMovesOn)
{
    Fixture fixture(200);
    // A silent backend takes operations without answering, so the store's own timer has to end
    // them.
    fixture.entries->silent = true;
    std::vector<int> codes;
    QElapsedTimer clock;
    clock.start();
    fixture.store->read("a", [&](const SecretReply &r) { codes.push_back(r.error.code); });
    fixture.store->write("b", "x", [&](const SecretReply &r) {
        // This runs before "c" is started, which is why the third operation gets a real answer. If
        // the line moved on before calling back, "c" could meet the silent backend too.
        codes.push_back(r.error.code);
        // From here on the backend answers again.
        fixture.entries->silent = false;
    });
    fixture.store->write("c", "y", [&](const SecretReply &r) { codes.push_back(r.error.code); });
    processEventsUntil([&] { return codes.size() == 3; });
    // Code 0 is that of a reply without error.
    EXPECT_EQ(codes, (std::vector<int>{SecretReply::kTimedOut, SecretReply::kTimedOut, 0}));
    EXPECT_EQ(fixture.entries->values.value("c"), QByteArray("y"));
    // Two timeouts of 200 ms make about 400 ms, so 3 seconds leaves room for a slow machine and
    // still catches a store that ignores the given timeout.
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST(SecretStore, AStoreDestroyedWithQueuedWorkCallsNothing)
{
    Fixture fixture;
    bool called = false;
    fixture.store->write("k", "v", [&](const SecretReply &) { called = true; });
    fixture.store->read("k", [&](const SecretReply &) { called = true; });
    QCoreApplication::processEvents(); // the write has started, its answer is posted
    // At this point one operation is in flight and the other is still queued; neither callback may
    // run once the store is destroyed.
    fixture.store.reset();
    // The condition is never true, so this spends the full 200 ms giving the posted answer a
    // chance to arrive.
    processEventsUntil([] { return false; }, 200);
    EXPECT_FALSE(called);
}

// Collects the paths of files and folders at any depth, hidden ones included, so that comparing
// two sets shows even a new empty folder.
QSet<QString> filesBelow(const QString &folder)
{
    QSet<QString> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files.insert(it.next());
    return files;
}

TEST(SecretStore, WithoutASecretServiceEveryOperationFailsQuicklyAndNothingIsWritten)
{
    // This process has not used D-Bus yet: point its session bus nowhere.
    const QTemporaryDir nowhere;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(nowhere.path()) + "/no-bus");
    // Cleared so that the outcome does not depend on the desktop the tests are started from.
    qunsetenv("XDG_CURRENT_DESKTOP");
    const QString home = qEnvironmentVariable("HOME");
    const QSet<QString> before = filesBelow(home);

    SecretStore store(std::make_unique<platform::KeychainSecretBackend>(QStringLiteral("QuibletTest")));
    std::vector<SecretReply> replies;
    std::vector<qint64> elapsed;
    QElapsedTimer clock;
    clock.start();
    // Restarting the clock in each callback gives the time since the previous answer. As
    // operations run one after another, elapsed[i] is the time of operation i alone, and a slow
    // one cannot hide behind its neighbours.
    const auto keep = [&](const SecretReply &r) {
        replies.push_back(r);
        elapsed.push_back(clock.restart());
    };
    store.write("token", "secret-value", keep);
    store.read("token", keep);
    store.remove("token", keep);
    processEventsUntil([&] { return replies.size() == 3; }, 10000);
    ASSERT_EQ(replies.size(), 3u);
    for (std::size_t i = 0; i < replies.size(); ++i) {
        EXPECT_EQ(replies[i].error.domain, SecretReply::kErrorDomain) << i;
        EXPECT_EQ(replies[i].error.code, SecretReply::kUnavailable) << i;
        EXPECT_LT(elapsed[i], 1000) << i;
    }
    // A failed write must not fall back to a file under the home folder.
    EXPECT_EQ(filesBelow(home), before);
}

} // namespace
