// Places, pace and gear shift.
#include "sequel/race/places.h"

#include "sequel/race/geometry.h"
#include "sequel/race/race_words.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"

namespace {

// Ranks the cars, sets how hard the computer cars press relative to the human ones, and handles
// gear changes and tilt limits, all on car records in the memory image. The race step calls
// t2r_places_and_pace, which ranks on every call but recomputes pace only at intervals; the gear
// and tilt routines work on one car and stand alone.
bool is_out(GuestAddr car) { return (t2_get(car, T2CAR_FLAGS) & T2CAR_FLAG_FINISHED) != 0; }

// A finished car keeps the place it has and counts as ahead of every running one. Going up by
// index matters for ties: with progress 10, 30 and 30, car 1 takes place 1, and car 2 also starts
// at 1, finds it taken and moves to 2.
void update_places(int n) {
    for (int i = 0; i < n; i++) {
        const GuestAddr car = t2_car_addr(i);
        if (is_out(car)) continue;
        const double progress = t2_get(car, T2CAR_PROGRESS);
        // The car itself, every car ahead and every car out of the race;
        // cars level with it are ordered by index below.
        int32_t place = 1;
        for (int j = 0; j < n; j++) {
            const GuestAddr other = t2_car_addr(j);
            if (j != i && (progress < t2_get(other, T2CAR_PROGRESS) || is_out(other))) place++;
        }
        for (int j = 0; j < i; j++)
            if (place == t2_get(t2_car_addr(j), T2CAR_PLACE)) place++;
        t2_set(car, T2CAR_PLACE, place);
    }
}

// Pace is interpolated in a row of seven floats by distance from the human cars' mean.
void update_pace(int n) {
    const GuestAddr skills = t2_skills_row(t2_get(T2_RACE_RECORD_ADDR, T2RACE_LEVEL));
    const double clock = t2_rd_f32(T2_RACE_CLOCK_ADDR);
    double sum = 0;
    int humans = 0;
    for (int i = 0; i < n; i++) {
        const GuestAddr car = t2_car_addr(i);
        if (t2_get(car, T2CAR_CONTROLS_WORD) == 0) continue;
        sum += t2_get(car, T2CAR_DISTANCE);
        humans++;
    }
    if (humans == 0) {
        // Entry 3 is the middle of the row, what a car level with the mean would get.
        for (int i = 0; i < n; i++)
            t2_set_bits(t2_car_addr(i), T2CAR_PACE, t2_rd_f32_bits(skills + 12));
        return;
    }
    const double mean = sum / humans;
    for (int i = 0; i < n; i++) {
        const GuestAddr car = t2_car_addr(i);
        if (t2_get(car, T2CAR_CONTROLS_WORD) != 0) continue;
        double pace = 0;
        // Under the caller's timing, the zero written in second 0 stands until second 8.
        if (!(clock < 6.0)) {
            // A car 100000 ahead of the mean gives 4.5, halfway between entries 4 and 5.
            double v = (t2_get(car, T2CAR_DISTANCE) - mean) * 3 / 200000 + 3;
            // Into the row's six spans; a NaN distance takes the bottom.
            if (!(v >= 0.01)) v = 0.01;
            // Keeps k at 5 or less, so that k + 1 stays within the row.
            if (v > 5.99) v = 5.99;
            const int k = f2i(v);
            const double f = v - k;
            pace = (1 - f) * t2_rd_f32(skills + 4u * (uint32_t)k) + f * t2_rd_f32(skills + 4u * (uint32_t)(k + 1));
            if (pace < 0) pace = 0;
        }
        t2_set(car, T2CAR_PACE, pace);
    }
}

}  // namespace

void t2r_places_and_pace() {
    const int n = t2r_car_count();
    update_places(n);
    const uint32_t mode = t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE);
    // In linked and split-screen races the pace is left as it stands.
    if (mode & (T2MODE_LINK2 | T2MODE_LINK1 | T2MODE_SPLIT)) return;
    if (t2_mod32(f2i(t2_rd_f32(T2_RACE_CLOCK_ADDR)), 8) != 0) return;
    if (n < 1) return;
    update_pace(n);
}

// A refused shift changes nothing; gear 0 is accepted.
void t2r_gear_shift(GuestAddr car, int step) {
    const int32_t g = t2_add32(t2_get(car, T2CAR_GEAR), step);
    // The ratio table ends at gear 4 whatever the car's row says.
    if (g > t2_get(car, T2CAR_TOP_GEAR) || g < 0 || g >= T2_GEAR_RATIOS) return;
    if (t2_get(car, T2CAR_SHIFT_TIMER) > 0) return;
    t2_set(car, T2CAR_GEAR, g);
    const double ratio = t2_rd_f32(T2_GEAR_RATIOS_ADDR + 4u * (uint32_t)g);
    // Moves the engine most of the way to the speed the new gear implies: from 5000 with 2000
    // implied, it becomes 2900.
    const double engine = 0.3 * t2_get(car, T2CAR_ENGINE_SPEED) +
                          0.7 * (ratio * t2_get(car, T2CAR_MAX_ENGINE) *
                                 t2_get(t2_car_state(car), T2STATE_DRIVEN_SPEED) / t2_get(car, T2CAR_TOP_SPEED));
    t2_set(car, T2CAR_ENGINE_SPEED, engine);
    // While this is above 0, further shifts are refused.
    t2_set(car, T2CAR_SHIFT_TIMER, 0.5);
}

// An angle of 1.2 is eased towards 0.94; 1.6 is first cut to 1.41 and then eased. Angles within
// the target, and NaN, are left alone.
void t2r_limit_tilt(GuestAddr car, int offset) {
    constexpr double kCut = (double)1.4137168f;     // 0.45 pi
    constexpr double kTarget = (double)0.9424778f;  // 0.3 pi
    const GuestAddr p = car + (GuestAddr)offset;
    const double a = t2_rd_f32(p);
    const double sign = a > 0 ? 1.0 : -1.0;
    if (a > kCut || a < -kCut)
        t2_wr_f32(p, sign * kCut);
    else if (!(a > kTarget || a < -kTarget))
        return;
    t2g_smooth_angle(p, (float)(sign * kTarget), 5);
}
