// The small shared rules of the sequel's race and menus: the heading of a
// ground vector, the kept sines and cosines, bringing angles into range,
// angles in 2048 units, and the empty time with the time text.  The angle constants are the sequel's own
// single-precision values, held as doubles because the routines compute in
// double.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/arith.h"
#include "sequel/runtime/guest.h"

constexpr double T2_PI_2 = (double)1.5707964f;
constexpr double T2_PI = (double)3.1415927f;
constexpr double T2_2PI = (double)6.2831855f;

// The empty time: no record, no lap yet.
constexpr uint32_t T2_EMPTY_TIME_BITS = 0x4560FFFC;
constexpr float T2_EMPTY_TIME_F = std::bit_cast<float>(T2_EMPTY_TIME_BITS);
constexpr double T2_EMPTY_TIME = (double)T2_EMPTY_TIME_F;
static_assert(T2_EMPTY_TIME_F == 3599.999f);

// std::atan(x), whose answer at a zero is the zero itself (its sign kept):
// the level ground's slopes, pitch and roll need no arctangent.
inline double t2_atan(double x) { return x == 0.0 ? x : std::atan(x); }

// The heading of the ground vector (a, b): pi/2 when b is 0, else
// atan(|a / b|); then pi minus that when b > 0; then 2 pi minus the result
// when a < 0.  In [0, 2 pi) for finite input: +x gives pi/2, +z pi, -x 3 pi/2
// and -z 0 (a heading h points along (sin h, -cos h)).
inline double t2_heading(double a, double b) {
    double h = b == 0.0 ? T2_PI_2 : t2_atan(std::fabs(a / b));
    if (b > 0.0) h = T2_PI - h;
    if (a < 0.0) h = T2_2PI - h;
    return h;
}

// std::sin(x) and std::cos(x).  A step turns the same few angles many times
// (a car's heading for each corner and wheel, its slip, its level pitch and
// roll), so the answers of the last angles are kept by their bits, a slot
// per hash; a zero needs none (its sine is itself, its cosine 1), so no
// slot holds a zero's bits and the empty table answers nothing.  One table
// per thread: the answers are the same on every thread, the slots are not
// shared.
struct T2SinCosSlot {
    uint64_t bits;
    double s, c;
};
constexpr int T2_SINCOS_SLOT_BITS = 7;
extern constinit thread_local T2SinCosSlot t2_sincos_slots[1 << T2_SINCOS_SLOT_BITS];
// Works the slot's answers out for x.
void t2_sincos_fill(T2SinCosSlot &slot, double x);
inline void t2_sincos(double x, double *s, double *c) {
    if (x == 0.0) {
        *s = x;
        *c = 1.0;
        return;
    }
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    T2SinCosSlot &slot = t2_sincos_slots[(bits * 0x9E3779B97F4A7C15ull) >> (64 - T2_SINCOS_SLOT_BITS)];
    if (slot.bits != bits) t2_sincos_fill(slot, x);
    *s = slot.s;
    *c = slot.c;
}

// An angle brought into [-pi, pi] by subtracting 2 pi while it is above pi
// and adding 2 pi while it is below -pi.  Bounded: NaN comes back as NaN,
// an infinite or huge angle after ARITH_WRAP_LIMIT steps as it stands.
inline double t2_wrap_pi(double a) {
    for (int i = 0; i < ARITH_WRAP_LIMIT && a > T2_PI; i++) a -= T2_2PI;
    for (int i = 0; i < ARITH_WRAP_LIMIT && a < -T2_PI; i++) a += T2_2PI;
    return a;
}

// The same into [0, 2 pi): adding 2 pi while below 0, subtracting it while
// at or above 2 pi; bounded the same way.
inline double t2_wrap_2pi(double a) {
    for (int i = 0; i < ARITH_WRAP_LIMIT && a < 0.0; i++) a += T2_2PI;
    for (int i = 0; i < ARITH_WRAP_LIMIT && a >= T2_2PI; i++) a -= T2_2PI;
    return a;
}

// Radians to the object records' 2048 units a turn: trunc(a x 1024 / pi)
// AND 0x7FF (NaN and huge angles truncate to INT32_MIN, which gives 0).
inline int32_t t2_angle_2048(double a) { return f2i(a * 1024.0 / T2_PI) & 0x7FF; }

// 1 when the time is the empty time (its exact bits once rounded to f32).
inline bool t2_time_is_empty(double seconds) {
    return std::bit_cast<uint32_t>(t2_round_f32(seconds)) == T2_EMPTY_TIME_BITS;
}

// The time texts of the race's HUD fields and its end screens, which the
// HUD draws (the faces must draw them): the format and the empty time of
// t2_time_text, and the empty split difference of a free run (a blank sign
// before the empty time).
enum T2TimeText { T2TT_FORMAT, T2TT_EMPTY, T2TT_EMPTY_DIFFERENCE, T2TT_COUNT };
constexpr const char *k_t2_time_texts[] = {"%02d:%02d:%02d", "--:--:--", " --:--:--"};
static_assert(sizeof k_t2_time_texts / sizeof *k_t2_time_texts == T2TT_COUNT, "a text for every name");

// The time text: "%02d:%02d:%02d" of the whole minutes, the seconds and the
// hundredths (each truncated), or "--:--:--" for the empty time.  Writes at
// most cap bytes with the terminator; returns the length of the full text.
int t2_time_text(char *out, size_t cap, double seconds);
constexpr size_t T2_TIME_TEXT_CAP = 40;  // room for any time, even a damaged one
