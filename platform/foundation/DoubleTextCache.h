#pragma once
// The shortest text that reads back to the same double (std::to_chars),
// remembered for recently written values. Property lists repeat a few
// numbers (sizes, 0, 1, default lengths) thousands of times, and finding
// the shortest digits costs far more than a look-up. One cache per thread
// or per writer: not shared between threads.

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace platform {

class DoubleTextCache {
public:
    // The text of a finite value, valid until the next call.
    std::string_view text(double value)
    {
        const uint64_t bits = std::bit_cast<uint64_t>(value);
        Slot &slot = m_slots[size_t((bits * 0x9E3779B97F4A7C15ull) >> 56)];
        if (slot.length == 0 || slot.bits != bits) {
            const auto result = std::to_chars(slot.text, slot.text + sizeof slot.text, value);
            slot.bits = bits;
            slot.length = uint8_t(result.ptr - slot.text);
        }
        return {slot.text, slot.length};
    }

private:
    struct Slot {
        uint64_t bits = 0;
        uint8_t length = 0; // 0: empty
        char text[31];
    };
    std::array<Slot, 256> m_slots{};
};

} // namespace platform
