// The sequel race's operations that the game driver, the renderer and the
// sequel's presentation use: the race's set-up and step, the readers that
// copy the race out of the memory image into host records, and the replays,
// results and records.  Every call runs on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/camera_view.h"
#include "sequel/runtime/guest.h"

// The memory image's addresses and record layouts are in
// sequel/runtime/guest_map.h; the records here are host copies.

// One car as drawing needs it: 52 words.
struct T2CarSnapshot {
    int32_t x, height, z;
    float pitch, heading, roll;
    float speed;
    float wheel_steer;        // front-wheel steering angle
    float engine_speed;
    int32_t gear;
    float steer;              // drawn steering angle
    float body_pitch, body_roll;
    float wheel_spin[4];
    int32_t suspension;       // mean suspension length
    int32_t wheel_drop[4];
    int32_t part_front, part_rear, part_top;  // the blocks "fauto", "rauto", "fai"
    int32_t part_body;
    int32_t wheel_parts[4][2];
    int32_t ground_height;    // mean, under the wheels
    float slope_side, slope_front;
    int32_t wheel_ground_found[4];
    int32_t wheel_ground_height[4];
    int32_t wheel_surface[4];
    int32_t visible;          // 0 only for the time-attack ghost while it is not shown
    uint32_t look_flags;
    int32_t look_value;
};
static_assert(sizeof(T2CarSnapshot) == 208, "a car snapshot is 52 words");

// The player's car as the controller's rumble needs it.
struct T2Feedback {
    float knock;  // impacts gathered since the last read
    float grip;
    float speed;
    int32_t x, z;
    int32_t wheels_down;
    int32_t wheels_on_grass;
    int32_t finished_or_out;
};
static_assert(sizeof(T2Feedback) == 32, "the feedback record is 32 bytes");

// What the sequel's HUD draws; the pointers point into the memory image.
struct T2HudRecord {
    int32_t car_count;
    int32_t place;
    int32_t lap_shown;
    int32_t laps;
    int32_t gear;
    int32_t player_done;
    int32_t wrong_way;
    int32_t unused_28;
    float clock;
    float lap_time;
    float race_time;
    int32_t unused_44;
    const char *best_lap_text;
    const char *best_race_text;
    const char *message_text;
    const float *message_timer;
    const float *best_lap_timer;
    float speed;
    float engine_ratio;
    int32_t camera_mode;
    int32_t leader;           // -1 = none
    int32_t bend_arrow;       // -1 = none
    int32_t car_model;
    const uint8_t *dashboard_row;
    float best_lap;
    uint32_t mode_word;
    int32_t ghost_shown;
    int32_t unused_132;
    const char *split_texts;
    const char *split_difference_texts;
    int32_t teams[4];
    float gaps[4];
};
static_assert(sizeof(T2HudRecord) == 184 && offsetof(T2HudRecord, speed) == 88 &&
                  offsetof(T2HudRecord, dashboard_row) == 112 && offsetof(T2HudRecord, teams) == 152,
              "the HUD record is 184 bytes");

struct T2PuffRow {
    int32_t kind;  // 1 puffs 0..7 of a car, 2 puffs 8..15
    int32_t car;
    int32_t x, height, z;
    int32_t look;
    int32_t cockpit;  // 1: the position is relative to the car
};
static_assert(sizeof(T2PuffRow) == 28, "a puff row is 28 bytes");

struct T2SparkRow {
    uint32_t index;
    uint32_t second_set;  // sparks 30..59
    float x, height, z;
    float pitch, heading, roll;
};
static_assert(sizeof(T2SparkRow) == 32, "a spark row is 32 bytes");

struct T2ObstacleRow {
    uint32_t index;
    uint32_t unused_4;
    const char *name;  // the object's registered name
    float x, height, z;
    float pitch, heading, roll;
    int32_t flying;
    uint32_t unused_44;
};
static_assert(sizeof(T2ObstacleRow) == 48, "an obstacle row is 48 bytes");

struct T2AnimationRow {
    int32_t row;
    uint32_t unused_4;
    const char *name;  // the row's first byte in the image
    float x, height, z;
    float heading;
    float pitch;
    int32_t flag;  // bit 2 of the row's flags
};
static_assert(sizeof(T2AnimationRow) == 40, "an animation row is 40 bytes");

struct T2ResultRow {
    int32_t car;
    int32_t team;
    int32_t car_number;
    int32_t finished;
    float race_time;
};
static_assert(sizeof(T2ResultRow) == 20, "a result row is 20 bytes");

struct T2RecordsTable;  // 300 bytes in the memory image, column by column

// --- Race set-up and the step ---
int t2r_guest_setup(int track, int condition, int car_count, const int teams[4], const int car_numbers[4]);
int t2r_car_setup(GuestAddr car, int index, GuestAddr scratch);
int t2r_ghost_load(int track, int teams[2], int cars[2]);
void t2r_race_frame(float dt);
void t2r_set_controls(int accelerate, int brake, int left, int right, int fifth, int sixth);
// A two-player race's second player: the PC set-1 code of the key of their
// control k (accelerate, brake, left, right, gear up, gear down), 0 when it
// is no key or the race has one player; and their six controls held.
int t2r_second_player_key(int k);
void t2r_set_second_controls(const int held[6]);
void t2r_set_fixed_step(float step);
void t2r_set_clock(float seconds);
void t2r_set_started();
void t2r_place_car(int car, int x, int z, float heading);
void t2r_move_car(int car, int rise, float distance, float factor);
void t2r_set_autopilot(int on);
void t2r_attract_tick();
void t2r_camera_reset(int mode);
void t2r_set_second_view(int on);

// --- Reading the race for drawing and feedback (the rear mirror too) ---
int t2r_player_car();
int t2r_car_snapshot(int car, T2CarSnapshot *out);
int t2r_read_view(T2CameraView *out);
// 1 when the second (rear) view is usable and `out` holds it.
int t2r_read_second_view(T2CameraView *out);
void t2r_read_feedback(T2Feedback *out);
void t2r_fill_hud_record(T2HudRecord *out);
int t2r_replay_watch_info(int *team, int *view);
int t2r_laps_done(int car);
int t2r_touch_count();
float t2r_scroll_factor();
int t2r_list_puffs(T2PuffRow *out, int max);
int t2r_list_sparks(T2SparkRow *out, int max);
int t2r_list_obstacles(T2ObstacleRow *out, int max);
int t2r_list_animations(T2AnimationRow *out, int max);

// --- Replays, results and records ---
int t2r_is_playback();
// Reads the replay file of `name` into the replay buffer and its race
// record into the image; 1 when the whole replay was read, else 0 with a note.
int t2r_replay_read(const char *name);
int t2r_replay_offered();
void t2r_replay_set_loaded(int value);
void t2r_replay_write();
// The frames t2r_replay_write would keep for the next run of the track to
// play back: 0 in a mode that keeps no replay or when nothing is recording.
int t2r_replay_frames_to_play();
int t2r_replay_reload_last();
void t2r_mark_race_over();
void t2r_watch_next_car();
int t2r_player_finished();
int t2r_results_table(T2ResultRow rows[4]);
int t2r_records_update();
T2RecordsTable *t2r_records_table();
void t2r_keep_result();
void t2r_ghost_save();
