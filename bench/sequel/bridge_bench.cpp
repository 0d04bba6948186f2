// The host's copy of one tick for drawing: the four cars' snapshots and
// both camera views read out of the memory image through the bridge, in
// microseconds a tick.  Its yardstick, in the same run, is a plain copy of
// the same number of bytes out of the image into the same host records.
#include <benchmark/benchmark.h>

#include <cstring>

#include "sequel/race/t2r.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/runtime_reset.h"

namespace {

constexpr GuestAddr kCamera = 0x140000, kMirror = 0x141000, kRecord = 0x150000;

// Four cars with every word the snapshot reads set, their body objects'
// records in place, and a main and a mirror camera.
void bridge_image() {
    t2_runtime_reset_all();
    t2_guest_reset();
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 4);
    for (int c = 0; c < T2_CARS; c++) {
        const GuestAddr car = t2_car_addr(c);
        t2_set(car, T2CAR_DRAW_STATE_WORD, car + T2CAR_STATE.off);
        for (uint32_t off = 0; off < T2_CAR_SIZE; off += 4) t2_wr_i32(car + off, (int32_t)(off * 7 + (uint32_t)c));
        t2_set(car, T2CAR_BODY_ROW, 10 + c);
        t2_set(t2_obj_row(10 + c), T2OBJ_RECORD_WORD, kRecord + 128u * (uint32_t)c);
    }
    t2_wr_u32(T2_MAIN_CAMERA_WORD, kCamera);
    t2_wr_u32(T2_SECOND_CAMERA_WORD, kMirror);
    t2_wr_i32(T2_SECOND_VIEW_ON_ADDR, 1);
    t2_set(kCamera, T2CAM_MODE, 2);
    t2_set(kMirror, T2CAM_LENS, 35);
}

constexpr size_t kTickBytes = T2_CARS * sizeof(T2CarSnapshot) + 2 * sizeof(T2CameraView);

void BM_T2SnapshotTick(benchmark::State &state) {
    bridge_image();
    T2CarSnapshot cars[T2_CARS];
    T2CameraView views[2];
    for (auto _ : state) {
        for (int c = 0; c < T2_CARS; c++) t2r_car_snapshot(c, &cars[c]);
        t2r_read_view(&views[0]);
        benchmark::DoNotOptimize(t2r_read_second_view(&views[1]));
        benchmark::DoNotOptimize(cars);
        benchmark::DoNotOptimize(views);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kTickBytes);
}
BENCHMARK(BM_T2SnapshotTick)->Unit(benchmark::kMicrosecond);

// The yardstick: the same bytes in one plain copy per record, from the
// cars' states and the cameras.
void BM_T2PlainCopyTick(benchmark::State &state) {
    bridge_image();
    T2CarSnapshot cars[T2_CARS];
    T2CameraView views[2];
    for (auto _ : state) {
        for (int c = 0; c < T2_CARS; c++)
            std::memcpy(&cars[c], t2_guest_ptr(t2_car_state(t2_car_addr(c))), sizeof cars[c]);
        std::memcpy(&views[0], t2_guest_ptr(kCamera + T2CAM_EYE_X.off), sizeof views[0]);
        std::memcpy(&views[1], t2_guest_ptr(kMirror + T2CAM_EYE_X.off), sizeof views[1]);
        benchmark::DoNotOptimize(cars);
        benchmark::DoNotOptimize(views);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kTickBytes);
}
BENCHMARK(BM_T2PlainCopyTick)->Unit(benchmark::kMicrosecond);

}  // namespace
