#pragma once

namespace platform {

// Keeps freed heap memory in the process instead of handing it back to the
// kernel. Mesa's software rasteriser allocates and frees its vertex stores
// on each draw call; with glibc's default trim threshold every free at the
// top of the heap is returned and the next draw faults each page in again,
// which can cost more than the drawing itself for small canvas dabs.
//
// A process-wide allocator setting: the application decides, so only a
// program's main calls it (the canvas library never does), once, before it
// starts other threads. Later calls do nothing; without glibc it does
// nothing.
void retainFreedHeapForDrawing();

} // namespace platform
