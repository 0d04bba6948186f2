// Text into guest memory: the sequel's formatted print and the reader of
// the game's .DTR text tables.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "sequel/runtime/guest.h"

// The most characters one t2_guest_sprintf writes (the terminator follows).
constexpr int T2_SPRINTF_MAX = 511;
// The most characters of one conversion.
constexpr int T2_SPRINTF_CONVERSION_MAX = 255;

// One argument slot of t2_guest_sprintf: 8 bytes, holding an integer in its
// low 32 bits (a GuestAddr for "%s") or the bits of a double.
struct T2Arg {
    uint64_t bits = 0;
    T2Arg() = default;
    template <typename T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
    T2Arg(T v) : bits((uint64_t)(int64_t)v) {}
    T2Arg(double v) { std::memcpy(&bits, &v, 8); }
    T2Arg(float v) : T2Arg((double)v) {}
};

// Formats the guest format string `fmt` with `count` argument slots into
// guest `dst` (at most 512 bytes with the terminator); returns the number of
// characters written.  Conversions d i u x X o c (integers), s (a guest
// string), f g (doubles) and %% are formatted with their flags, width and
// precision ('l' is dropped); anything else is copied as text, so no
// guest-made format ever reaches the host's printf.  Slots past `count`
// read as 0.
int t2_guest_vsprintf(GuestAddr dst, GuestAddr fmt, const T2Arg *args, int count);

template <typename... A>
int t2_guest_sprintf(GuestAddr dst, GuestAddr fmt, A... args) {
    const T2Arg slots[sizeof...(A) + 1] = {T2Arg(args)...};
    return t2_guest_vsprintf(dst, fmt, slots, (int)sizeof...(A));
}

// Reads one section of a DTR text table (a logical file name) into rows of
// guest memory at base + stride x row; returns the number of complete rows.
// At most `max_rows` rows are read, and no field is written past
// max_rows x stride bytes from base.
int t2_dtr_load_section(const char *path, const char *section, GuestAddr base, uint32_t stride, uint32_t row_size,
                        uint32_t max_rows = UINT32_MAX);

// The game's tables read this way, with the room each has in the image.
enum T2DtrTable {
    T2_DTR_CAR_PARAMS,
    T2_DTR_CRUSCOTTI,
    T2_DTR_SKILLS,
    T2_DTR_CD_TRACKS,
    T2_DTR_DAMAGES,
    T2_DTR_TRACK_DATA,
    T2_DTR_OSTACLES,
    T2_DTR_ANIMATIONS,
    T2_DTR_TABLE_COUNT
};
struct T2DtrSection {
    const char *section;
    const char *file;  // a logical name; "%d" twice for the track number
    GuestAddr base;
    uint32_t stride;
    uint32_t row_size;
    uint32_t max_rows;  // the table's room
};
extern const T2DtrSection T2_DTR_SECTIONS[T2_DTR_TABLE_COUNT];
// Loads one of the tables (track: the track number for the track's file).
int t2_dtr_load_table(T2DtrTable which, int track = 0);
