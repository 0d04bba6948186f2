// The LZW encoder whose output the game's unpacker reads back exactly.
//
// The unpacker adds each table entry one code later than the encoder makes
// it, so it also widens its codes one code later: the width of each code is
// taken from the unpacker's state, not the encoder's own.
#include <algorithm>
#include <unordered_map>

#include "mkgame.h"

namespace {

struct BitWriter {
    Bytes out;
    uint64_t acc = 0;
    int bits = 0;
    void put(uint32_t code, int width) {
        acc |= (uint64_t)code << bits;
        bits += width;
        while (bits >= 8) {
            out.push_back((uint8_t)acc);
            acc >>= 8;
            bits -= 8;
        }
    }
    Bytes finish() {
        if (bits > 0) out.push_back((uint8_t)acc);
        acc = 0;
        bits = 0;
        return out;
    }
};

// The unpacker's code width when it reads the k-th code after a clear.
int reader_width(int k) {
    int added = k == 0 ? 0 : std::min(k - 1, 4096 - 258);
    int next_free = 258 + added;
    if (next_free >= 2048) return 12;
    if (next_free >= 1024) return 11;
    if (next_free >= 512) return 10;
    return 9;
}

}  // namespace

Bytes mk_lzw_pack_codes(const std::vector<int> &codes) {
    BitWriter w;
    int k = 0;
    for (int c : codes) {
        w.put((uint32_t)c, reader_width(k));
        k = c == 256 ? 0 : k + 1;
    }
    return w.finish();
}

Bytes mk_lzw_encode(const Bytes &data, const MkLzwOptions &opt) {
    BitWriter w;
    int k = 0;
    auto emit = [&](int code) {
        w.put((uint32_t)code, reader_width(k));
        k++;
    };
    std::unordered_map<uint32_t, int> dict;
    int next = 258;
    if (!data.empty()) {
        int cur = data[0];
        for (size_t i = 1; i < data.size(); i++) {
            uint8_t c = data[i];
            uint32_t key = ((uint32_t)cur << 8) | c;
            auto it = dict.find(key);
            if (it != dict.end()) {
                cur = it->second;
                continue;
            }
            emit(cur);
            if (next <= 4095) dict.emplace(key, next++);
            cur = c;
            bool full = next > 4095;
            if ((opt.clear_when_full && full) || (opt.clear_every > 0 && k >= opt.clear_every)) {
                emit(256);
                dict.clear();
                next = 258;
                k = 0;
            }
        }
        emit(cur);
    }
    if (opt.stop_code) emit(257);
    return w.finish();
}
