// The main-thread check of the singletons: quiet on the main thread, and a
// worker that reaches for a main-thread-only object ends the program with
// that object's name.
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(MainThreadDeathTest, AWorkerReachingForAMainThreadSingletonEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_TRUE(platform::isMainThread());
    platform::assertMainThread("on the main thread");
    bool onWorker = true;
    std::thread([&] { onWorker = platform::isMainThread(); }).join();
    EXPECT_FALSE(onWorker);
    EXPECT_DEATH(std::thread([] { platform::NotificationCenter::defaultCenter(); }).join(),
                 "NotificationCenter::defaultCenter is used off the main thread");
}

} // namespace
