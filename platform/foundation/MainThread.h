#pragma once
// The one check of the main-thread-only singletons (the store, the undo
// history, the editor state, the notification centres, the secret store):
// each accessor calls assertMainThread, so a worker that reaches for one
// ends the program at once with the accessor's name instead of racing with
// the main thread.

namespace platform {

// Whether the caller runs on the application object's thread. Before the
// application object exists only `main` runs, so that counts as the main
// thread.
bool isMainThread();

// Ends the program with a message naming `who` when called off the main
// thread.
void assertMainThread(const char *who);

} // namespace platform
