// The host bridge of the sequel's race: short copies between the memory
// image and the host records, with the race's rules for what is shown.
#include "sequel/race/bridge.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/env.h"
#include "sequel/race/car_kinematics.h"
#include "sequel/race/geometry.h"
#include "sequel/race/race_words.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/objects.h"

namespace {

// What the bridge keeps outside the memory image between calls. The readers and setters below
// otherwise work straight on the image; only the autopilot and the fixed step leave something
// here, and t2r_bridge_reset_run puts both back to these starting values.
struct T2BridgeRun {
    GuestAddr autopilot_saved = 0;  // the player's controls address while the autopilot drives
    float fixed_step = -1.0f;       // negative: the race step uses its own step time
};

T2BridgeRun g_bridge;

// Keeps bits 9 to 15 of an object's look flags for the car snapshot; t2r_list_puffs hands its
// flags on unmasked.
constexpr uint32_t kLookFlagsMask = 0xFE00;
constexpr int32_t kArrowSprites = 27;       // the bend arrows' first sprite
// A lead of 50000 units gives 0.25 of the bar; from 200000 on, the bar stays full.
constexpr double kGapScale = 200000.0;      // world units for a full gap bar
constexpr int32_t kCockpitRows = 8;         // the car model picks one of eight instrument rows
constexpr int32_t kFifthCarNumber = 4;      // a team's fifth car has the team's own model

bool car_ok(int car) { return car >= 0 && car < T2_CARS; }

uint8_t flags(GuestAddr car) { return t2_get(car, T2CAR_FLAGS); }

// An object row's record block, 0 for a row outside the table.
GuestAddr object_record(int32_t row) {
    // Rows come from words in the image, so the range is tested before the record's address is
    // worked out. Callers take 0 as "no object" and leave out what the record would have given.
    return row >= 0 && row < T2_OBJECT_ROWS ? t2_obj_record((int)row) : 0;
}

// Hands out a pointer into the image, not a copy: the text changes with the image, and the pointer
// must not outlive it.
const char *image_text(GuestAddr a) { return (const char *)t2_guest_ptr(a); }
// A guest float the HUD reads live (the address is 4-aligned in the image).
const float *image_float(GuestAddr a) { return reinterpret_cast<const float *>(t2_guest_ptr(a)); }

void read_camera(GuestAddr cam, T2CameraView *out) {
    out->x = t2_get(cam, T2CAM_EYE_X);
    out->height = t2_get(cam, T2CAM_EYE_HEIGHT);
    out->z = t2_get(cam, T2CAM_EYE_Z);
    out->pitch = (float)t2_get(cam, T2CAM_PITCH);
    out->heading = (float)t2_get(cam, T2CAM_YAW);
    out->roll = (float)t2_get(cam, T2CAM_ROLL);
    out->mode = t2_get(cam, T2CAM_MODE);
    out->trackside_point = t2_get(cam, T2CAM_POINT);
    out->lens = t2_get(cam, T2CAM_LENS);
    // The image holds both distances as negative numbers and the host gets them positive: the
    // -25000 that t2r_cam_set_mode stores for fog arrives as 25000. They are single words for the
    // whole race, so the main and the second view get the same pair.
    out->fog_start = t2_neg32(t2_rd_i32(T2_FOG_DISTANCE_ADDR));
    out->far_distance = t2_neg32(t2_rd_i32(T2_FAR_DISTANCE_ADDR));
}

// Without a main camera the mode reads 0, so the callers need no null test of their own.
int32_t main_camera_mode() {
    GuestAddr cam = t2_main_camera();
    return cam ? t2_get(cam, T2CAM_MODE) : 0;
}

// The variable's presence alone turns on the spark lines and the obstacle summary;
// t2r_list_obstacles also looks for the value 2 before it prints a line per obstacle.
bool spark_log() { return env_get("GV_T2SPARKLOG") != nullptr; }

// Makes the previous state equal to the current one, corners included, so that a car put somewhere
// by the host shows no travel between the two. It must run after the last change meant for both
// states.
void copy_state(GuestAddr car) { t2_guest_copy(t2_car_prev_state(car), t2_car_state(car), T2_CAR_STATE_SIZE); }

}  // namespace

float t2r_fixed_step_setting() { return g_bridge.fixed_step; }
GuestAddr t2r_autopilot_saved() { return g_bridge.autopilot_saved; }
// Forgets the saved controls address without writing it back to the car, so it belongs at the
// start of a run; to end the autopilot within a run, use t2r_set_autopilot(0).
void t2r_bridge_reset_run() { g_bridge = T2BridgeRun{}; }

// --- Readers ---

int t2r_read_view(T2CameraView *out) {
    std::memset(out, 0, sizeof *out);
    GuestAddr cam = t2_main_camera();
    if (!cam) return 0;
    read_camera(cam, out);
    return 1;
}

// On the early return the record is left as it was, unlike in t2r_read_view, which clears it
// first. When only the lens test fails, the record is already filled but the result is still 0, so
// the caller must go by the result.
int t2r_read_second_view(T2CameraView *out) {
    GuestAddr cam = t2_second_camera();
    if (t2_rd_i32(T2_SECOND_VIEW_ON_ADDR) == 0 || cam == 0 || main_camera_mode() == T2CAM_MODE_TRACKSIDE) return 0;
    read_camera(cam, out);
    // The view is reported as a mirror with no trackside point, whatever the second camera's own
    // record says.
    out->mode = T2CAM_MODE_MIRROR;
    out->trackside_point = -1;
    // The camera routine gives the mirror its lens on its first step.
    return out->lens >= 1 && out->lens <= 100;
}

// Clears the record before testing the car number, so a refused car leaves zeros rather than old
// values. Motion and wheels come from the car's current state, the drive train, body and part
// numbers from the car record itself.
int t2r_car_snapshot(int car, T2CarSnapshot *out) {
    std::memset(out, 0, sizeof *out);
    if (!car_ok(car)) return 0;
    const GuestAddr c = t2_car_addr(car), s = t2_car_state(c);
    out->x = t2_get(s, T2STATE_X);
    out->height = t2_get(s, T2STATE_HEIGHT);
    out->z = t2_get(s, T2STATE_Z);
    out->pitch = (float)t2_get(s, T2STATE_PITCH);
    out->heading = (float)t2_get(s, T2STATE_HEADING);
    out->roll = (float)t2_get(s, T2STATE_ROLL);
    out->speed = (float)t2_get(s, T2STATE_SPEED);
    out->wheel_steer = (float)t2_get(c, T2CAR_FRONT_WHEEL_ANGLE);
    out->engine_speed = (float)t2_get(c, T2CAR_ENGINE_SPEED);
    out->gear = t2_get(c, T2CAR_GEAR);
    out->steer = (float)t2_get(c, T2CAR_DRAWN_STEER);
    out->body_pitch = (float)t2_get(c, T2CAR_BODY_PITCH);
    out->body_roll = (float)t2_get(c, T2CAR_BODY_ROLL);
    out->suspension = t2_get(s, T2STATE_SUSPENSION);
    out->part_front = t2_get(c, T2CAR_FAUTO_PART);
    out->part_rear = t2_get(c, T2CAR_RAUTO_PART);
    out->part_top = t2_get(c, T2CAR_FAI_PART);
    out->part_body = t2_get(c, T2CAR_BODY_PART);
    out->ground_height = t2_get(s, T2STATE_GROUND);
    out->slope_side = (float)t2_get(c, T2CAR_SLOPE_SIDE);
    out->slope_front = (float)t2_get(c, T2CAR_SLOPE_FRONT);
    for (int j = 0; j < T2_WHEELS; j++) {
        const GuestAddr w = t2_state_wheel(s, j);
        out->wheel_spin[j] = (float)t2_get(w, T2WHEEL_SPIN);
        out->wheel_drop[j] = t2_get(w, T2WHEEL_DROP);
        out->wheel_parts[j][0] = t2_get(w, T2WHEEL_SPIN_PART);
        out->wheel_parts[j][1] = t2_get(w, T2WHEEL_FIXED_PART);
        out->wheel_ground_found[j] = t2_get(w, T2WHEEL_GROUND_FOUND);
        out->wheel_ground_height[j] = t2_get(w, T2WHEEL_GROUND_HEIGHT);
        out->wheel_surface[j] = t2_get(w, T2WHEEL_SURFACE);
    }
    // Only the ghost of a time attack can be hidden, and only while its shown word is 0. The rest
    // of the snapshot is filled all the same; the caller has to look at visible.
    const bool hidden_ghost = (t2r_mode_word() & T2MODE_TIME_ATTACK) && t2_rd_i32(T2_GHOST_CAR_ADDR) == car &&
                              t2_rd_i32(T2_GHOST_SHOWN_ADDR) == 0;
    out->visible = hidden_ghost ? 0 : 1;
    // A car whose body row is outside the object table keeps the zero look from the clearing
    // above.
    if (GuestAddr record = object_record(t2_get(c, T2CAR_BODY_ROW))) {
        out->look_flags = (uint32_t)t2_get(record, T2OBJREC_LOOK_FLAGS) & kLookFlagsMask;
        out->look_value = t2_get(record, T2OBJREC_LOOK_VALUE);
    }
    return 1;
}

// Fills the record in two parts: first what belongs to the race as a whole, then what depends on
// the watched car. When no car is watched it stops between them, so the second part stays zero,
// apart from the leader and the bend arrow.
void t2r_fill_hud_record(T2HudRecord *out) {
    std::memset(out, 0, sizeof *out);
    const int n = t2r_car_count();
    const uint32_t mode = t2r_mode_word();
    const int32_t laps = t2_get(T2_RACE_RECORD_ADDR, T2RACE_LAPS);
    const int32_t cam_mode = main_camera_mode();
    out->car_count = t2_get(T2_RACE_RECORD_ADDR, T2RACE_CARS);
    out->laps = laps;
    out->clock = (float)t2_rd_f32(T2_RACE_CLOCK_ADDR);
    out->best_lap_text = image_text(T2_BEST_LAP_TEXT_ADDR);
    out->best_race_text = image_text(T2_BEST_RACE_TEXT_ADDR);
    out->message_text = image_text(T2_MESSAGE_TEXT_ADDR);
    out->message_timer = image_float(T2_MESSAGE_TIMER_ADDR);
    out->best_lap_timer = image_float(T2_BEST_LAP_TIMER_ADDR);
    out->camera_mode = cam_mode;
    out->mode_word = mode;
    out->ghost_shown = t2_rd_i32(T2_GHOST_SHOWN_ADDR);
    out->split_texts = image_text(T2_SPLIT_TEXTS_ADDR);
    out->split_difference_texts = image_text(T2_SPLIT_DIFFS_ADDR);
    // Set before the early return below, because 0 would be a real car number for the leader; -1
    // means none for both fields.
    out->leader = -1;
    out->bend_arrow = -1;
    const int p = t2r_named_car(T2_PLAYER_CAR_ADDR);
    // This stays 0 when no player car is named. The choice of the told car below relies on that:
    // it uses p only when player_done is set, and so never with a negative p.
    if (p >= 0) out->player_done = flags(t2_car_addr(p)) & T2CAR_FLAG_DONE;
    const int w = t2r_named_car(T2_WATCHED_CAR_ADDR);
    if (w < 0) return;
    const GuestAddr wc = t2_car_addr(w);
    // The place and the times the end screen tells, once the player's car
    // is done, are the player's own, whichever car a replay was watching
    // when it ended; the dashboard under it stays the watched car's.
    const GuestAddr told = out->player_done ? t2_car_addr(p) : wc;
    out->place = t2_get(told, T2CAR_PLACE);
    // Laps are counted from 0 but shown from 1, and held at the race's length: in a race of 3
    // laps, a highest lap of 1 shows 2, while 3 would give 4 and shows 3.
    int32_t shown = t2_add32(t2_get(wc, T2CAR_HIGHEST_LAP), 1);
    out->lap_shown = shown > laps ? laps : shown;
    out->gear = t2_get(wc, T2CAR_GEAR);
    // An exact comparison: only a forward factor of -1 counts as the wrong way, not just any
    // negative value.
    out->wrong_way = (float)t2_get(wc, T2CAR_FORWARD) == -1.0f ? 1 : 0;
    out->lap_time = (float)t2_get(told, T2CAR_LAP_TIME);
    out->race_time = (float)t2_get(told, T2CAR_RACE_TIME);
    out->speed = (float)t2_get(t2_car_state(wc), T2STATE_SPEED);
    const double top = t2_get(wc, T2CAR_MAX_ENGINE);
    // A car record with no maximum engine speed gives a ratio of 0 instead of a division by zero.
    out->engine_ratio = top != 0.0 ? t2_round_f32(t2_get(wc, T2CAR_ENGINE_SPEED) / top) : 0.0f;
    // Looked for only in a single race without either link flag. The watched car is skipped, so
    // the leader stays -1 while that car is itself in first place.
    if ((mode & T2MODE_SINGLE) && !(mode & (T2MODE_LINK2 | T2MODE_LINK1)))
        for (int k = 0; k < n; k++)
            if (k != w && t2_get(t2_car_addr(k), T2CAR_PLACE) == 1) out->leader = k;
    // The arrow needs time left on its timer, a watched car that has not finished, and a view
    // other than trackside. Kind 0 then gives sprite 27, kind 1 sprite 28.
    if ((float)t2_rd_f32(T2_ARROW_TIMER_ADDR) > 0.0f && !(flags(wc) & T2CAR_FLAG_FINISHED) && cam_mode != T2CAM_MODE_TRACKSIDE)
        out->bend_arrow = t2_add32(t2_rd_i32(T2_ARROW_KIND_ADDR), kArrowSprites);
    const GuestAddr entry = t2_car_entry(w);
    const int32_t number = t2_get(entry, T2ENTRY_CAR);
    // Numbers other than 4 are the model itself, while a fifth car takes the model of its team,
    // counted from 4: number 4 in team 3 gives model 7.
    out->car_model = number == kFifthCarNumber ? t2_add32(t2_get(entry, T2ENTRY_TEAM), 4) : number;
    // The mask folds the model into rows 0 to 7, so model 9 would take row 1. This works only
    // while the row count is a power of two.
    out->dashboard_row = t2_guest_ptr(t2_cruscotti_row(out->car_model & (kCockpitRows - 1)));
    out->best_lap = (float)t2_get(told, T2CAR_BEST_LAP);
    const double wd = t2_get(wc, T2CAR_DISTANCE);
    for (int k = 0; k < n; k++) {
        const GuestAddr kc = t2_car_addr(k);
        out->teams[k] = t2_get(t2_car_entry(t2_get(kc, T2CAR_INDEX)), T2ENTRY_TEAM);
        // Positive when the watched car is ahead of car k: distances of 300000 and 250000 give
        // 0.25, while 300000 and 600000 give -1.5, which is held at -1. The watched car's own gap
        // is 0.
        double gap = (wd - t2_get(kc, T2CAR_DISTANCE)) / kGapScale;
        out->gaps[k] = t2_round_f32(gap < -1.0 ? -1.0 : gap > 1.0 ? 1.0 : gap);
    }
}

// Lists the puffs in use, car by car, and returns the number of rows written, which never exceeds
// max. Puffs beyond that are dropped without notice.
int t2r_list_puffs(T2PuffRow *out, int max) {
    int rows = 0;
    const GuestAddr cam = t2_main_camera();
    const bool chase = cam && t2_get(cam, T2CAM_MODE) == T2CAM_MODE_CHASE;
    // With any view but the chase view the target is -1, which matches no car, so no puff is
    // marked as riding with the camera.
    const int32_t target = chase ? t2_get(t2_camera_target(cam), T2CAR_INDEX) : -1;
    const int n = t2r_car_count();
    for (int i = 0; i < n; i++) {
        const GuestAddr car = t2_car_addr(i);
        for (int j = 0; j < T2_PUFFS; j++) {
            const GuestAddr puff = t2_car_puff(car, j);
            if (t2_get(puff, T2PUFF_IN_USE) == 0) continue;
            if (rows >= max) return rows;
            T2PuffRow &r = out[rows++];
            const GuestAddr record = object_record(t2_get(puff, T2PUFF_ROW));
            // The car's puffs are two lists stored one after the other: slots below
            // T2_PUFFS_PER_LIST give kind 1, the rest kind 2.
            r.kind = j < T2_PUFFS_PER_LIST ? 1 : 2;
            r.car = i;
            r.cockpit = chase && target == i ? 1 : 0;
            // In the chase view on this car the puff rides with it.
            if (r.cockpit || record) {
                // Both sources hold x, height and z as three 32-bit integers in a row, so one
                // address serves for either. A puff with neither source still gets its row, at the
                // origin and possibly with no look.
                const GuestAddr at = r.cockpit ? t2_addr(puff, T2PUFF_RELATIVE) : t2_addr(record, T2OBJREC_X);
                r.x = t2_rd_i32(at);
                r.height = t2_rd_i32(at + 4);
                r.z = t2_rd_i32(at + 8);
            } else {
                r.x = r.height = r.z = 0;
            }
            r.look = record ? t2_get(record, T2OBJREC_LOOK_FLAGS) : 0;
        }
    }
    return rows;
}

int t2r_list_sparks(T2SparkRow *out, int max) {
    int rows = 0;
    const bool log = spark_log();
    for (int i = 0; i < T2_SPARKS && rows < max; i++) {
        const GuestAddr s = t2_spark(i);
        if (t2_get(s, T2SPARK_SHOWN) == 0) continue;
        T2SparkRow &r = out[rows++];
        // The index is the spark's slot in the table, not its place in the output. It therefore
        // stays the same for a spark while others before it come and go.
        r.index = (uint32_t)i;
        r.second_set = i >= T2_SPARKS_PER_SET ? 1 : 0;
        r.x = (float)t2_get(s, T2OBST_X);
        r.height = (float)t2_get(s, T2OBST_HEIGHT);
        r.z = (float)t2_get(s, T2OBST_Z);
        r.pitch = (float)t2_get(s, T2OBST_PITCH);
        r.heading = (float)t2_get(s, T2OBST_HEADING);
        r.roll = (float)t2_get(s, T2OBST_ROLL);
        if (log)
            std::printf("  spark %u: at %.0f %.0f %.0f going %.0f %.0f %.0f, left %.2f s, object %d, flags %d %d\n",
                        r.index, (double)r.x, (double)r.height, (double)r.z, t2_get(s, T2OBST_VELOCITY, 0),
                        t2_get(s, T2OBST_VELOCITY, 1), t2_get(s, T2OBST_VELOCITY, 2),
                        t2_get(s, T2SPARK_LIFE), (int)t2_get(s, T2OBST_OBJECT), (int)t2_get(s, T2SPARK_SHOWN),
                        (int)t2_get(s, T2SPARK_ACTIVE));
    }
    return rows;
}

int t2r_list_obstacles(T2ObstacleRow *out, int max) {
    const T2ObjectRegistry *reg = t2_obj_registry();
    // Held to the table's size, because the object numbers tested against it below index the
    // registry's name table.
    const int32_t made = reg->count < 0 ? 0 : reg->count > T2_OBJECT_ROWS ? T2_OBJECT_ROWS : reg->count;
    const int32_t count = t2_rd_i32(T2_OBSTACLE_COUNT_ADDR);
    const bool log = spark_log(), each = log && env_int("GV_T2SPARKLOG", 0) == 2;
    if (log) {
        const GuestAddr o = t2_obstacle(0);
        std::printf("  obstacles in the game's list: %d; the first: object %d shown %d flying %d at %.0f %.0f %.0f "
                    "(objects made: %d)\n",
                    (int)count, (int)t2_get(o, T2OBST_OBJECT), (int)t2_get(o, T2OBST_MOVED), (int)t2_get(o, T2OBST_FLYING),
                    t2_get(o, T2OBST_X), t2_get(o, T2OBST_HEIGHT), t2_get(o, T2OBST_Z), (int)reg->count);
    }
    // The table holds at most T2_OBSTACLES rows, whatever the count word says.
    const int n = count < 0 ? 0 : count > T2_OBSTACLES ? T2_OBSTACLES : (int)count;
    int rows = 0;
    for (int i = 0; i < n && rows < max; i++) {
        const GuestAddr o = t2_obstacle(i);
        const int32_t object = t2_get(o, T2OBST_OBJECT);
        // An obstacle whose object was not made is left out, so the rows can be fewer than the
        // count word says; r.index keeps the obstacle's own slot.
        if (object < 0 || object >= made) continue;
        T2ObstacleRow &r = out[rows++];
        r.index = (uint32_t)i;
        // Points into the registry. The name may fill its whole field with no closing zero, so
        // readers must stop at the field's size.
        r.name = reg->name[object];
        r.x = (float)t2_get(o, T2OBST_X);
        r.height = (float)t2_get(o, T2OBST_HEIGHT);
        r.z = (float)t2_get(o, T2OBST_Z);
        r.pitch = (float)t2_get(o, T2OBST_PITCH);
        r.heading = (float)t2_get(o, T2OBST_HEADING);
        r.roll = (float)t2_get(o, T2OBST_ROLL);
        r.flying = t2_get(o, T2OBST_FLYING);
        if (each) {
            // One byte longer than the field and cleared, so that the copy ends in a zero even
            // when the name fills the field.
            char name[sizeof reg->name[0] + 1] = {};
            std::memcpy(name, r.name, sizeof reg->name[0]);
            std::printf("  obstacle %u %s at %.0f %.0f %.0f angles %.3f %.3f %.3f flying %d\n", r.index, name,
                        (double)r.x, (double)r.height, (double)r.z, (double)r.pitch, (double)r.heading,
                        (double)r.roll, (int)r.flying);
        }
    }
    return rows;
}

void t2r_read_feedback(T2Feedback *out) {
    std::memset(out, 0, sizeof *out);
    // The impact that t2r_damage_hit keeps is the largest since the last read.
    out->knock = t2r_knock_take();
    const int p = t2r_named_car(T2_PLAYER_CAR_ADDR);
    if (p < 0) return;
    const GuestAddr car = t2_car_addr(p), s = t2_car_state(car);
    out->grip = (float)t2_get(car, T2CAR_GRIP);
    out->speed = (float)t2_get(s, T2STATE_SPEED);
    out->x = t2_get(s, T2STATE_X);
    out->z = t2_get(s, T2STATE_Z);
    for (int j = 0; j < T2_WHEELS; j++) {
        const GuestAddr w = t2_state_wheel(s, j);
        // A wheel with no ground found counts neither as down nor as on grass, so wheels_on_grass
        // is never more than wheels_down.
        if (t2_get(w, T2WHEEL_GROUND_FOUND) == 0) continue;
        out->wheels_down++;
        const int32_t kind = t2_get(w, T2WHEEL_SURFACE);
        // The kind is checked before it picks a table row. Of the puff flags only the low two bits
        // count and they must be exactly 2: flags of 6 pass, flags of 3 do not.
        if (kind >= 0 && kind < T2_SURFACE_KINDS && (t2_get(t2_surface_row(kind), T2SURF_PUFF_FLAGS) & 3) == 2)
            out->wheels_on_grass++;
    }
    out->finished_or_out = (flags(car) & (T2CAR_FLAG_DONE | T2CAR_FLAG_FINISHED)) ? 1 : 0;
}

int t2r_laps_done(int car) { return car_ok(car) ? t2_get(t2_car_addr(car), T2CAR_HIGHEST_LAP) : 0; }
int t2r_touch_count() { return t2_rd_i32(T2_TOUCH_COUNT_ADDR); }
// The raw word, without the check that t2r_named_car makes for the readers above, so the caller
// must test the range before using it as a car number.
int t2r_player_car() { return t2_rd_i32(T2_PLAYER_CAR_ADDR); }
float t2r_scroll_factor() { return (float)t2_rd_f32(T2_SCROLL_FACTOR_ADDR); }

// --- Setters ---

void t2r_set_controls(int accelerate, int brake, int left, int right, int fifth, int sixth) {
    // The player's controls slot: one of the two the race binds.
    const int32_t slot = t2_rd_i32(T2_PLAYER_CAR_ADDR);
    // The player's car number doubles as the number of the controls slot, so a player car beyond
    // the bound slots takes no input from here.
    if (slot < 0 || slot >= T2_CONTROL_SLOTS) return;
    const GuestAddr controls = t2_controls_addr((int)slot);
    const int in[T2_CONTROL_COUNT] = {accelerate, brake, left, right, fifth, sixth};
    // The host gives keys only as held or not: any non-zero value becomes full deflection, and a
    // released key writes 0, so each call replaces the previous input completely.
    for (int k = 0; k < T2_CONTROL_COUNT; k++) t2_set(controls, T2CTRL_VALUES, k, in[k] ? T2_CONTROL_FULL : 0);
}

// Returns the key code bound to control k of the second slot, or 0 for none. Outside a split race,
// for a disabled binding, for kinds 0 and 2 and for codes outside 1 to 127 the answer is 0.
int t2r_second_player_key(int k) {
    if (k < 0 || k >= T2_CONTROL_COUNT || !(t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE) & T2MODE_SPLIT)) return 0;
    const GuestAddr b = t2_binding_addr(t2_controls_addr(1), k);
    const int32_t kind = t2_get(b, T2BIND_KIND);
    if (t2_get(b, T2BIND_ENABLED) == 0 || kind == 0 || kind == 2) return 0;
    const int32_t code = t2_get(b, T2BIND_CODE);
    return code >= 1 && code <= 127 ? (int)code : 0;
}

// Writes the second slot only in a split race; in other races the slot is left untouched.
void t2r_set_second_controls(const int held[6]) {
    if (!(t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE) & T2MODE_SPLIT)) return;
    const GuestAddr controls = t2_controls_addr(1);
    for (int k = 0; k < T2_CONTROL_COUNT; k++) t2_set(controls, T2CTRL_VALUES, k, held[k] ? T2_CONTROL_FULL : 0);
}

void t2r_place_car(int car, int x, int z, float heading) {
    if (!car_ok(car)) return;
    T2FpuScope fpu;
    const GuestAddr c = t2_car_addr(car), s = t2_car_state(c);
    t2_set(s, T2STATE_X, x);
    t2_set(s, T2STATE_Z, z);
    t2_set(s, T2STATE_HEIGHT, 0);
    t2_set(s, T2STATE_HEADING, heading);
    // The corners follow from the position and heading, so they are worked out after those are set
    // and before the copy, which carries them into the previous state too.
    t2r_car_corners(c);
    copy_state(c);
}

// Raises the car and gives it motion without changing its current x and z: the previous state is
// set back by the distance travelled along the heading, and the corner velocities are set to
// match.
void t2r_move_car(int car, int rise, float distance, float factor) {
    if (!car_ok(car)) return;
    T2FpuScope fpu;
    const GuestAddr c = t2_car_addr(car), s = t2_car_state(c), prev = t2_car_prev_state(c);
    const double heading = t2_get(s, T2STATE_HEADING);
    const double dx = (double)distance * std::sin(heading) * (double)factor;
    const double dz = -(double)distance * std::cos(heading) * (double)factor;
    t2_set(s, T2STATE_HEIGHT, t2_add32(t2_get(s, T2STATE_HEIGHT), rise));
    for (int j = 0; j < T2_WHEELS; j++) {
        // The corner's height is the second float of its point. The wheel keeps the same height
        // again as an integer, and both must rise together with the car.
        const GuestAddr corner = t2_state_corner(s, j) + 4;
        t2_wr_f32(corner, t2_rd_f32(corner) + rise);
        const GuestAddr wheel = t2_addr(t2_state_wheel(s, j), T2WHEEL_CORNER_HEIGHT);
        t2_wr_i32(wheel, t2_add32(t2_rd_i32(wheel), rise));
    }
    // Comes after the rise and before the shift, so both states share the new height and differ
    // only in x and z.
    copy_state(c);
    // The car's position is whole units, so the shift is cut to an integer here, while the corners
    // below keep its fraction.
    t2_set(prev, T2STATE_X, t2_sub32(t2_get(prev, T2STATE_X), f2i(dx)));
    t2_set(prev, T2STATE_Z, t2_sub32(t2_get(prev, T2STATE_Z), f2i(dz)));
    for (int j = 0; j < T2_WHEELS; j++) {
        const GuestAddr corner = t2_state_corner(prev, j);
        t2_wr_f32(corner, t2_rd_f32(corner) - dx);
        t2_wr_f32(corner + 8, t2_rd_f32(corner + 8) - dz);
        const GuestAddr v = t2_state_corner_velocity(s, j);
        // Dividing takes the factor out again, so it must not be 0. With heading 0, distance 100
        // and factor 0.5, dz is -50: the previous z lies 50 units higher, and the corner's z
        // velocity is -100.
        t2_wr_f32(v, dx / (double)factor);
        t2_wr_f32(v + 8, dz / (double)factor);
    }
}

void t2r_set_second_view(int on) { t2_wr_i32(T2_SECOND_VIEW_ON_ADDR, on != 0); }

// Adds the one flag and keeps the other bits of the state word.
void t2r_set_started() { t2_wr_u32(T2_RACE_STATE_ADDR, t2_rd_u32(T2_RACE_STATE_ADDR) | T2_RACE_STATE_STARTED); }

// A negative step returns the race to its own step time.
void t2r_set_fixed_step(float step) { g_bridge.fixed_step = step; }

void t2r_set_clock(float seconds) { t2_wr_f32(T2_RACE_CLOCK_ADDR, seconds); }

// Takes the controls address out of the player's car and keeps it until the autopilot ends. A
// finished car counts as off even when on is asked for, so such a call hands saved controls back.
void t2r_set_autopilot(int on) {
    const int p = t2r_named_car(T2_PLAYER_CAR_ADDR);
    if (p < 0) return;
    const GuestAddr word = t2_addr(t2_car_addr(p), T2CAR_CONTROLS_WORD);
    const bool out = (flags(t2_car_addr(p)) & T2CAR_FLAG_FINISHED) != 0;
    if (on && !out) {
        // A word that is already 0 is left alone; otherwise a second call with the autopilot on
        // would overwrite the saved address with 0 and the controls would be lost.
        if (GuestAddr controls = t2_rd_u32(word)) {
            g_bridge.autopilot_saved = controls;
            t2_wr_u32(word, 0);
        }
    } else if (g_bridge.autopilot_saved) {
        t2_wr_u32(word, g_bridge.autopilot_saved);
        g_bridge.autopilot_saved = 0;
    }
}

void t2r_attract_tick() {
    // Asked for on each tick, not just once, so that the controls go back to the car when it
    // finishes.
    t2r_set_autopilot(1);
    const double clock = t2_rd_f32(T2_RACE_CLOCK_ADDR);
    const int32_t now = f2i(clock), before = f2i(clock - t2_rd_f32(T2_STEP_RAW_ADDR));
    GuestAddr cam = t2_main_camera();
    // True only on the step whose clock enters a multiple of ten seconds: at 20.01 with a step of
    // 0.03 the seconds go from 19 to 20, at 20.04 both are 20. The camera does not jump at once;
    // trackside_choose acts on the request at its next change of point, then clears it.
    if (cam && t2_mod32(now, 10) == 0 && t2_mod32(before, 10) != 0) t2_set(cam, T2CAM_ADVANCE, 1);
}
