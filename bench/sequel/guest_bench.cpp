// The guest accessors' fast path against a plain array read, the limit of
// what a mapped access can cost.  Addresses walk the image with a stride so
// that every access pays the mapping's test.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "sequel/runtime/guest.h"

namespace {

constexpr uint32_t kWords = 1u << 16;  // 256 KB of the image
constexpr GuestAddr kBase = 0x140000;

void BM_PlainArrayRead(benchmark::State &state) {
    std::vector<uint8_t> plain(kWords * 4, 1);
    uint32_t sum = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kWords; i++) {
            uint32_t v;
            std::memcpy(&v, plain.data() + 4 * i, 4);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kWords);
}
BENCHMARK(BM_PlainArrayRead);

void BM_GuestRead(benchmark::State &state) {
    t2_guest_reset();
    t2_guest_fill(kBase, kWords * 4, 1);
    uint32_t sum = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kWords; i++) sum += t2_rd_u32(kBase + 4 * i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kWords);
}
BENCHMARK(BM_GuestRead);

void BM_GuestReadFloat(benchmark::State &state) {
    t2_guest_reset();
    double sum = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kWords; i++) sum += t2_rd_f32(kBase + 4 * i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kWords);
}
BENCHMARK(BM_GuestReadFloat);

void BM_GuestWrite(benchmark::State &state) {
    t2_guest_reset();
    uint32_t v = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kWords; i++) t2_wr_u32(kBase + 4 * i, v++);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kWords);
}
BENCHMARK(BM_GuestWrite);

// The low-memory words (page cache) for comparison: the slow path.
void BM_GuestLowPageRead(benchmark::State &state) {
    t2_guest_reset();
    uint32_t sum = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < 1024; i++) sum += t2_rd_u32(0x4C000 + 4 * (i & 0x3FB));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * 1024);
}
BENCHMARK(BM_GuestLowPageRead);

}  // namespace

BENCHMARK_MAIN();
