// The secret store against a real Secret Service (a gnome-keyring daemon in
// a private D-Bus session, see run_in_keyring_session.sh), checked with
// secret-tool, which reads and writes the same entries on its own.

#include "platform/foundation/KeychainSecretBackend.h"
#include "platform/foundation/SecretStore.h"

#include "tests/support/ExternalTool.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <gtest/gtest.h>

using platform::SecretReply;
using platform::SecretStore;
using quiblet::test::runTool;

namespace {

// Drives SecretStore over KeychainSecretBackend against a running secret service and compares the
// results with what secret-tool sees. The store answers through callbacks, so the first test turns
// each call into a plain result with wait(), while the second queues eight changes and pumps the
// event loop itself. Both tests write under this service name, which lookup() passes to the tool
// as the "server" attribute, and they keep apart by using different keys. The counter test needs a
// keyring with no "counter" entry at its start, because its final value is compared with exactly
// 8.
const QString kService = QStringLiteral("QuibletKeyringTest");

// Hands start a callback that fills reply, then turns the event loop until it is set or 35 seconds
// pass. On a timeout the test is marked failed and the caller still gets an error reply to look
// at, not an empty optional.
SecretReply wait(const std::function<void(SecretStore::Done)> &start)
{
    std::optional<SecretReply> reply;
    start([&](const SecretReply &r) { reply = r; });
    const QDeadlineTimer deadline(35000);
    while (!reply && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(reply.has_value());
    return reply.value_or(SecretReply{platform::Error{"test", -1, {}}, std::nullopt});
}

quiblet::test::ToolResult lookup(const QString &key)
{
    return runTool("secret-tool", {"lookup", "user", key, "server", kService});
}

TEST(Keyring, EntriesWrittenReadAndRemovedAreSeenBySecretTool)
{
    // Without a session bus the test stops here, before a store is made.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    SecretStore store(std::make_unique<platform::KeychainSecretBackend>(kService));
    // The length is given because the zero byte would otherwise end the literal after "tok". The
    // seven bytes also include 0xff, which is not valid UTF-8, so a path that treats the value as
    // text would damage it.
    const QByteArray value("tok\0en\xff", 7);

    const SecretReply written = wait([&](SecretStore::Done done) { store.write("member", value, done); });
    ASSERT_TRUE(written.ok()) << written.error.message().toStdString();
    // Bytes are kept as Base64 text beside the entry's type.
    const auto seen = lookup("member");
    ASSERT_TRUE(seen.ok()) << seen.err.constData();
    EXPECT_EQ(QByteArray::fromBase64(seen.out.trimmed()), value);

    const SecretReply read = wait([&](SecretStore::Done done) { store.read("member", done); });
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.data, value);

    // An entry another program stored under the same schema as text reads
    // back as that text.
    ASSERT_TRUE(runTool("secret-tool",
                        {"store", "--label=from tool", "xdg:schema", "org.qt.keychain", "type", "plaintext", "user",
                         "other", "server", kService},
                        QByteArray("plain text"))
                    .ok());
    const SecretReply other = wait([&](SecretStore::Done done) { store.read("other", done); });
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(other.data, QByteArray("plain text"));

    const SecretReply removed = wait([&](SecretStore::Done done) { store.remove("member", done); });
    ASSERT_TRUE(removed.ok());
    EXPECT_FALSE(lookup("member").ok());
    const SecretReply gone = wait([&](SecretStore::Done done) { store.read("member", done); });
    // Reading a missing entry is a success without data, not an error; removing it a second time
    // succeeds as well.
    EXPECT_TRUE(gone.ok());
    EXPECT_FALSE(gone.data.has_value());
    const SecretReply removedAgain = wait([&](SecretStore::Done done) { store.remove("member", done); });
    EXPECT_TRUE(removedAgain.ok());
}

TEST(Keyring, QueuedChangesOfOneEntryAreNotLost)
{
    SecretStore store(std::make_unique<platform::KeychainSecretBackend>(kService));
    int answered = 0;
    for (int i = 0; i < 8; ++i) {
        // The loop queues eight changes without processing events in between. If two of them read
        // the same value, one increment would be lost and the entry would end below 8.
        store.modify(
            "counter",
            [](const std::optional<QByteArray> &current) {
                // A missing entry counts as 0, so the first change writes 1 and the eighth writes
                // 8.
                return std::optional<QByteArray>(QByteArray::number(current.value_or("0").toInt() + 1));
            },
            [&](const SecretReply &r) {
                EXPECT_TRUE(r.ok()) << r.error.message().toStdString();
                ++answered;
            });
    }
    // This limit covers the eight changes together, not each one.
    const QDeadlineTimer deadline(60000);
    while (answered < 8 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(answered, 8);
    const auto seen = lookup("counter");
    ASSERT_TRUE(seen.ok());
    EXPECT_EQ(QByteArray::fromBase64(seen.out.trimmed()), QByteArray("8"));
}

} // namespace
