#pragma once

namespace platform {

// Lowers the calling thread's scheduling priority by `steps` nice levels
// (Linux keeps a nice value per thread; threads the caller starts later
// inherit it). For work that runs ahead of need, such as decoding the next
// frames of a playing clip, so that the work a frame is waiting for gets the
// processors first. Lowering needs no privilege; failures are ignored.
void lowerCurrentThreadPriority(int steps);

} // namespace platform
