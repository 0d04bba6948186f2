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

// Loops that "add 2 pi until" get this bound, so a NaN or a damaged value
// cannot hang them.
constexpr int ARITH_WRAP_LIMIT = 64;
