/*
 * Turns a point first in the y-z plane, then in the x-y plane, reusing each angle's sine and
 * cosine while its value repeats.
 */
#include "world/rotate.h"

#include <cmath>

namespace {

// The sine and cosine of each angle's last value.
struct RotateCache {
    // The defaults are the sine and cosine of 0, so the cache is consistent before its first use.
    float a1 = 0.0f, s1 = 0.0f, c1 = 1.0f;
    float a2 = 0.0f, s2 = 0.0f, c2 = 1.0f;
};
RotateCache g_rotate;

}  // namespace

void r_rotate_reset_run() { g_rotate = RotateCache{}; }

void r_rotate_two_angles(float out[3], float a1, float a2, float x, float y, float z) {
    RotateCache &r = g_rotate;
    float y1 = y, z1 = z;
    if (a1 != 0.0f) {
        if (a1 != r.a1) {
            r.a1 = a1;
            r.s1 = std::sin(a1);
            r.c1 = std::cos(a1);
        }
        y1 = y * r.c1 + z * r.s1;
        z1 = z * r.c1 - y * r.s1;
    }
    float x2 = x, y2 = y1;
    if (a2 != 0.0f) {
        if (a2 != r.a2) {
            r.a2 = a2;
            r.s2 = std::sin(a2);
            r.c2 = std::cos(a2);
        }
        // Must use y1, not y: the second turn acts on the first one's result.
        x2 = x * r.c2 - y1 * r.s2;
        y2 = x * r.s2 + y1 * r.c2;
    }
    out[0] = x2;
    out[1] = y2;
    out[2] = z1;
}
