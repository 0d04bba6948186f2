// The sequel race's front: its operations that the game driver, the
// renderer and the sequel's presentation use: the race's set-up and step,
// the readers that copy the race out of the memory image into host
// records, the replays, results and records, and the race as the game
// driver runs it (its set-up in the run, the ticks and the frames between
// them, the presentation's overlays and the words the driver's keys set).
// src/game/ reaches the sequel's race through this header alone (the
// layers.fronts test keeps it so); the host's records behind it are in
// host.h and ticks.h.  Every call runs on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/camera_view.h"
#include "sequel/runtime/guest.h"

struct CameraPose;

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
// The fewest frames the race set-up plays back.
constexpr int32_t T2_REPLAY_MIN_FRAMES = 2;
int t2r_replay_reload_last();
void t2r_mark_race_over();
void t2r_watch_next_car();
int t2r_player_finished();
int t2r_results_table(T2ResultRow rows[4]);
int t2r_records_update();
T2RecordsTable *t2r_records_table();
void t2r_keep_result();
void t2r_ghost_save();

// --- The race in the game driver's run ---
// The game kind of GV_T2GAME; its bits are those of the race's mode word.
enum T2GameKind {
    T2_GAME_SINGLE = 1,
    T2_GAME_LEAGUE = 2,
    T2_GAME_ATTACK = 4,
    T2_GAME_FREE_RUN = 8,
    T2_GAME_ATTRACT = 128,  // a bit beside the kind
};
constexpr int T2_HOST_ANIMATION_SLOTS = 40;  // animation rows copied per tick

// The race set-up: the entries from the switches, models, effect objects,
// sounds, the sequel's own set-up, the HUD's files, the first snapshots.
// Whether it succeeded is t2r_race_set_up.
void t2r_host_setup(int track, const char *data_folder);
// Whether a sequel race is set up in this run: its host set-up handed the
// cars to the sequel's set-up, which took them.  0 in every first-game run,
// and in a sequel run whose set-up failed or was not made (the physics test,
// GV_NOCARS, a track without a scene), though its track is the sequel's.
int t2r_race_set_up();
// The cars of the race set up in this run, 1..4; 0 when none is.
int t2r_set_up_cars();
// The T2GameKind bits the race was set up with (0: GV_T2GAME not given).
int t2r_game_kind();
// Restarts the run on this track (race again, or its replay).
[[noreturn]] void t2r_restart_track();
// The race's ticks a second: GV_T2HZ limited to 5..50, else 17.7 (read once a run).
float t2r_tick_rate();
// One tick: the race step, the snapshots, the rumble, the logs.
void t2r_tick();
// Moves the current snapshots to the previous ones and copies the race again.
void t2r_snapshot_tick();
// The cars and their shadows at fraction t between the two snapshots.
void t2r_lerp_cars(float t);
// The effect objects of this frame between the last two ticks.
void t2r_sync_effects(float t);
// The main camera's pose at fraction t, with its view height and excluded car.
void t2r_lerp_camera(CameraPose *out, float t);
// 1 when animation slot `slot` (0..T2_HOST_ANIMATION_SLOTS - 1) was filled
// by the last tick, with its row in `out`; 0 for an empty or no slot.
int t2r_animation_now(int slot, T2AnimationRow *out);
// The set-up's difficulty (0..2) and laps for a t2r_guest_setup to come.
void t2r_set_difficulty(int difficulty);
void t2r_set_laps(int laps);

// The controller's rumble from the race's feedback: the levels the ticks
// keep and the outputs the driver hands to the controller.
struct T2Rumble {
    float heavy_level = 0, light_level = 0, hold = 0;
    float heavy = 0, light = 0;  // the outputs, 0..1
    int32_t finished = 0;        // the player's car has finished or is out
};
// The rumble of the last tick.
void t2r_read_rumble(T2Rumble *out);
// The mirror (the second, rear view) on when it was off, off when on.
void t2r_toggle_mirror();

// --- The presentation over the view, and the words the driver's keys set ---
// The HUD and the end screens over the drawn view.
void t2r_hud_draw(float dt);
// t2r_hud_draw when a font set and a sprite are loaded.
void t2r_hud_draw_stub(float dt);
// Seconds since the end screen began; 0 while the race runs.
float t2r_end_clock();
// The end screen's selected row, and a new one.
int t2r_end_row();
void t2r_set_end_row(int row);
// The race's pause panel: whether it is open (no tick runs then); opening
// it afresh with the entries resume, race again (when `race_again`), the CD
// player (when `last_cd_track` is not 0: tracks first..last) and quit.
int t2r_pause_is_open();
void t2r_pause_open(int race_again, int first_cd_track, int last_cd_track);
// The pause panel over the view, and one key for it (1: the player chose quit).
void t2r_pause_panel(float dt);
int t2r_pause_key(int key);
// The attract texts over an attract race; their phase.
int t2r_attract_text(float dt);
// The attract race's leave state: 0 running, 1 a key asked to leave, 2 done
// (the race ends); asking to leave moves 0 to 1 and leaves the others.
int t2r_attract_leave_state();
void t2r_attract_ask_leave();
