/*
 * Lowers a worker thread's priority in steps and compares the nice values of the worker, of a
 * child it starts and of the test's own thread.
 */
#include "platform/foundation/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Linux keeps a nice value for each thread, so the kernel thread id is passed; the process id
// would read the main thread's.
int currentThreadNice() { return getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid))); }

// Only the calling thread is lowered, threads it starts afterwards inherit
// its level, and the level stops at the lowest there is.
TEST(ThreadPriority, LowersOnlyTheCallingThreadAndWhatItStartsAfter)
{
    const int before = currentThreadNice();
    int lowered = 0, inherited = 0, capped = 0;
    std::thread worker([&] {
        const int start = currentThreadNice();
        platform::lowerCurrentThreadPriority(3);
        lowered = currentThreadNice() - start;
        std::thread child([&] { inherited = currentThreadNice() - start; });
        child.join();
        platform::lowerCurrentThreadPriority(100);
        capped = currentThreadNice();
        platform::lowerCurrentThreadPriority(0);
        platform::lowerCurrentThreadPriority(-5);
        EXPECT_EQ(currentThreadNice(), capped) << "no step, or a negative one, changes nothing";
    });
    worker.join();
    // 19 is the weakest level: from 0 the step of 3 counts in full, from 18 it can add just 1.
    EXPECT_EQ(lowered, std::min(3, 19 - before));
    EXPECT_EQ(inherited, lowered);
    EXPECT_EQ(capped, 19);
    EXPECT_EQ(currentThreadNice(), before) << "the calling thread of the test is untouched";
}

} // namespace
