// Replay and ghost files, field by field in little-endian.
#include "mk_replay.h"

Bytes mk_replay_bytes(int track, int steps, int car_row, int laps) {
    Bytes b = mk_bytes(std::string("GVRPL01", 8));
    for (int32_t v : {track, 0, car_row, laps, 1, 0, steps}) mk_put_i32(b, v);
    for (int i = 0; i < steps; i++) {
        mk_put_f32(b, 1.0f);
        mk_put_f32(b, 0.0f);
        mk_put_f32(b, (float)(i % 7 - 3) * 0.1f);
        mk_put_i32(b, i == 10 ? 1 : 0);
        mk_put_f32(b, 100.0f + (float)i);
        mk_put_f32(b, -50.0f * (float)i);
        mk_put_i32(b, i % 50 == 49 ? 1 : 0);
    }
    return b;
}

Bytes mk_ghost_bytes(int count, int index, int car_row, float time) {
    Bytes b;
    for (int32_t v : {30000, count, count, 1, index, 0, car_row}) mk_put_i32(b, v);
    mk_put_f32(b, time);
    mk_put_i32(b, 0);
    for (int i = 0; i < count; i++) {
        for (int32_t v : {40 * i, 0, -300 * i}) mk_put_i32(b, v);
        for (float v : {0.0f, 0.01f * (float)i, 0.0f}) mk_put_f32(b, v);
        mk_put_i32(b, i);
        mk_put_i32(b, i * 3);
        mk_put_f32(b, 0.05f * (float)i);
        mk_put_f32(b, 6.0f + 0.02f * (float)i);
    }
    return b;
}
