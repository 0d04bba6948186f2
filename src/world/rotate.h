// The two-angle turn shared by the renderer, the ground queries and the
// game driver.
#pragma once

// y1 = y cos a1 + z sin a1, z1 = z cos a1 - y sin a1; then
// x2 = x cos a2 - y1 sin a2, y2 = x sin a2 + y1 cos a2; out = (x2, y2, z1).
// A zero angle skips its step; the sine and cosine of each angle's last value
// are kept for the next call with the same value.
void r_rotate_two_angles(float out[3], float a1, float a2, float x, float y, float z);

void r_rotate_reset_run();
