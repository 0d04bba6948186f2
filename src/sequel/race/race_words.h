// The race record's words that nearly every race module reads, held to the
// host's four-car arrays where they count or name cars.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"

inline uint32_t t2r_mode_word() { return t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE); }

// The race's car count, 0..4.
inline int t2r_car_count() {
    const int32_t n = t2_get(T2_RACE_RECORD_ADDR, T2RACE_CARS);
    return n < 0 ? 0 : n > T2_CARS ? T2_CARS : (int)n;
}

// The car a race variable names (player, ghost, watched car), or -1 when
// the word names none of the four.
inline int t2r_named_car(GuestAddr word) {
    const int32_t i = t2_rd_i32(word);
    return i >= 0 && i < T2_CARS ? (int)i : -1;
}
