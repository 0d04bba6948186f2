// The time text and the kept sines and cosines.
#include "sequel/runtime/guest_math.h"

#include <cmath>
#include <cstdio>

// Keeps sines and cosines by angle bits, and turns seconds into text.
constinit thread_local T2SinCosSlot t2_sincos_slots[1 << T2_SINCOS_SLOT_BITS] = {};

void t2_sincos_fill(T2SinCosSlot &slot, double x) {
    slot.bits = std::bit_cast<uint64_t>(x);
    slot.s = std::sin(x);
    slot.c = std::cos(x);
}

int t2_time_text(char *out, size_t cap, double seconds) {
    // Tested first, since 3599.999 would otherwise print as 59:59:99.
    if (t2_time_is_empty(seconds)) return std::snprintf(out, cap, "%s", k_t2_time_texts[T2TT_EMPTY]);
    int32_t n = f2i(seconds);
    // Only the fraction left after the whole seconds counts: 83.456 leaves 0.456, so 45, giving
    // 01:23:45.
    int32_t hundredths = f2i((seconds - (double)n) * 100.0);
    return std::snprintf(out, cap, k_t2_time_texts[T2TT_FORMAT], (int)t2_div32(n, 60), (int)t2_mod32(n, 60),
                         (int)hundredths);
}
