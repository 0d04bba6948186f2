// Arithmetic helpers shared by every subsystem.
#pragma once

#include <cmath>
#include <cstdint>

// Float to integer as the game's code does it: truncation toward zero, and
// -2147483648 for NaN and values outside the 32-bit range (a plain cast is
// undefined there).
inline int32_t f2i(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return (int32_t)v;
}
inline int32_t f2i(float v) { return f2i((double)v); }

// v held within lo..hi: lo below it, hi above it, else v; a NaN compares
// false both ways and comes back as it is.  Unlike std::clamp, lo above hi
// is no fault (lo wins).  The three must be of one type, so that no caller
// widens or narrows on the way.
template <typename T>
constexpr T clamp_to(T v, T lo, T hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// Loops that "add 2 pi until" get this bound, so a NaN or a damaged value
// cannot hang them.
constexpr int ARITH_WRAP_LIMIT = 64;
