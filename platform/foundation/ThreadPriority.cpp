#include "platform/foundation/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

void lowerCurrentThreadPriority(int steps)
{
    if (steps <= 0) return;
    // With a thread id, PRIO_PROCESS names that one thread on Linux.
    const auto thread = id_t(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (current == -1 && errno != 0) return;
    setpriority(PRIO_PROCESS, thread, std::min(current + steps, 19));
}

} // namespace platform
