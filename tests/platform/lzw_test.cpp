#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mkgame.h"
#include "platform/pak.h"

namespace {

Bytes unpack(const Bytes &packed, size_t out_size, int32_t *result) {
    Bytes out(out_size + 1, 0xEE);
    *result = lzw_unpack(packed.data(), (int32_t)packed.size(), out.data(), (int32_t)out_size);
    out.resize(out_size);
    return out;
}

// Data that fills the table fast: few repeats, so nearly every code makes
// a new entry.
Bytes noisy(size_t n, uint32_t seed) {
    Bytes b(n);
    for (auto &x : b) {
        seed = seed * 1664525u + 1013904223u;
        x = (uint8_t)(seed >> 24);
    }
    return b;
}

Bytes repetitive(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++) b[i] = (uint8_t)("abcabcabd"[i % 9] + (i / 5000));
    return b;
}

}  // namespace

struct RoundTrip {
    const char *what;
    Bytes data;
    MkLzwOptions opt;
};

TEST(Lzw, RoundTripsAcrossEveryWidthAndAFullTable) {
    std::vector<RoundTrip> cases = {
        {"empty", {}, {}},
        {"one byte", {42}, {}},
        {"9 to 10 bits", noisy(300, 1), {}},
        {"to 11 bits", noisy(900, 2), {}},
        {"to 12 bits", noisy(2500, 3), {}},
        {"table full, cleared", noisy(20000, 4), {}},
        {"table full, kept at 12 bits", noisy(20000, 5), {true, false, 0}},
        {"long repeats", repetitive(60000), {}},
        {"long repeats, table kept full", repetitive(60000), {true, false, 0}},
        {"clear every 100 codes", noisy(5000, 6), {true, true, 100}},
        {"all one byte", Bytes(10000, 'z'), {}},
    };
    for (const auto &c : cases) {
        Bytes packed = mk_lzw_encode(c.data, c.opt);
        int32_t r;
        Bytes out = unpack(packed, c.data.size(), &r);
        EXPECT_EQ(r, (int32_t)c.data.size()) << c.what;
        EXPECT_EQ(out, c.data) << c.what;
    }
}

TEST(Lzw, ClearCodeMidStreamStartsAFreshTable) {
    // After the clear, 258 is defined afresh: "ab" before it, "cd" after.
    Bytes packed = mk_lzw_pack_codes({'a', 'b', 258, 256, 'c', 'd', 258, 257});
    int32_t r;
    Bytes out = unpack(packed, 8, &r);
    EXPECT_EQ(r, 8);
    EXPECT_EQ(std::string(out.begin(), out.end()), "ababcdcd");
}

TEST(Lzw, StreamWithoutStopCodeGivesWhatWasWritten) {
    Bytes data = noisy(1000, 9);
    MkLzwOptions no_stop;
    no_stop.stop_code = false;
    Bytes packed = mk_lzw_encode(data, no_stop);
    int32_t r;
    Bytes out = unpack(packed, data.size() + 50, &r);
    EXPECT_EQ(r, (int32_t)data.size());
    out.resize(data.size());
    EXPECT_EQ(out, data);
}

TEST(Lzw, BadCodes) {
    int32_t r;
    unpack(mk_lzw_pack_codes({300, 257}), 10, &r);
    EXPECT_EQ(r, -1) << "a first code of 300";
    unpack(mk_lzw_pack_codes({258, 257}), 10, &r);
    EXPECT_EQ(r, -1) << "the next free code with no previous one";
    unpack(mk_lzw_pack_codes({'a', 'b', 261, 257}), 10, &r);
    EXPECT_EQ(r, -1) << "a code above the next free one";
}

TEST(Lzw, KwKwKIsThePreviousStringAndItsFirstByte) {
    // 'a', then 258 which is being defined: "a" + 'a'; then 259 = "aa" + 'a'.
    Bytes packed = mk_lzw_pack_codes({'a', 258, 259, 257});
    int32_t r;
    Bytes out = unpack(packed, 6, &r);
    EXPECT_EQ(r, 6);
    EXPECT_EQ(std::string(out.begin(), out.end()), "aaaaaa");
}

TEST(Lzw, OutputIsCutAtItsSize) {
    Bytes data = repetitive(5000);
    Bytes packed = mk_lzw_encode(data);
    int32_t r;
    Bytes out = unpack(packed, 1234, &r);
    EXPECT_EQ(r, 1234);
    EXPECT_EQ(out, Bytes(data.begin(), data.begin() + 1234));
    Bytes buf(8, 0xEE);
    EXPECT_EQ(lzw_unpack(packed.data(), (int32_t)packed.size(), buf.data(), 0), 0);
    EXPECT_EQ(buf[0], 0xEE);
}

TEST(Lzw, TruncatedStreamNeverReadsPastItsBytes) {
    Bytes data = noisy(3000, 11);
    Bytes packed = mk_lzw_encode(data);
    for (size_t cut : {size_t(0), size_t(1), size_t(2), packed.size() / 2, packed.size() - 3}) {
        Bytes part(packed.begin(), packed.begin() + (long)cut);
        int32_t r;
        unpack(part, data.size(), &r);
        EXPECT_LT(r, (int32_t)data.size()) << cut;
    }
}

namespace {

// Sound streams of every kind and damaged ones: the table through every
// width, full and kept or cleared, long strings, the KwKwK case, bad codes,
// cut streams, flipped bits and garbage.
std::vector<Bytes> sound_and_damaged_streams() {
    std::vector<Bytes> streams = {
        mk_lzw_encode(noisy(300, 1)),
        mk_lzw_encode(noisy(2500, 3)),
        mk_lzw_encode(noisy(20000, 4)),
        mk_lzw_encode(noisy(20000, 5), {true, false, 0}),
        mk_lzw_encode(repetitive(60000), {true, false, 0}),
        mk_lzw_encode(noisy(5000, 6), {true, true, 100}),
        mk_lzw_encode(Bytes(10000, 'z')),
        mk_lzw_encode(Bytes(70000, 'q'), {true, false, 0}),  // strings up to the longest a table holds
        mk_lzw_pack_codes({'a', 258, 259, 257}),
        mk_lzw_pack_codes({300, 257}),
        mk_lzw_pack_codes({258, 257}),
        mk_lzw_pack_codes({'a', 'b', 261, 257}),
        mk_lzw_pack_codes({'a', 256, 258, 257}),
    };
    const Bytes whole = mk_lzw_encode(noisy(3000, 11));
    for (size_t cut : {size_t(1), size_t(2), whole.size() / 2, whole.size() - 3})
        streams.emplace_back(whole.begin(), whole.begin() + (long)cut);
    uint32_t seed = 77;
    for (int k = 0; k < 200; k++) {
        Bytes b = k % 2 ? whole : mk_lzw_encode(repetitive(4000 + 37 * (size_t)k));
        for (int f = 0; f <= k % 5; f++) {
            seed = seed * 1664525u + 1013904223u;
            b[(seed >> 8) % b.size()] ^= (uint8_t)(1u << (seed >> 29));
        }
        streams.push_back(b);
    }
    for (int k = 0; k < 50; k++) streams.push_back(noisy(64 + 97 * (size_t)k, 1000 + (uint32_t)k));  // garbage
    return streams;
}

// The unpacker as the format reads plainly: each code's string collected
// down its prefixes and written a byte at a time.
int32_t plain_unpack(const Bytes &packed, uint8_t *out, int32_t out_size) {
    if (out_size <= 0 || packed.empty()) return 0;
    uint16_t prefix[4096];
    uint8_t suffix[4096], stack[4100];
    int width = 9, next_free = 258, prev = -1;
    int32_t written = 0;
    uint64_t bit = 0;
    const uint64_t bits = packed.size() * 8;
    while (bit + (uint64_t)width <= bits) {
        uint32_t v = 0;
        for (uint64_t k = 0; k < 3; k++)
            if ((bit >> 3) + k < packed.size()) v |= (uint32_t)packed[(bit >> 3) + k] << (8 * k);
        const int code = (int)((v >> (bit & 7)) & ((1u << width) - 1));
        bit += (uint64_t)width;
        if (code == 257) break;
        if (code == 256) {
            width = 9;
            next_free = 258;
            prev = -1;
            continue;
        }
        int depth = 0, c = code;
        if (code > next_free || (code == next_free && prev < 0)) return -1;
        if (code == next_free) c = prev;
        while (c >= 256) {
            if (depth >= 4096) return -1;
            stack[depth++] = suffix[c];
            c = prefix[c];
        }
        stack[depth++] = (uint8_t)c;
        const uint8_t first = (uint8_t)c;
        for (int i = depth - 1; i >= 0 && written < out_size; i--) out[written++] = stack[i];
        if (code == next_free && written < out_size) out[written++] = first;
        if (prev >= 0 && next_free <= 4095) {
            prefix[next_free] = (uint16_t)prev;
            suffix[next_free] = first;
            next_free++;
            if (next_free == 512 || next_free == 1024 || next_free == 2048) width++;
        }
        prev = code;
        if (written >= out_size) break;
    }
    return written;
}

}  // namespace

// The unpacker copies each string out of the output it has already written;
// the plain decoder walks the prefixes.  They agree on every stream and size,
// in the count and in every byte of the buffer: nothing past the count is
// touched.
TEST(Lzw, TheUnpackerIsThePlainDecoderByteForByte) {
    const std::vector<Bytes> streams = sound_and_damaged_streams();
    for (size_t i = 0; i < streams.size(); i++) {
        const Bytes &p = streams[i];
        for (int32_t size : {1, 2, 15, 16, 17, 1234, 3000, 20000, 60000, 70000, 75000}) {
            Bytes fast((size_t)size + 64, 0xEE), plain((size_t)size + 64, 0xEE);
            for (size_t k = 0; k < fast.size(); k++) fast[k] = plain[k] = (uint8_t)(k * 7 + 3);
            const int32_t r = lzw_unpack(p.data(), (int32_t)p.size(), fast.data(), size);
            ASSERT_EQ(r, plain_unpack(p, plain.data(), size)) << "stream " << i << ", size " << size;
            ASSERT_EQ(fast, plain) << "stream " << i << ", size " << size;
        }
    }
}

// The data check counts what a member unpacks to without making its bytes:
// the count is lzw_unpack's own answer for every stream and every size,
// sound or damaged.
TEST(Lzw, TheCountWithoutTheBytesIsTheUnpackersAnswer) {
    const std::vector<Bytes> streams = sound_and_damaged_streams();
    for (size_t i = 0; i < streams.size(); i++) {
        const Bytes &p = streams[i];
        for (int32_t size : {0, 1, 5, 1234, 3000, 70000}) {
            int32_t r;
            unpack(p, (size_t)size, &r);
            ASSERT_EQ(lzw_unpacked_size(p.data(), (int32_t)p.size(), size), r) << "stream " << i << ", size " << size;
        }
    }
}
