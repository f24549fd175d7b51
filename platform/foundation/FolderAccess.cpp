/*
 * Holds the one process-wide helper, whose default version drops each request.
 */
#include "platform/foundation/FolderAccess.h"

namespace platform {

namespace {
std::unique_ptr<FolderAccess> &sharedHelper()
{
    static std::unique_ptr<FolderAccess> helper = std::make_unique<FolderAccess>();
    return helper;
}
} // namespace

void FolderAccess::requestAccess(const QString &, QObject *, std::function<void()>) {}

FolderAccess &FolderAccess::shared() { return *sharedHelper(); }

void FolderAccess::setShared(std::unique_ptr<FolderAccess> helper)
{
    // The previous helper is destroyed here, so a reference from an earlier shared() must not
    // outlive this call.
    sharedHelper() = helper ? std::move(helper) : std::make_unique<FolderAccess>();
}

} // namespace platform
