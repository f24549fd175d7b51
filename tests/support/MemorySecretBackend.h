#pragma once
// A secret-store backend in memory, for tests that need a secret store but
// not the system's secret service. Answers later on the main thread, like
// the real one; can be told to fail or to stay silent.

#include "platform/foundation/SecretBackend.h"

#include <QtCore/QHash>

#include <memory>

namespace quiblet::test {

class MemorySecretBackend : public platform::SecretBackend {
public:
    struct Entries {
        QHash<QString, QByteArray> values;
        bool failing = false;   // every operation fails (kUnavailable)
        bool silent = false;    // no operation ever answers
        int started = 0;
    };

    // The entries may be shared with the test, which looks at them directly.
    explicit MemorySecretBackend(std::shared_ptr<Entries> entries = std::make_shared<Entries>());
    void start(Operation operation, const QString &key, const QByteArray &data, Done done) override;

private:
    std::shared_ptr<Entries> m_entries;
};

} // namespace quiblet::test
