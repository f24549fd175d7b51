#pragma once
// STROKARA_EXPORT marks the interface of the Strokara shared library: the
// canvas view and its delegate, the brush manager and brush records, the
// picture and canvas helpers, and the exported plain functions (lp...,
// mat4f_..., the brush-file records, brush dynamics, the recognisers).
// Everything else is compiled with hidden visibility and stays inside the
// library. STROKARA_LIBRARY is defined only while the library's own objects
// are compiled. Plain C, so the C headers of the library can include it.

#if defined(STROKARA_LIBRARY)
#define STROKARA_EXPORT __attribute__((visibility("default")))
#else
#define STROKARA_EXPORT
#endif
