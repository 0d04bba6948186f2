// The time text.
#include "sequel/runtime/guest_math.h"

#include <cstdio>

int t2_time_text(char *out, size_t cap, double seconds) {
    if (t2_time_is_empty(seconds)) return std::snprintf(out, cap, "--:--:--");
    int32_t n = f2i(seconds);
    int32_t hundredths = f2i((seconds - (double)n) * 100.0);
    return std::snprintf(out, cap, "%02d:%02d:%02d", (int)t2_div32(n, 60), (int)t2_mod32(n, 60), (int)hundredths);
}
