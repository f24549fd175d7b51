#pragma once

namespace strokara {

// Keeps freed heap memory in the process instead of handing it back to the
// kernel after every draw. Mesa's software rasteriser allocates and frees its
// vertex stores on each draw call; with glibc's default trim threshold every
// free at the top of the heap is returned and the next draw faults each page
// in again, which costs several times the drawing itself for small dabs.
// Called once per process when the first canvas context is made; later calls
// do nothing. Without glibc it does nothing.
void retainFreedHeapForDrawing();

} // namespace strokara
