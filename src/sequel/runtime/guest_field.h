// Typed offsets inside guest records.  A field's declaration carries its
// guest type, so the width of every read and write follows from the name:
//   T2Field<T>   one value of guest type T at a byte offset (float, int32_t,
//                uint32_t for words and GuestAddr pointer words, uint8_t ...);
//   T2Array<T>   consecutive values of type T from a byte offset;
//   T2Sub        a record inside the record (a T2CarState in a T2Car ...):
//                an address, never a value.
// t2_get / t2_set read and write a field of the record at `base` through the
// little-endian accessors of guest.h and compile to the same code: a float
// reads as double and stores rounded as t2_wr_f32 does; t2_get_bits and
// t2_set_bits move a float field's bits unchanged.  t2_addr gives a field's
// guest address for bulk copies and for passing on.  Record sizes stay plain
// numbers, so a size can never stand where a field is expected.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "sequel/runtime/guest.h"

template <class T>
concept T2GuestScalar = std::is_same_v<T, float> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> ||
                        std::is_same_v<T, int16_t> || std::is_same_v<T, uint16_t> || std::is_same_v<T, int8_t> ||
                        std::is_same_v<T, uint8_t>;

// The value a read gives: floats widen to double, the routines compute in double.
template <class T>
using T2Value = std::conditional_t<std::is_same_v<T, float>, double, T>;

template <T2GuestScalar T>
struct T2Field {
    uint32_t off = 0;  // the byte offset: spelt out where arithmetic needs it
};

template <T2GuestScalar T>
struct T2Array {
    uint32_t off = 0;  // element 0
    static constexpr uint32_t stride = sizeof(T);
};

struct T2Sub {
    uint32_t off = 0;
};

template <T2GuestScalar T>
constexpr GuestAddr t2_addr(GuestAddr base, T2Field<T> f) { return base + f.off; }
template <T2GuestScalar T>
constexpr GuestAddr t2_addr(GuestAddr base, T2Array<T> a, uint32_t i = 0) { return base + a.off + T2Array<T>::stride * i; }
constexpr GuestAddr t2_addr(GuestAddr base, T2Sub s) { return base + s.off; }

template <T2GuestScalar T>
inline T2Value<T> t2_load(GuestAddr a) {
    if constexpr (std::is_same_v<T, float>) return t2_rd_f32(a);
    else if constexpr (std::is_same_v<T, int32_t>) return t2_rd_i32(a);
    else if constexpr (std::is_same_v<T, uint32_t>) return t2_rd_u32(a);
    else if constexpr (std::is_same_v<T, int16_t>) return t2_rd_i16(a);
    else if constexpr (std::is_same_v<T, uint16_t>) return t2_rd_u16(a);
    else if constexpr (std::is_same_v<T, int8_t>) return t2_rd_i8(a);
    else return t2_rd_u8(a);
}
template <T2GuestScalar T>
inline void t2_store(GuestAddr a, T2Value<T> v) {
    if constexpr (std::is_same_v<T, float>) t2_wr_f32(a, v);
    else if constexpr (std::is_same_v<T, int32_t>) t2_wr_i32(a, v);
    else if constexpr (std::is_same_v<T, uint32_t>) t2_wr_u32(a, v);
    else if constexpr (std::is_same_v<T, int16_t>) t2_wr_i16(a, v);
    else if constexpr (std::is_same_v<T, uint16_t>) t2_wr_u16(a, v);
    else if constexpr (std::is_same_v<T, int8_t>) t2_wr_u8(a, (uint8_t)v);
    else t2_wr_u8(a, v);
}

// The value argument converts as it does for the matching t2_wr_*.
template <T2GuestScalar T>
inline T2Value<T> t2_get(GuestAddr base, T2Field<T> f) { return t2_load<T>(base + f.off); }
template <T2GuestScalar T>
inline void t2_set(GuestAddr base, T2Field<T> f, std::type_identity_t<T2Value<T>> v) { t2_store<T>(base + f.off, v); }
template <T2GuestScalar T>
inline T2Value<T> t2_get(GuestAddr base, T2Array<T> a, uint32_t i) { return t2_load<T>(t2_addr(base, a, i)); }
template <T2GuestScalar T>
inline void t2_set(GuestAddr base, T2Array<T> a, uint32_t i, std::type_identity_t<T2Value<T>> v) {
    t2_store<T>(t2_addr(base, a, i), v);
}

// A float field's bits as they stand (copies, dumps, tests).
inline uint32_t t2_get_bits(GuestAddr base, T2Field<float> f) { return t2_rd_f32_bits(base + f.off); }
inline void t2_set_bits(GuestAddr base, T2Field<float> f, uint32_t bits) { t2_wr_f32_bits(base + f.off, bits); }
inline uint32_t t2_get_bits(GuestAddr base, T2Array<float> a, uint32_t i) { return t2_rd_f32_bits(t2_addr(base, a, i)); }
inline void t2_set_bits(GuestAddr base, T2Array<float> a, uint32_t i, uint32_t bits) {
    t2_wr_f32_bits(t2_addr(base, a, i), bits);
}

// A field of a record's host bytes (a t2_guest_span), as the typed accessors
// read and write it there: the guest type's value as it is stored (a float
// stays float), the bytes of `v` stored unchanged.
template <T2GuestScalar T>
inline T t2_host_get(const uint8_t *b, T2Field<T> f) {
    T v;
    std::memcpy(&v, b + f.off, sizeof v);
    return v;
}
template <T2GuestScalar T>
inline void t2_host_set(uint8_t *b, T2Field<T> f, T v) {
    std::memcpy(b + f.off, &v, sizeof v);
}
