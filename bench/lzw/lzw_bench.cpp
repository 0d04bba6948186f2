// The unpacker's output rate, the data check's count of the same bytes, and
// the cost of opening container members.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "mkgame.h"
#include "platform/app.h"
#include "platform/gamedir.h"
#include "platform/pak.h"

namespace {

// Text-like and picture-like bytes in turn: words from a small vocabulary,
// then runs of a few colours with noise, the way the game's members look.
Bytes mixed_member(size_t size) {
    Bytes b;
    b.reserve(size);
    uint32_t s = 7;
    auto rnd = [&] { return s = s * 1664525u + 1013904223u; };
    while (b.size() < size) {
        size_t block = 4096 + rnd() % 8192;
        if ((rnd() >> 8) & 1) {
            for (size_t i = 0; i < block; i++) {
                uint32_t w = (rnd() >> 10) % 64;
                for (uint32_t j = 0; j < 2 + w % 6; j++) b.push_back((uint8_t)('a' + (w * 5 + j) % 26));
                b.push_back(' ');
            }
        } else {
            uint8_t colour = (uint8_t)rnd();
            for (size_t i = 0; i < block; i++) {
                if (rnd() % 16 == 0) colour = (uint8_t)(colour + (rnd() % 5) - 2);
                b.push_back(colour);
            }
        }
    }
    b.resize(size);
    return b;
}

void BM_LzwUnpack(benchmark::State &state) {
    static const Bytes data = mixed_member(4u << 20);
    static const Bytes packed = mk_lzw_encode(data);
    Bytes out(data.size() + 1);
    for (auto _ : state) {
        int32_t n = lzw_unpack(packed.data(), (int32_t)packed.size(), out.data(), (int32_t)data.size());
        benchmark::DoNotOptimize(n);
        if (n != (int32_t)data.size()) state.SkipWithError("short unpack");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
    state.counters["ratio"] = (double)packed.size() / (double)data.size();
}
BENCHMARK(BM_LzwUnpack)->Unit(benchmark::kMillisecond);

// The data check's count of the same member's bytes, without making them:
// its peer is the unpack above.
void BM_LzwCount(benchmark::State &state) {
    static const Bytes data = mixed_member(4u << 20);
    static const Bytes packed = mk_lzw_encode(data);
    for (auto _ : state) {
        int32_t n = lzw_unpacked_size(packed.data(), (int32_t)packed.size(), (int32_t)data.size());
        benchmark::DoNotOptimize(n);
        if (n != (int32_t)data.size()) state.SkipWithError("short count");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_LzwCount)->Unit(benchmark::kMillisecond);

// Opening each member of a 200-member container in turn (the container is
// cached after the first open; each open unpacks the member into memory).
void BM_OpenEachMember(benchmark::State &state) {
    std::string dir = std::filesystem::temp_directory_path() / "gvbench_members";
    std::filesystem::remove_all(dir);
    std::vector<MkMember> members;
    for (int i = 0; i < 200; i++) {
        std::string name = "M";  // not "M" + std::to_string(i): a false -Wrestrict of GCC 12 at -O3
        name += std::to_string(i) + ".BIN";
        members.push_back({name, mixed_member(8192 + (size_t)i * 97), i % 2 == 0});
    }
    mk_write_file(dir + "/DATA/BIG.DAT", mk_container_bytes(members));
    mk_make_dirs(dir + "/GFX");
    AppRecord *a = app_make_record_for_test();
    std::snprintf(a->data_dir, sizeof a->data_dir, "%s", dir.c_str());
    app_set_data_folders();
    for (auto _ : state) {
        for (int i = 0; i < 200; i++) {
            FILE *f = pak_open_member(("BIG/M" + std::to_string(i) + ".BIN").c_str());
            if (!f) state.SkipWithError("member did not open");
            else std::fclose(f);
        }
    }
    state.SetItemsProcessed((int64_t)state.iterations() * 200);
    app_free_record_for_test();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenEachMember)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
