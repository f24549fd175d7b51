#pragma once
// Setting a source's length from a clip dialog: an audio layer ends where
// its medium ends (original length less its trim), and the project the
// source belongs to is marked changed with its play length recomputed.

#include <memory>

class OVSource;

namespace tracks {

void applySourceLength(OVSource &source, double seconds);

} // namespace tracks
