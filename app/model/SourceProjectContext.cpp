/*
 * Holds the process-wide context in a function-local static that owns it, so a pointer from
 * shared() lasts only until the next setShared().
 */
#include "app/model/SourceProjectContext.h"

namespace {
std::unique_ptr<SourceProjectContext> &installed()
{
    static std::unique_ptr<SourceProjectContext> context;
    return context;
}
} // namespace

SourceProjectContext::~SourceProjectContext() = default;

SourceProjectContext *SourceProjectContext::shared()
{
    return installed().get();
}

void SourceProjectContext::setShared(std::unique_ptr<SourceProjectContext> context)
{
    installed() = std::move(context);
}
