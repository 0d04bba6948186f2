// The time text and the kept sines and cosines.
#include "sequel/runtime/guest_math.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A small table of answers by the angle's bits, one slot per hash.  A
// slot's bits are never those of a zero (zeros are not looked up), so the
// empty table answers nothing.  One per thread: the answers are the same
// on every thread, the slots are not shared.
struct SinCosSlot {
    uint64_t bits;
    double s, c;
};
constexpr int kSinCosSlots = 128;
thread_local SinCosSlot t_sincos[kSinCosSlots];

}  // namespace

void t2_sincos(double x, double *s, double *c) {
    if (x == 0.0) {
        *s = x;
        *c = 1.0;
        return;
    }
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    SinCosSlot &slot = t_sincos[(bits * 0x9E3779B97F4A7C15ull) >> 57];
    if (slot.bits != bits) {
        slot.bits = bits;
        slot.s = std::sin(x);
        slot.c = std::cos(x);
    }
    *s = slot.s;
    *c = slot.c;
}

int t2_time_text(char *out, size_t cap, double seconds) {
    if (t2_time_is_empty(seconds)) return std::snprintf(out, cap, "--:--:--");
    int32_t n = f2i(seconds);
    int32_t hundredths = f2i((seconds - (double)n) * 100.0);
    return std::snprintf(out, cap, "%02d:%02d:%02d", (int)t2_div32(n, 60), (int)t2_mod32(n, 60), (int)hundredths);
}
