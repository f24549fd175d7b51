/*
 * Serves reads, writes and removals from a shared hash, with the outcome fixed when start is
 * called and delivered afterwards through the main-thread dispatch. Changing the flags later
 * doesn't alter an answer already queued.
 */
#include "tests/support/MemorySecretBackend.h"

#include "platform/foundation/Dispatch.h"

namespace quiblet::test {

MemorySecretBackend::MemorySecretBackend(std::shared_ptr<Entries> entries)
    : m_entries(std::move(entries))
{
}

void MemorySecretBackend::start(Operation operation, const QString &key, const QByteArray &data, Done done)
{
    ++m_entries->started;
    // The operation has been counted in started, but done is dropped and the values stay
    // unchanged.
    if (m_entries->silent) return;
    platform::SecretReply reply;
    if (m_entries->failing) {
        reply.error = platform::Error{platform::SecretReply::kErrorDomain, platform::SecretReply::kUnavailable, {}};
    } else if (operation == Operation::Read) {
        // A missing key isn't an error: the reply keeps its initial data.
        if (m_entries->values.contains(key)) reply.data = m_entries->values.value(key);
    } else if (operation == Operation::Write) {
        m_entries->values.insert(key, data);
    } else {
        m_entries->values.remove(key);
    }
    platform::dispatchMain(nullptr, [done = std::move(done), reply] { done(reply); });
}

} // namespace quiblet::test
