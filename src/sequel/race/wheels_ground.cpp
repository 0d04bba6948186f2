// The ground under a car's corners; see wheels_ground.h.
#include "sequel/race/wheels_ground.h"

#include <cmath>

#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/world_query.h"

namespace {

// The height of wheel m on the plane through the corners a < b < c, whose
// wheels found ground.  False when the plane stands upright (or the three
// points coincide): no height can be read off it.
bool plane_height(GuestAddr state, int a, int b, int c, int m, int32_t *out) {
    auto corner = [state](int k, int axis) { return t2_rd_f32(t2_state_corner(state, k) + 4 * axis); };
    auto height = [state](int k) { return (double)t2_get(t2_state_wheel(state, k), T2WHEEL_GROUND_HEIGHT); };
    double ax = corner(a, 0), ay = height(a), az = corner(a, 2);
    double d1x = corner(b, 0) - ax, d1y = height(b) - ay, d1z = corner(b, 2) - az;
    double d2x = corner(c, 0) - ax, d2y = height(c) - ay, d2z = corner(c, 2) - az;
    double nx = d1y * d2z - d1z * d2y;
    double ny = d1z * d2x - d1x * d2z;
    double nz = d1x * d2y - d1y * d2x;
    double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(len > 0.0)) return false;
    nx /= len;
    ny /= len;
    nz /= len;
    if (!(ny != 0.0)) return false;
    *out = f2i(ay - ((corner(m, 0) - ax) * nx + (corner(m, 2) - az) * nz) / ny);
    return true;
}

}  // namespace

void t2r_wheels_ground(GuestAddr car) {
    const GuestAddr state = t2_car_state(car);
    bool got[T2_WHEELS];
    int found = 0;
    double sum = 0.0;
    for (int k = 0; k < T2_WHEELS; k++) {
        const GuestAddr corner = t2_state_corner(state, k), w = t2_state_wheel(state, k);
        t2_wr_i32(T2_QUERY_X_ADDR, f2i(t2_rd_f32(corner)));
        t2_wr_i32(T2_QUERY_Z_ADDR, f2i(t2_rd_f32(corner + 8)));
        got[k] = t2_hook_ground_query(0, 0) != 0;
        if (!got[k]) {
            t2_set(w, T2WHEEL_GROUND_FOUND, 0);
            continue;
        }
        for (int c = 0; c < 3; c++) t2_set(w, T2WHEEL_NORMAL, c, (double)t2_rd_i32(T2_GROUND_NORMAL_ADDR + 4 * c));
        int32_t h = t2_rd_i32(T2_GROUND_HEIGHT_ADDR);
        t2_set(w, T2WHEEL_GROUND_HEIGHT, h);
        t2_set(w, T2WHEEL_SURFACE, t2_rd_i32(T2_GROUND_SURFACE_ADDR));
        t2_set(w, T2WHEEL_GROUND_FOUND, 1);
        found++;
        sum += (double)h;
    }
    if (found == 1 || found == 2) {
        int32_t mean = f2i(sum / found);
        for (int k = 0; k < T2_WHEELS; k++) {
            if (got[k]) continue;
            const GuestAddr w = t2_state_wheel(state, k);
            t2_set(w, T2WHEEL_GROUND_FOUND, 1);
            t2_set(w, T2WHEEL_GROUND_HEIGHT, mean);
        }
    } else if (found == 3) {
        int idx[3], n = 0, m = 0;
        for (int k = 0; k < T2_WHEELS; k++) {
            if (got[k]) idx[n++] = k;
            else m = k;
        }
        const GuestAddr w = t2_state_wheel(state, m);
        int32_t h;
        // An upright plane (a car without width or length) makes nothing up:
        // the wheel keeps its last height and stays not found.
        if (plane_height(state, idx[0], idx[1], idx[2], m, &h)) {
            t2_set(w, T2WHEEL_GROUND_HEIGHT, h);
            t2_set(w, T2WHEEL_GROUND_FOUND, 1);
        }
    }
}
