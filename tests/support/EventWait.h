#pragma once
// Runs the main thread's event loop until a condition holds, for tests of
// work that answers on the main thread.

#include <functional>

namespace quiblet::test {

// True once `done` holds; false when `timeoutMs` passed first.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 15000);

} // namespace quiblet::test
