#pragma once
// Asks for access to a folder that the application may not read, keeping
// the permission for later runs (the security-scoped bookmarks of a
// sandboxed desktop).
//
// Linux has no such sandbox: whatever the user may read is readable, and
// nothing can be granted beyond that. The shared helper therefore never
// grants; a platform with a sandbox, or a test, installs its own.
// Main thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace platform {

class FolderAccess {
public:
    virtual ~FolderAccess() = default;

    // Asks for `folder`. When access is given, `granted` runs later on the
    // main thread, unless `context` is gone by then; otherwise it never runs.
    virtual void requestAccess(const QString &folder, QObject *context, std::function<void()> granted);

    static FolderAccess &shared();
    // Replaces the shared helper (nullptr restores the default one).
    static void setShared(std::unique_ptr<FolderAccess> helper);
};

} // namespace platform
