/*
 * Appends numbers to a byte buffer lowest byte first, whatever the host's own order, and text
 * without a length or closing zero.
 */
#include <cstring>

#include "mkgame.h"

void mk_put_u8(Bytes &b, uint32_t v) { b.push_back((uint8_t)v); }
void mk_put_u16(Bytes &b, uint32_t v) {
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}
void mk_put_u32(Bytes &b, uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back((uint8_t)(v >> (8 * i)));
}
void mk_put_i32(Bytes &b, int32_t v) { mk_put_u32(b, (uint32_t)v); }
void mk_put_f32(Bytes &b, float v) {
    uint32_t u;
    // Copies the float's bit pattern; a cast would convert its value.
    std::memcpy(&u, &v, 4);
    mk_put_u32(b, u);
}
void mk_put_text(Bytes &b, const std::string &s) { b.insert(b.end(), s.begin(), s.end()); }
Bytes mk_bytes(const std::string &s) { return Bytes(s.begin(), s.end()); }
