// Replay and ghost files, field by field in little-endian.
#include "mk_replay.h"

#include <cstdint>
#include <cstring>
#include <limits>

// Builds replay and ghost files in memory from plain formulas, so the same arguments give the same
// bytes. A replay is a 36-byte header, whose last word is the step count, followed by 28 bytes per
// step. The patch functions depend on that layout: they take a finished replay, overwrite one word
// at a computed offset and hand the result back. mk_damaged_replays uses them to make a set of
// files that each differ from one good replay in a single step field.
Bytes mk_replay_bytes(int track, int steps, int car_row, int laps) {
    // The explicit length 8 keeps the terminating zero, so the seven header words start at byte 8
    // and the steps at 36.
    Bytes b = mk_bytes(std::string("GVRPL01", 8));
    for (int32_t v : {track, 0, car_row, laps, 1, 0, steps}) mk_put_i32(b, v);
    for (int i = 0; i < steps; i++) {
        mk_put_f32(b, 1.0f);
        mk_put_f32(b, 0.0f);
        // Steer cycles through -0.3 to 0.3 in seven steps, well inside the lock of -1..1.
        mk_put_f32(b, (float)(i % 7 - 3) * 0.1f);
        mk_put_i32(b, i == 10 ? 1 : 0);
        mk_put_f32(b, 100.0f + (float)i);
        mk_put_f32(b, -50.0f * (float)i);
        mk_put_i32(b, i % 50 == 49 ? 1 : 0);
    }
    return b;
}

namespace {

Bytes with_word(Bytes b, size_t at, uint32_t v) {
    // A word that would run past the end is not written, and the bytes come back unchanged.
    if (at + 4 <= b.size())
        for (int k = 0; k < 4; k++) b[at + k] = (uint8_t)(v >> (8 * k));
    return b;
}

}  // namespace

// The field's enum value is its byte offset within the step: step 3 starts at 36 + 28 * 3 = 120.
// The float's bits are copied unconverted, so NaN and infinity reach the file as they are.
Bytes mk_replay_with_step(Bytes replay, int step, MkReplayStepField field, float value) {
    uint32_t u;
    std::memcpy(&u, &value, 4);
    return with_word(std::move(replay), 36 + 28 * (size_t)step + (size_t)field, u);
}

// The argument's type picks the overload, so gear and flags need an int32_t; a double literal
// would be ambiguous.
Bytes mk_replay_with_step(Bytes replay, int step, MkReplayStepField field, int32_t value) {
    return with_word(std::move(replay), 36 + 28 * (size_t)step + (size_t)field, (uint32_t)value);
}

Bytes mk_replay_with_header(Bytes replay, MkReplayHeaderField field, int32_t value) {
    return with_word(std::move(replay), (size_t)field, (uint32_t)value);
}

std::vector<MkDamagedReplay> mk_damaged_replays() {
    const Bytes good = mk_replay_bytes(1, 50);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto f = [&](const char *name, int step, MkReplayStepField field, float v, const char *fault) {
        // Steps count from 0 in the file but from 1 in the record, so the damage at step 49 is
        // listed as 50.
        return MkDamagedReplay{name, step + 1, fault, mk_replay_with_step(good, step, field, v)};
    };
    auto i = [&](const char *name, int step, MkReplayStepField field, int32_t v, const char *fault) {
        return MkDamagedReplay{name, step + 1, fault, mk_replay_with_step(good, step, field, v)};
    };
    return {
        f("step_nan_throttle", 0, MK_STEP_THROTTLE, nan, "throttle nan, not within 0..1"),
        f("step_negative_throttle", 3, MK_STEP_THROTTLE, -0.25f, "throttle -0.25, not within 0..1"),
        f("step_inf_brake", 3, MK_STEP_BRAKE, inf, "brake inf, not within 0..1"),
        f("step_big_brake", 3, MK_STEP_BRAKE, 1.5f, "brake 1.5, not within 0..1"),
        f("step_nan_steer", 7, MK_STEP_STEER, nan, "steer nan, beyond the lock of -1..1"),
        f("step_inf_steer", 7, MK_STEP_STEER, -inf, "steer -inf, beyond the lock of -1..1"),
        f("step_huge_steer", 7, MK_STEP_STEER, 1e30f, "steer 1e+30, beyond the lock of -1..1"),
        f("step_steer_past_lock", 7, MK_STEP_STEER, 1.001f, "steer 1.001, beyond the lock of -1..1"),
        i("step_gear_7", 10, MK_STEP_GEAR, 7, "gear step 7, not -1, 0 or 1"),
        i("step_gear_lowest", 10, MK_STEP_GEAR, INT32_MIN, "gear step -2147483648, not -1, 0 or 1"),
        f("step_nan_x", 12, MK_STEP_X, nan, "x nan, not a place"),
        f("step_inf_y", 12, MK_STEP_Y, inf, "y inf, not a place"),
        i("step_flags_8", 12, MK_STEP_FLAGS, 8, "flags 8, not made of 1, 2 and 4"),
        i("step_flags_negative", 12, MK_STEP_FLAGS, -1, "flags -1, not made of 1, 2 and 4"),
        f("step_bad_in_the_middle", 24, MK_STEP_THROTTLE, 2.0f, "throttle 2, not within 0..1"),
        i("step_bad_last", 49, MK_STEP_GEAR, 2, "gear step 2, not -1, 0 or 1"),
    };
}

Bytes mk_ghost_bytes(int count, int index, int car_row, float time) {
    Bytes b;
    // The count stands twice in the header. With the time and the closing zero the header is nine
    // words, 36 bytes, and each sample adds ten words, 40 bytes.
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
