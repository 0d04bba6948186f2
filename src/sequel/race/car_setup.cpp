// One car made ready for a race; see car_setup.h.
#include "sequel/race/car_setup.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "sequel/race/attitude.h"
#include "sequel/race/car_kinematics.h"
#include "sequel/race/edges.h"
#include "sequel/race/geometry.h"
#include "sequel/race/path.h"
#include "sequel/race/wheels_ground.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/objects.h"
#include "sequel/runtime/sound.h"
#include "sequel/runtime/world_query.h"

namespace {

constexpr int32_t kNoHeight = -100000;      // a corner height before the first ground question
constexpr int32_t kFrontOutline = -250;     // the outline's corners lie ahead of the front wheels
constexpr int32_t kRearOutline = 150;       // and behind the rear ones
constexpr double kSideSpacing = 1000.0;     // the grid's two columns lie this far either side
constexpr double kRowSpacing = 2000.0;      // and its rows this far apart
constexpr uint32_t kWheelNameStride = 8;    // each wheel's two 4-byte block names
constexpr int kSetupWordMax = 4;            // every set-up word is 0..4 but the tyre type
constexpr int kTyreTypes = 3;               // tyre type 0..2, or -1 for the track's own

int refuse(int index, const char *why) {
    std::fprintf(stderr, "tarvok 2: car %d cannot race: %s\n", index, why);
    return T2R_CAR_CANNOT_RACE;
}

// The (x, height, z) offsets of part `index` of the body's part table.
GuestAddr body_part(int32_t body_row, int32_t index) {
    return t2_at(t2_get(t2_obj_row(body_row), T2OBJ_PARTS_WORD), T2_PART_SIZE, index);
}

// The driver's controls block by the race's mode, first match wins.
GuestAddr controls_for(GuestAddr car, int index, uint32_t mode) {
    if (mode & T2MODE_ATTRACT) return 0;
    if (mode & (T2MODE_LINK1 | T2MODE_LINK2)) {
        const int32_t local = t2_get(T2_RACE_RECORD_ADDR, T2RACE_LINK_CAR);
        const int32_t humans = t2_get(T2_RACE_RECORD_ADDR, T2RACE_LINK_PLAYERS);
        t2_guest_fill(t2_addr(car, T2CAR_LINK), T2_CAR_LINK_SIZE, 0);
        t2_set(car, T2CAR_LINK_MARK, index == local ? T2_LINK_LOCAL_MARK : 0);
        if (index == local) return t2_controls_addr(0);
        if (index < humans) return t2_controls_addr(index < local ? index + 1 : index);
        return 0;
    }
    if (index == 0) return t2_controls_addr(0);
    if (mode & T2MODE_TIME_ATTACK) return t2_controls_addr(index);
    if ((mode & T2MODE_SPLIT) && index == 1) return t2_controls_addr(1);
    return 0;
}

// The entry's six set-up words, each 0..4 and the tyre type -1..2: words
// outside their ranges would pick tyre columns and spring rates the
// tables do not have, so the standard set-up replaces them.
void check_setup_words(int index, GuestAddr words) {
    int32_t w[T2_SETUP_WORDS];
    bool ok = true;
    for (int i = 0; i < T2_SETUP_WORDS; i++) {
        w[i] = t2_rd_i32(words + 4 * (uint32_t)i);
        const int32_t lo = i == T2SETUP_TYRE ? -1 : 0, hi = i == T2SETUP_TYRE ? kTyreTypes - 1 : kSetupWordMax;
        ok = ok && w[i] >= lo && w[i] <= hi;
    }
    if (ok) return;
    std::fprintf(stderr, "tarvok 2: car %d's set-up %d,%d,%d,%d,%d,%d lies outside the set-up choices; "
                         "the standard set-up is used\n",
                 index, (int)w[0], (int)w[1], (int)w[2], (int)w[3], (int)w[4], (int)w[5]);
    for (int i = 0; i < T2_SETUP_WORDS; i++) t2_wr_i32(words + 4 * (uint32_t)i, T2_SETUP_CHOICE_DEFAULTS[i]);
}

bool usable_top_speed(GuestAddr car) {
    const double top = t2_get(car, T2CAR_TOP_SPEED);
    return top > 0.0 && std::isfinite(top);
}

// The settling on the grid: corners, edges and ground, each wheel put on
// its ground at rest, the wheels' vertical step, and the same again from
// the settled state.
void settle(GuestAddr car) {
    const GuestAddr state = t2_car_state(car), prev = t2_car_prev_state(car);
    t2_guest_copy(prev, state, T2_CAR_STATE_SIZE);
    t2r_car_corners(car);
    t2r_car_track_edges(car);
    t2r_wheels_ground(car);
    for (int k = 0; k < T2_WHEELS; k++) {
        const GuestAddr w = t2_state_wheel(state, k);
        t2_set(w, T2WHEEL_VERTICAL_SPEED, 0.0);
        const int32_t h = f2i((double)(float)t2_get(w, T2WHEEL_GROUND_HEIGHT) + t2_get(w, T2WHEEL_REST_LENGTH));
        t2_set(w, T2WHEEL_CORNER_HEIGHT, h);
        t2_wr_f32(t2_state_corner(state, k) + 4, (double)(float)h);
    }
    t2r_wheels_vertical(car);
    for (int k = 0; k < T2_WHEELS; k++) t2_set(t2_state_wheel(state, k), T2WHEEL_VERTICAL_SPEED, 0.0);
    t2_guest_copy(prev, state, T2_CAR_STATE_SIZE);
    t2r_car_kinematics(car);
    t2r_car_track_edges(car);
    t2r_wheels_ground(car);
}

void put_position(GuestAddr car, int32_t x, int32_t z) {
    const GuestAddr state = t2_car_state(car);
    t2_set(state, T2STATE_X, x);
    t2_set(state, T2STATE_Z, z);
    t2_wr_i32(T2_QUERY_X_ADDR, x);
    t2_wr_i32(T2_QUERY_Z_ADDR, z);
    t2_set(t2_addr(car, T2CAR_FOLLOWER), T2FOLLOW_X, x);
    t2_set(t2_addr(car, T2CAR_FOLLOWER), T2FOLLOW_Z, z);
}

}  // namespace

int t2r_car_setup(GuestAddr car, int index, GuestAddr scratch) {
    (void)scratch;  // the block names already lie in the image
    if (index < 0 || index >= T2_CARS) return refuse(index, "there are only four car records");
    const GuestAddr state = t2_car_state(car), prev = t2_car_prev_state(car);
    const GuestAddr entry = t2_car_entry(index);
    const int32_t count = t2_get(T2_RACE_RECORD_ADDR, T2RACE_CARS);
    const uint32_t mode = t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE);

    // The record cleared around the puffs the race set-up registered.
    uint8_t puffs[T2_CAR_PUFF_BLOCK_SIZE];
    t2_guest_read(t2_addr(car, T2CAR_PUFF_BLOCK), puffs, sizeof puffs);
    t2_guest_fill(car, T2_CAR_SIZE, 0);
    t2_guest_write(t2_addr(car, T2CAR_PUFF_BLOCK), puffs, sizeof puffs);

    t2_set_bits(car, T2CAR_BEST_LAP, T2_EMPTY_TIME_BITS);
    for (int i = 0; i < T2_SPLITS; i++) {
        t2_set_bits(car, T2CAR_SPLITS, i, T2_EMPTY_TIME_BITS);
        t2_set_bits(car, T2CAR_BEST_SPLITS, i, t2_get_bits(T2_RACE_RECORD_ADDR, T2RACE_SPLITS, i));
    }

    t2_set(car, T2CAR_INDEX, index);
    t2_set(car, T2CAR_FLAGS, T2CAR_FLAG_SET_UP);
    t2_set(car, T2CAR_PLACE, t2_sub32(count, index));
    t2_set(car, T2CAR_DRAW_STATE_WORD, state);

    const GuestAddr controls = controls_for(car, index, mode);
    t2_set(car, T2CAR_CONTROLS_WORD, controls);

    const int32_t team = t2_get(entry, T2ENTRY_TEAM), number = t2_get(entry, T2ENTRY_CAR);
    if (team < 0 || team >= T2_TEAMS || number < 0 || number >= T2_CARS_PER_TEAM) {
        char why[96];
        std::snprintf(why, sizeof why, "its entry names team %d car %d, which the car table does not have", (int)team,
                      (int)number);
        return refuse(index, why);
    }
    t2_guest_copy(t2_addr(car, T2CAR_PARAMS), t2_car_params_row(team * T2_CARS_PER_TEAM + number),
                  T2_CAR_PARAMS_ROW_SIZE);
    if (!usable_top_speed(car)) return refuse(index, "the car table gives it no top speed");

    // Shadow, body and the blocks the drawing moves.
    if (t2_obj_register(T2_STR_ASHADOW_ADDR, t2_addr(car, T2CAR_SHADOW_ROW)) != 0) return T2R_CAR_NO_OBJECT_ROW;
    t2_car_model_load(t2_addr(car, T2CAR_BODY_ROW));
    const int32_t body = t2_get(car, T2CAR_BODY_ROW);
    // Row 0 means no model: the shadow took a row before it.
    if (body <= 0) return refuse(index, "its model is missing");
    for (T2Field<int32_t> row : {T2CAR_FAUTO_ROW, T2CAR_RAUTO_ROW, T2CAR_FAI_ROW}) t2_set(car, row, body);
    t2_model_find_block(T2_STR_FAUTO_ADDR, t2_addr(car, T2CAR_FAUTO_ROW));
    t2_model_find_block(T2_STR_MV_MAUTO_ADDR, t2_addr(car, T2CAR_BODY_ROW));
    t2_model_find_block(T2_STR_RAUTO_ADDR, t2_addr(car, T2CAR_RAUTO_ROW));
    t2_model_find_block(T2_STR_FAI_ADDR, t2_addr(car, T2CAR_FAI_ROW));
    const T2Field<int32_t> part_words[4] = {T2CAR_FAUTO_PART, T2CAR_BODY_PART, T2CAR_RAUTO_PART, T2CAR_FAI_PART};
    for (int i = 0; i < 4; i++)
        t2_set(car, T2CAR_PART_HEIGHTS, i, t2_get(body_part(body, t2_get(car, part_words[i])), T2PART_HEIGHT));

    // A car without a driver has an automatic gearbox.
    t2_set(car, T2CAR_AUTO_GEARBOX, controls == 0 ? 1 : t2_get(entry, T2ENTRY_AUTO));
    t2_set(car, T2CAR_DRAWN_STEER, 0.0);
    t2_wr_i32(car + T2CAR_RESERVED[0], 0);

    t2_guest_fill(state, T2_CAR_STATE_SIZE, 0);
    t2_guest_fill(prev, T2_CAR_STATE_SIZE, 0);
    t2_set(state, T2STATE_CONTACT, 1.0);
    t2_set(prev, T2STATE_CONTACT, 1.0);

    // Wheels: their blocks, offsets, outline corners and springs.
    for (int k = 0; k < T2_WHEELS; k++) {
        const GuestAddr w = t2_state_wheel(state, k);
        t2_set(w, T2WHEEL_SPIN_ROW, body);
        t2_set(w, T2WHEEL_FIXED_ROW, body);
        const GuestAddr names = t2_at(T2_WHEEL_NAMES_ADDR, kWheelNameStride, k);
        t2_model_find_block(names, t2_addr(w, T2WHEEL_SPIN_ROW));
        t2_model_find_block(names + 4, t2_addr(w, T2WHEEL_FIXED_ROW));
        const GuestAddr part = body_part(body, t2_get(w, T2WHEEL_SPIN_PART));
        const int32_t ox = t2_get(part, T2PART_X), oz = t2_get(part, T2PART_Z);
        t2_set(w, T2WHEEL_BLOCK_OFFSET, 0, ox);
        t2_set(w, T2WHEEL_BLOCK_OFFSET, 1, t2_get(part, T2PART_HEIGHT));
        t2_set(w, T2WHEEL_BLOCK_OFFSET, 2, oz);
        const GuestAddr outline = t2_car_edge_corner(car, k);
        t2_set(outline, T2EDGE_OUTLINE_X, ox);
        t2_set(outline, T2EDGE_OUTLINE_Z, t2_add32(oz, k % 2 == 0 ? kFrontOutline : kRearOutline));
        t2_set(w, T2WHEEL_REST_LENGTH, (double)t2_get(car, T2CAR_REST_LENGTH));
        t2_set(w, T2WHEEL_TRAVEL, (double)t2_get(car, T2CAR_TRAVEL));
    }
    auto spacing = [state](int a, int b, uint32_t axis) {
        const int64_t d = (int64_t)t2_get(t2_state_wheel(state, a), T2WHEEL_BLOCK_OFFSET, axis) -
                          t2_get(t2_state_wheel(state, b), T2WHEEL_BLOCK_OFFSET, axis);
        return t2_low32(d < 0 ? -d : d);
    };
    const int32_t width = spacing(0, 2, 0), wheelbase = spacing(0, 1, 2);
    t2_set(car, T2CAR_TRACK_WIDTH, width);
    t2_set(car, T2CAR_WHEELBASE, wheelbase);
    // Without both the corners coincide and every slope and tilt divides
    // by zero.
    if (width <= 0 || wheelbase <= 0) {
        char why[112];
        std::snprintf(why, sizeof why, "its model's wheels stand %d apart across and %d along", (int)width,
                      (int)wheelbase);
        return refuse(index, why);
    }

    for (uint32_t word : {T2CAR_YAW_RATE.off, T2CAR_TURN_DIRECTION.off, T2CAR_TURN_TARGET.off, T2CAR_LAP_COUNT.off, T2CAR_HIGHEST_LAP.off,
                          T2CAR_FIFTH.off, T2CAR_HIGHEST_FIFTH.off, T2CAR_PROGRESS.off, T2CAR_DISTANCE.off, T2CAR_LATERAL.off,
                          T2CAR_SHIFT_TIMER.off, T2CAR_FORWARD.off, T2CAR_LOOK_FLAGS.off, T2CAR_CORNER_SHIFT.off})
        t2_wr_u32(car + word, 0);
    t2_set(car, T2CAR_GRIP, 1.0);
    t2_guest_fill(t2_addr(car, T2CAR_FOLLOWER), T2_FOLLOWER_SIZE, 0);

    // The start point: path 0's first point.
    const GuestAddr paths = t2_rd_u32(T2_OPP_SPLINES_WORD);
    if (paths == 0 || t2_get(paths, T2SPLINE_COUNT) < 1 || t2_get(paths, T2SPLINE_NODES_WORD) == 0)
        return refuse(index, "the track has no path to start on");
    t2g_path_follow_eval(paths, t2_addr(car, T2CAR_FOLLOWER));
    const GuestAddr first = t2_spline_node(paths, 0);
    const int32_t x0 = f2i((float)t2_get(first, T2NODE_X)), z0 = f2i((float)t2_get(first, T2NODE_Z));
    put_position(car, x0, z0);
    t2_set(state, T2STATE_HEIGHT, kNoHeight);
    t2_wr_i32(T2_QUERY_HEIGHT_ADDR, kNoHeight);
    t2_set(t2_addr(car, T2CAR_FOLLOWER), T2FOLLOW_HEIGHT, kNoHeight);

    for (int k = 0; k < T2_WHEELS; k++) {
        const GuestAddr w = t2_state_wheel(state, k);
        for (uint32_t word : {T2WHEEL_VERTICAL_SPEED.off, T2WHEEL_ON_GROUND.off, T2WHEEL_STEER.off, T2WHEEL_SPIN.off,
                              T2WHEEL_TARGET_LENGTH.off, T2WHEEL_UNUSED_36.off, T2WHEEL_CORNER_X.off, T2WHEEL_CORNER_Z.off,
                              T2WHEEL_DROP.off, T2WHEEL_SURFACE.off})
            t2_wr_u32(w + word, 0);
        t2_set(w, T2WHEEL_CORNER_HEIGHT, kNoHeight);
        t2_set_bits(w, T2WHEEL_SUSPENSION, t2_get_bits(w, T2WHEEL_REST_LENGTH));
        t2_set(w, T2WHEEL_GROUND_FOUND, 1);
    }

    // The heading of the road at the start point.
    t2_hook_nearest(0);
    const uint32_t heading_bits = t2_rd_u32(T2_NEAR_ROAD_HEADING_ADDR);
    for (GuestAddr a :
         {t2_addr(car, T2CAR_TRACK_HEADING), t2_addr(state, T2STATE_HEADING), t2_addr(state, T2STATE_DIRECTION)})
        t2_wr_u32(a, heading_bits);
    for (GuestAddr a : {t2_addr(car, T2CAR_SLIP), t2_addr(car, T2CAR_BODY_PITCH), t2_addr(car, T2CAR_HEADING_OFFSET),
                        t2_addr(car, T2CAR_BODY_ROLL), t2_addr(state, T2STATE_PITCH), t2_addr(state, T2STATE_ROLL),
                        t2_addr(state, T2STATE_UNUSED_44), t2_addr(state, T2STATE_CLIMB)})
        t2_wr_f32(a, 0.0);

    // The grid: slot g stands 2000 behind the start point along the track,
    // the slots alternating 1000 to either side; car 0 takes the last slot.
    // In time attack the cars stand level.
    int32_t g;
    if (mode & (T2MODE_LINK1 | T2MODE_LINK2)) {
        g = t2_get(entry, T2ENTRY_GRID);
    } else {
        g = t2_sub32(t2_sub32(count, 1), index);
        t2_set(entry, T2ENTRY_GRID, g);
    }
    const double side = (g & 1) ? 1.0 : -1.0;
    const double h = t2_get(state, T2STATE_HEADING);
    double x = (double)x0 + kSideSpacing * side * std::sin(h + T2_PI_2);
    double z = (double)z0 - kSideSpacing * side * std::cos(h + T2_PI_2);
    if (!(mode & T2MODE_TIME_ATTACK)) {
        x = (double)x0 + kSideSpacing * side * std::sin(h + T2_PI_2) + kRowSpacing * g * std::sin(h + T2_PI);
        z = (double)z0 - (kSideSpacing * side * std::cos(h + T2_PI_2) + kRowSpacing * g * std::cos(h + T2_PI));
    }
    put_position(car, f2i(t2_round_f32(x)), f2i(t2_round_f32(z)));

    for (uint32_t word : {T2STATE_DRIVEN_SPEED.off, T2STATE_SPEED.off}) t2_wr_u32(state + word, 0);
    for (uint32_t word : {T2CAR_FRONT_BRAKE.off, T2CAR_REAR_BRAKE.off, T2CAR_THROTTLE.off, T2CAR_FRONT_WHEEL_ANGLE.off,
                          T2CAR_ENGINE_SPEED.off, T2CAR_GEAR.off, T2CAR_RESERVED[2], T2CAR_LOOK_VALUE.off, T2CAR_OBSTACLES_HIT.off,
                          T2CAR_RESERVED[3], T2CAR_EDGE_CAR.off + T2EDGE_AT_WALL.off, T2CAR_RACE_TIME.off, T2CAR_LAP_TIME.off,
                          T2CAR_PACE.off, T2CAR_PUFF_TIMER.off})
        t2_wr_u32(car + word, 0);
    for (int j = 0; j < T2_PUFFS; j++) t2_set(t2_car_puff(car, j), T2PUFF_IN_USE, 0);

    settle(car);

    // The engine: each team's fifth car has a sample of its own.
    const int32_t sample = number == T2_CARS_PER_TEAM - 1 ? t2_add32(team, 4) : number;
    if (t2_snd_sample_ready(sample)) t2_snd_slot_start(sample, index, 0, 1, 1);

    const GuestAddr words = t2_addr(entry, T2ENTRY_SETUP);
    check_setup_words(index, words);
    t2r_apply_setup(car, words);
    if (!usable_top_speed(car)) return refuse(index, "its set-up leaves it no top speed");
    for (int k = 0; k < T2_WHEELS; k++) {
        const int32_t rate = t2_get(t2_car_wheel(car, k), T2WHEEL_SPRING_RATE);
        if (rate < 0 || rate >= T2_RATE_ENTRIES) {
            char why[96];
            std::snprintf(why, sizeof why, "its springs take rate entry %d, which the rate rows do not have",
                          (int)rate);
            return refuse(index, why);
        }
    }
    return T2R_CAR_READY;
}
