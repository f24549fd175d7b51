#include "platform/foundation/HeapTuning.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void retainFreedHeapForDrawing()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        // Up to 128 MB of freed memory stays mapped; blocks up to 32 MB (a
        // 1920 x 1080 RGBA picture is 8 MB) come from the heap, as glibc's
        // own adaptive threshold would give them, which setting the trim
        // threshold switches off.
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    });
#endif
}

} // namespace platform
