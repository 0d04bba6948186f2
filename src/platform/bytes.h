// Little-endian reads over a checked span of bytes.  A field past the end is
// "not there": the reader gives 0 and remembers that it ran out.  And the
// one little-endian word writer of a block the caller sized.
#pragma once

#include <cstdint>
#include <cstring>

struct ByteSpan {
    const uint8_t *data = nullptr;
    uint64_t size = 0;

    bool has(uint64_t off, uint64_t n) const { return off <= size && n <= size - off; }
};

inline uint8_t rd_u8(ByteSpan s, uint64_t off) { return s.has(off, 1) ? s.data[off] : 0; }
inline uint16_t rd_u16(ByteSpan s, uint64_t off) {
    if (!s.has(off, 2)) return 0;
    return (uint16_t)(s.data[off] | (s.data[off + 1] << 8));
}
inline uint32_t rd_u32(ByteSpan s, uint64_t off) {
    if (!s.has(off, 4)) return 0;
    const uint8_t *p = s.data + off;
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
// A 32-bit word into p[0..3], low byte first.
inline void put_u32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

inline int16_t rd_i16(ByteSpan s, uint64_t off) { return (int16_t)rd_u16(s, off); }
inline int32_t rd_i32(ByteSpan s, uint64_t off) { return (int32_t)rd_u32(s, off); }
inline float rd_f32(ByteSpan s, uint64_t off) {
    uint32_t u = rd_u32(s, off);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// A cursor over a span; `ok` turns false at the first read past the end.
struct ByteReader {
    ByteSpan span;
    uint64_t pos = 0;
    bool ok = true;

    ByteReader() = default;
    ByteReader(const uint8_t *data, uint64_t size) : span{data, size} {}
    explicit ByteReader(ByteSpan s) : span(s) {}

    bool need(uint64_t n) {
        if (!span.has(pos, n)) {
            ok = false;
            return false;
        }
        return true;
    }
    uint8_t u8() { return need(1) ? span.data[pos++] : (uint8_t)0; }
    uint32_t u32() { uint32_t v = need(4) ? rd_u32(span, pos) : 0; if (ok) pos += 4; return v; }
    int32_t i32() { return (int32_t)u32(); }
    float f32() { uint32_t u = u32(); float f; std::memcpy(&f, &u, 4); return f; }
    bool bytes(void *dst, uint64_t n) {
        if (!need(n)) return false;
        std::memcpy(dst, span.data + pos, n);
        pos += n;
        return true;
    }
    bool skip(uint64_t n) {
        if (!need(n)) return false;
        pos += n;
        return true;
    }
    bool seek(uint64_t off) {
        if (off > span.size) {
            ok = false;
            return false;
        }
        pos = off;
        return true;
    }
    uint64_t left() const { return pos <= span.size ? span.size - pos : 0; }
};
