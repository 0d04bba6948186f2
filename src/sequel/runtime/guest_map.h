// The map of the sequel's memory: every fixed guest address and every guest
// record layout that the sequel's runtime, race and menus share.  The names
// are declared by record family in guest_map_static.h (low memory, static
// data), guest_map_cars.h (cars and cameras), guest_map_objects.h (tables,
// objects and files), guest_map_race.h (race, controls, choices, records) and
// guest_map_menu.h (the 3D menu); this header includes them all and holds the
// address arithmetic and the layout checks that span families.  Include this
// one.
//
// Conventions (so that a name tells what it is):
//   - T2_<NAME>_ADDR   a guest variable or table at a fixed address;
//   - T2_<NAME>_WORD   a guest word that holds a GuestAddr (a pointer word);
//   - T2_<NAME>_SIZE   a record's size in bytes; T2_<NAMES> a table's rows;
//   - T2<RECORD>_<FIELD>  a byte offset inside a guest record (T2CAR_PLACE,
//     T2STATE_HEADING, T2WHEEL_GROUND_FOUND, T2CAM_MODE ...); a field that is
//     an array names its first element, the stride is the element's size;
//   - t2_<record>_addr(...) and friends: the address arithmetic, constexpr
//     where it reads nothing.
// Guest records are reached only through the typed accessors of guest.h at
// these offsets; no host struct is ever laid over guest memory.  Where a
// field is known under two names the comment gives the other one.
//
// The image's own bounds (image, blocks, scratch stack, zero page, low pages)
// stay in guest.h beside the mapping that needs them.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest.h"

#include "sequel/runtime/guest_map_static.h"
#include "sequel/runtime/guest_map_cars.h"
#include "sequel/runtime/guest_map_objects.h"
#include "sequel/runtime/guest_map_race.h"
#include "sequel/runtime/guest_map_menu.h"

// ===========================================================================
// Address arithmetic
// ===========================================================================

constexpr GuestAddr t2_at(GuestAddr base, uint32_t stride, int index) {
    // The signed index is converted modulo 2^32 before the multiplication, so a negative one steps
    // backwards: base 0x130C58, stride 44, index -1 gives 0x130C2C. Nothing checks the range here,
    // so an index past a table's end silently yields the address of whatever lies next.
    return base + stride * (uint32_t)index;  // wraps as guest addresses do
}

// Cars, their states, wheels, corners and puffs.
constexpr GuestAddr t2_car_addr(int i) { return t2_at(T2_CARS_ADDR, T2_CAR_SIZE, i); }
constexpr GuestAddr t2_car_state(GuestAddr car) { return t2_addr(car, T2CAR_STATE); }
// The previous state starts exactly where the current one ends, 604 bytes further on, which the
// layout checks below hold.
constexpr GuestAddr t2_car_prev_state(GuestAddr car) { return t2_addr(car, T2CAR_PREV_STATE); }
// This is the state record at a fixed place inside the car. t2_car_draw_state instead reads a
// pointer word, so the two addresses need not be equal and one call cannot replace the other.
constexpr GuestAddr t2_car_drawn_copy(GuestAddr car) { return t2_addr(car, T2CAR_DRAWN_STATE); }
// The state to draw, as the car's draw pointer says.
inline GuestAddr t2_car_draw_state(GuestAddr car) { return t2_get(car, T2CAR_DRAW_STATE_WORD); }
// Works on any state record, current, previous or drawn, because it takes the state's address and
// not the car's; t2_car_wheel is the shortcut for the current one. The wheels end the state, so k
// = T2_WHEELS on the current state is already the first byte of the previous state.
constexpr GuestAddr t2_state_wheel(GuestAddr state, int k) {
    return t2_at(t2_addr(state, T2STATE_WHEELS), T2_WHEEL_SIZE, k);
}
// k runs 0..3. The four velocities follow the four corners without a gap, so corner 4 would be
// velocity 0, and velocity 4 would in turn be wheel 0.
constexpr GuestAddr t2_state_corner(GuestAddr state, int k) {
    return t2_at(t2_addr(state, T2STATE_CORNERS), T2_POINT_SIZE, k);
}
constexpr GuestAddr t2_state_corner_velocity(GuestAddr state, int k) {
    return t2_at(t2_addr(state, T2STATE_CORNER_VELOCITIES), T2_POINT_SIZE, k);
}
// Wheel k of the car's current state.
constexpr GuestAddr t2_car_wheel(GuestAddr car, int k) { return t2_state_wheel(t2_addr(car, T2CAR_STATE), k); }
// Puff j of both lists (0..7 the first, 8..15 the second).
constexpr GuestAddr t2_car_puff(GuestAddr car, int j) { return t2_at(t2_addr(car, T2CAR_PUFFS), T2_PUFF_SIZE, j); }
constexpr GuestAddr t2_car_edge_corner(GuestAddr car, int k) {
    // The step is the whole edge record, T2_EDGE_SIZE, and not the size of a corner point, so k
    // selects a record and the offset of T2CAR_EDGE_CORNERS stays the same within each.
    return t2_at(t2_addr(car, T2CAR_EDGE_CORNERS), T2_EDGE_SIZE, k);
}

// Cameras.
inline GuestAddr t2_main_camera() { return t2_rd_u32(T2_MAIN_CAMERA_WORD); }
inline GuestAddr t2_second_camera() { return t2_rd_u32(T2_SECOND_CAMERA_WORD); }
// The camera of player p (0 the main view, 1 the second player's).
inline GuestAddr t2_player_camera(int p) { return t2_rd_u32(t2_at(T2_MAIN_CAMERA_WORD, 4, p)); }
// Expects the camera record's own address, as t2_main_camera or t2_player_camera return it, not
// the address of the pointer word that holds it.
inline GuestAddr t2_camera_target(GuestAddr camera) { return t2_get(camera, T2CAM_TARGET_WORD); }
// The point count is stored straight after the last point, so a write through index
// T2_CAMERA_POINTS would overwrite the count itself.
constexpr GuestAddr t2_camera_point(GuestAddr camera, int i) {
    return t2_at(t2_addr(camera, T2CAM_POINTS), T2_CAMERA_POINT_SIZE, i);
}

// The race record and its entries.
constexpr GuestAddr t2_race_addr(uint32_t field) { return T2_RACE_RECORD_ADDR + field; }
// Entries are 44 bytes apart: entry 0 is at 0x130C58 and entry 1 at 0x130C84. The word
// T2RACE_LINK_CAR comes directly after the last of the T2_CARS entries.
constexpr GuestAddr t2_car_entry(int i) {
    return t2_at(t2_addr(T2_RACE_RECORD_ADDR, T2RACE_ENTRIES), T2_CAR_ENTRY_SIZE, i);
}
// Field `field` (T2RESULTS_TEAM ...) of place 1..4 in the results block.
constexpr GuestAddr t2_results_field(uint32_t field, int place) { return t2_at(T2_RESULTS_ADDR + field, 4, place - 1); }

// Controls.
constexpr GuestAddr t2_controls_addr(int slot) { return t2_at(T2_CONTROLS_ADDR, T2_CONTROLS_SIZE, slot); }
// The bindings start at byte 0 of a controls record, so no field offset is added and the same
// arithmetic serves a bare block of bindings such as the one at T2_BINDINGS_P1_ADDR. Binding 2 is
// at +56.
constexpr GuestAddr t2_binding_addr(GuestAddr controls, int k) { return t2_at(controls, T2_BINDING_SIZE, k); }
// The values follow the bindings: with six controls of 28 bytes they begin at +168, so value 2 is
// at +176. This holds only for a full controls record, since a block of T2_CONTROL_BINDINGS_SIZE
// bytes ends where the values would begin.
constexpr GuestAddr t2_control_value(GuestAddr controls, int k) {
    return t2_at(t2_addr(controls, T2CTRL_VALUES), 4, k);
}

// Tables by row.
constexpr GuestAddr t2_car_params_row(int row) { return t2_at(T2_CAR_PARAMS_ADDR, T2_CAR_PARAMS_ROW_SIZE, row); }
constexpr GuestAddr t2_skills_row(int level) { return t2_at(T2_SKILLS_ADDR, T2_SKILLS_ROW_SIZE, level); }
constexpr GuestAddr t2_surface_row(int kind) { return t2_at(T2_SURFACES_ADDR, T2_SURFACE_SIZE, kind); }
// Rows are numbered from 1: f = 1 is the table's first row and f = T2_RATE_ROWS its last. f = 0
// would give the address one row before the table.
constexpr GuestAddr t2_rate_row(int f) { return t2_at(T2_RATE_ROWS_ADDR, T2_RATE_ROW_SIZE, f - 1); }
constexpr GuestAddr t2_obstacle(int i) { return t2_at(T2_OBSTACLES_ADDR, T2_OBSTACLE_SIZE, i); }
// One index covers both spark sets: T2_SPARKS_PER_SET is the first spark of the second set, the
// address also known as T2_SPARKS2_ADDR.
constexpr GuestAddr t2_spark(int i) { return t2_at(T2_SPARKS_ADDR, T2_SPARK_SIZE, i); }
constexpr GuestAddr t2_ostacles_row(int i) { return t2_at(T2_OSTACLES_ADDR, T2_OSTACLES_ROW_SIZE, i); }
constexpr GuestAddr t2_animation(int i) { return t2_at(T2_ANIMATIONS_ADDR, T2_ANIMATION_SIZE, i); }
// The rows at T2_COCKPIT_ROWS_ADDR belong to this same table and start at its row 8, so a change
// to the row size moves them too.
constexpr GuestAddr t2_cruscotti_row(int i) { return t2_at(T2_CRUSCOTTI_ADDR, T2_CRUSCOTTI_ROW_SIZE, i); }
// The caller supplies the table's address; where a pointer word leads to the table, pass the
// word's contents and not its address.
constexpr GuestAddr t2_spline(GuestAddr table, int i) { return t2_at(table, T2_SPLINE_SIZE, i); }
// Reads the spline's nodes word on every call, so it cannot be constexpr, and a loop over many
// nodes can take node 0 once and step by 56 bytes. A nodes word of 0 is not refused: node 2 would
// then be address 112, inside the zero page, where reads give zeros.
inline GuestAddr t2_spline_node(GuestAddr spline, int n) {
    return t2_at(t2_get(spline, T2SPLINE_NODES_WORD), T2_SPLINE_NODE_SIZE, n);
}

// Object rows, one base for every caller.
constexpr GuestAddr t2_obj_row(int n) { return t2_at(T2_OBJECT_TABLE_ADDR, T2_OBJECT_ROW_SIZE, n); }
// A row's name area lies before its row address, so the area of row n + 1 is the tail of row n's
// stride. Row 0's area therefore stands alone in front of the table, at T2_OBJECT_NAME_AREA_ADDR.
constexpr GuestAddr t2_obj_name_area(int n) { return t2_obj_row(n) - T2_OBJECT_NAME_AREA_SIZE; }
inline GuestAddr t2_obj_record(int n) { return t2_get(t2_obj_row(n), T2OBJ_RECORD_WORD); }
// Takes the record address that t2_obj_record reads out of a row, not the row's address. The parts
// close a record of T2_CAR_MODEL_RECORD_SIZE bytes, so k must stay below T2_MODEL_PARTS there.
constexpr GuestAddr t2_obj_part(GuestAddr record, int k) {
    return t2_at(t2_addr(record, T2OBJREC_PARTS), T2_PART_SIZE, k);
}
// A slot of T2_DRAW_LIST_ENTRIES is the first word of object row 0's name area, so an unchecked
// write past the list damages that name.
constexpr GuestAddr t2_draw_list_entry(int slot) { return t2_at(T2_DRAW_LIST_ADDR, 4, slot); }

// The records: race table (kind, track, laps index) and best-lap table
// (kind, track).  The arithmetic does not check: test t2_records_index_ok
// (indices from files and switches) before taking an address.
constexpr bool t2_records_index_ok(int kind, int track, int laps_index) {
    // Both ends are tested while the indices are still signed, because the offset functions cast
    // them to unsigned. Testing only the final address would not do: kind 0 with track 7 gives
    // offset 8400, which is a valid table, but that of kind 1, track 0.
    return kind >= 0 && kind < T2_RECORD_KINDS && track >= 0 && track < T2_RECORD_TRACKS && laps_index >= 0 &&
           laps_index < T2_LAPS_CHOICES;
}
constexpr uint32_t t2_records_race_offset(int kind, int track, int laps_index) {
    // The strides nest: a table is 300 bytes, a track holds four tables (1200) and a kind seven
    // tracks (8400). Kind 2, track 0, laps index 1 gives 16800 + 0 + 300 = 17100. The literals do
    // not follow T2_RECORD_TRACKS or T2_LAPS_CHOICES, so they must be changed together with those.
    return 8400u * (uint32_t)kind + 1200u * (uint32_t)track + T2_RECORDS_TABLE_SIZE * (uint32_t)laps_index;
}
constexpr uint32_t t2_records_best_lap_offset(int kind, int track) {
    // The best-lap tables follow all race tables and have no laps level, so a kind takes only 7 x
    // 300 = 2100 bytes. Kind 1, track 2 gives 25200 + 2100 + 600 = 27900.
    return T2_RECORDS_BEST_LAPS + 2100u * (uint32_t)kind + T2_RECORDS_TABLE_SIZE * (uint32_t)track;
}
constexpr GuestAddr t2_records_race_table(int kind, int track, int laps_index) {
    return T2_RECORDS_ADDR + t2_records_race_offset(kind, track, laps_index);
}
constexpr GuestAddr t2_records_best_lap_table(int kind, int track) {
    return T2_RECORDS_ADDR + t2_records_best_lap_offset(kind, track);
}
// Row r of a column (T2REC_TIME ...) of a table.
constexpr GuestAddr t2_records_cell(GuestAddr table, uint32_t column, int row) { return t2_at(table + column, 4, row); }

// ===========================================================================
// Layout checks
// ===========================================================================

// Record sizes.
static_assert(T2CAR_LINK.off + T2_CAR_LINK_SIZE == T2_CAR_SIZE, "T2Car is 3264 bytes");
// The car embeds one whole parameter row, as wide as a row of the table that t2_car_params_row
// addresses, so widening the row shifts every car field behind it.
static_assert(T2CAR_PARAMS.off + T2_CAR_PARAMS_ROW_SIZE == T2CAR_CONTROLS_WORD.off);
static_assert(T2CAR_FOLLOWER.off + T2_FOLLOWER_SIZE == T2CAR_DRAWN_STEER.off);
static_assert(T2CAR_EDGE_CAR.off + T2_EDGE_RECORDS * T2_EDGE_SIZE == T2CAR_FRONT_BRAKE.off);
static_assert(T2CAR_PUFF_BLOCK.off + T2_CAR_PUFF_BLOCK_SIZE == T2CAR_LAP_COUNT.off);
// The second puff list must follow the first without a gap, because t2_car_puff reaches both with
// one running index.
static_assert(T2CAR_PUFFS.off + T2_PUFFS_PER_LIST * T2_PUFF_SIZE == T2CAR_PUFFS2.off);
static_assert(T2CAR_PUFFS.off + T2_PUFFS * T2_PUFF_SIZE == T2CAR_LAP_COUNT.off);
// Adjacent states let t2_car_state and t2_car_prev_state name two neighbouring blocks of equal
// size; the word that says which state to draw comes right after them.
static_assert(T2CAR_STATE.off + T2_CAR_STATE_SIZE == T2CAR_PREV_STATE.off);
static_assert(T2CAR_PREV_STATE.off + T2_CAR_STATE_SIZE == T2CAR_DRAW_STATE_WORD.off);
static_assert(T2CAR_DRAWN_STATE.off + T2_CAR_STATE_SIZE == T2CAR_BODY_ROW.off);
// An inequality on purpose: the best splits may end before the reserved offset but must not run
// into it.
static_assert(T2CAR_BEST_SPLITS.off + 4 * T2_SPLITS <= T2CAR_RESERVED[2]);
static_assert(T2STATE_WHEELS.off + T2_WHEELS * T2_WHEEL_SIZE == T2_CAR_STATE_SIZE, "T2CarState is 604 bytes");
static_assert(T2STATE_CORNERS.off + 4 * T2_POINT_SIZE == T2STATE_CORNER_VELOCITIES.off);
static_assert(T2STATE_CORNER_VELOCITIES.off + 4 * T2_POINT_SIZE == T2STATE_WHEELS.off);
static_assert(T2WHEEL_NORMAL.off + T2_POINT_SIZE == T2_WHEEL_SIZE, "T2Wheel is 112 bytes");
// The record ends 8 bytes after Z's offset although no guest scalar type is wider than 4 bytes, so
// its size cannot be worked out as the last field plus 4. The path follower below ends in the same
// way.
static_assert(T2PUFF_Z.off + 8 == T2_PUFF_SIZE, "T2Puff is 40 bytes");
static_assert(T2FOLLOW_EVAL_DIR_Z.off + 8 == T2_FOLLOWER_SIZE, "T2PathFollower is 120 bytes");
static_assert(T2FOLLOW_CONTROL.off + 3 * T2_POINT_SIZE == T2FOLLOW_EVAL_X.off);
static_assert(T2SURF_SKID_SOUND.off + 4 == T2_SURFACE_SIZE, "T2Surface is 36 bytes");
static_assert(T2TRACK_SURFACES.off + T2_TRACK_SURFACE_ROWS * T2_SURFACE_SIZE == T2_TRACK_DATA_SIZE,
              "T2TrackData is 272 bytes");
static_assert(T2TRACK_PREFERRED_SETUP.off + 3 * 4 <= T2TRACK_SURFACES.off);
static_assert(T2OBST_HIT_BEFORE.off + 4 == T2_OBSTACLE_SIZE, "T2Obstacle is 60 bytes");
static_assert(T2ANIM_SOUND_ON.off + 4 == T2_ANIMATION_SIZE, "T2Animation is 76 bytes");
// This count stops after T2ANIM_SOUND, short of the full 76 bytes, so the fields behind it up to
// T2ANIM_SOUND_ON are not covered by a copy of T2_ANIMATION_FILE_BYTES and need their values from
// elsewhere.
static_assert(T2ANIM_SOUND.off + 4 == T2_ANIMATION_FILE_BYTES);
static_assert(T2SPLINE_HEAD.off + 4 == T2_SPLINE_SIZE, "T2SplineRecord is 36 bytes");
static_assert(T2NODE_LENGTH.off + 4 == T2_SPLINE_NODE_SIZE, "a spline node is 56 bytes");
static_assert(T2CAM_POINTS.off + T2_CAMERA_POINTS * T2_CAMERA_POINT_SIZE == T2CAM_POINT_COUNT.off);
static_assert(T2CAM_ADVANCE.off + 4 == T2_CAMERA_SIZE, "T2Camera is 2796 bytes");
static_assert(T2CAMPT_ZOOM.off + 4 == T2_CAMERA_POINT_SIZE, "T2CameraPoint is 32 bytes");
// Six control words take 24 of the 32 bytes, which leaves 8 bytes in front of them.
static_assert(T2FRAME_CONTROLS.off + 4 * T2_CONTROL_COUNT == T2_REPLAY_FRAME_SIZE, "T2ReplayFrame is 32 bytes");
static_assert(T2_REPLAY_FRAMES * T2_REPLAY_FRAME_SIZE == T2_REPLAY_BLOCK_SIZE);
static_assert(T2_REPLAY_HALF * 2 == T2_REPLAY_BLOCK_SIZE);
static_assert(T2REC_CAR.off + 4 * T2_RECORD_ROWS == T2_RECORDS_TABLE_SIZE, "T2RecordsTable is 300 bytes");
// Using T2_RECORD_KINDS as the kind gives the offset just past the last table, which must be the
// block's size: 25200 + 3 x 2100 = 31500 bytes, or 105 x 300.
static_assert(t2_records_best_lap_offset(T2_RECORD_KINDS, 0) == T2_RECORDS_BLOCK_SIZE, "T2RecordsBlock is 105 tables");
// The same one-past-the-end trick for the race tables: 3 x 8400 = 25200, where the best laps
// begin.
static_assert(t2_records_race_offset(T2_RECORD_KINDS, 0, 0) == T2_RECORDS_BEST_LAPS);
static_assert(T2RACE_VIEW.off + 4 == T2_RACE_RECORD_SIZE, "T2RaceRecord is 292 bytes");
static_assert(T2RACE_ENTRIES.off + T2_CARS * T2_CAR_ENTRY_SIZE == T2RACE_LINK_CAR.off);
static_assert(T2RACE_SPLITS.off + 4 * T2_SPLITS == T2RACE_TRACK_FLAGS.off);
static_assert(T2RACE_REPLAY_NAME.off + T2_REPLAY_NAME_SIZE == T2RACE_SPARE.off);
static_assert(T2ENTRY_SETUP.off + 4 * T2_SETUP_WORDS == T2_CAR_ENTRY_SIZE, "T2CarEntry is 44 bytes");
// The times are the last column, with one word for each of the four places: the column starts at
// +52 and place 4 is the word at +64.
static_assert(T2RESULTS_TIME.off + 4 * 4 == T2_RESULTS_SIZE, "T2ResultsBlock is 68 bytes");
static_assert(T2CTRL_VALUES.off + 4 * T2_CONTROL_COUNT == T2_CONTROLS_SIZE, "T2Controls is 192 bytes");
// The bindings fill everything before the values. Each control costs 28 + 4 = 32 bytes, so a
// record of 192 bytes has room for exactly six.
static_assert(T2_CONTROL_COUNT * T2_BINDING_SIZE == T2CTRL_VALUES.off && T2CTRL_VALUES.off == T2_CONTROL_BINDINGS_SIZE);
static_assert(T2BIND_CODE.off + 4 == T2_BINDING_SIZE, "T2Binding is 28 bytes");
static_assert(T2SND3D_PITCH.off + 4 == T2_SOUND3D_SIZE);
// The row's own fields end with the draw slot, and the remaining bytes of the stride are the next
// row's name area, which is what lets t2_obj_name_area subtract from a row address.
static_assert(T2OBJ_DRAW_SLOT.off + 4 + T2_OBJECT_NAME_AREA_SIZE == T2_OBJECT_ROW_SIZE);
static_assert(T2OBJREC_PARTS.off + T2_MODEL_PARTS * T2_PART_SIZE == T2_CAR_MODEL_RECORD_SIZE);
static_assert(T2OBJREC_LOOK_VALUE.off + 4 == T2OBJREC_PARTS.off && T2OBJREC_PARTS.off < T2_OBJECT_RECORD_SIZE);

// The menu's tables and variables.
static_assert(T2_LEAGUE_TABLE_ADDR + T2_LEAGUES * T2_LEAGUE_ROW_SIZE <= T2_MENU_LAPS_TABLE_ADDR);
static_assert(T2_MENU_WHEEL_NAMES_ADDR + 32 <= T2_SCAN_LETTERS_ADDR);
static_assert(T2_SCAN_LETTERS_ADDR + 4 * T2_SCAN_LETTER_WORDS == T2_CODE_WORDS_ADDR);
static_assert(T2_CODE_WORDS_ADDR + T2_CODE_WORDS * T2_CODE_WORD_SIZE == T2_LEAGUE_TABLE_ADDR);
static_assert(T2_LEAGUE_TABLE_ADDR + T2_LEAGUES * T2_LEAGUE_ROW_SIZE == T2_SETUP_CURSOR_ADDR);
static_assert(T2_SETUP_CURSOR_ADDR + 8 * 12 == T2_LEAGUE_POINTS_ADDR);
static_assert(T2_LEAGUE_POINTS_ADDR + 16 * 4 == T2_SETTING_COUNTS_ADDR);
// The four records counts are words 11 to 14 of the setting counts and not a table of their own,
// so a write under one name is seen under the other.
static_assert(T2_RECORDS_COUNTS_ADDR == T2_SETTING_COUNTS_ADDR + 4 * 11 && T2_RECORDS_COUNTS_ADDR + 16 == T2_MENU_LAPS_TABLE_ADDR);
static_assert(T2_SETTING_COUNTS_ADDR + 4 * T2_SETTING_COUNT_WORDS == T2_CONDITION_KINDS_ADDR);
// The menu's laps table is the tail of the setting counts: it starts at word 15, right after the
// records counts, and runs to the end of that array.
static_assert(T2_SETTING_COUNTS_ADDR + 4 * (T2_SETTING_COUNT_WORDS - T2_LAPS_CHOICES) == T2_MENU_LAPS_TABLE_ADDR);
static_assert(T2_MENU_LAPS_TABLE_ADDR + 4 * T2_LAPS_CHOICES == T2_CONDITION_KINDS_ADDR);
// The bound allows an overlap of one word, so whoever changes the last condition kind also changes
// the first track order entry, and the other way round.
static_assert(T2_CONDITION_KINDS_ADDR + 4 * T2_MENU_TRACKS <= T2_TRACK_ORDER_ADDR + 4,
              "the condition kinds' last word is the track order's first (both 0)");
static_assert(T2_TRACK_ORDER_ADDR + 4 * T2_MENU_TRACKS <= T2_RESOURCE_LISTS_ADDR);
// The loading list is the last of the eleven: its 17 words start at word 127, which is byte 508 of
// 576.
static_assert(T2_RESLIST_TITLE_ADDR == T2_RESOURCE_LISTS_ADDR && T2_RESLIST_LOADING_ADDR + 4 * 17 ==
                  T2_RESOURCE_LISTS_ADDR + 4 * T2_RESOURCE_LIST_WORDS,
              "the eleven lists are 144 words");
static_assert(T2_RESOURCE_LISTS_ADDR + 4 * T2_RESOURCE_LIST_WORDS <= T2_FAR_DISTANCE_ADDR);
static_assert(T2_BLOCK_LISTS_ADDR + 4 * T2_BLOCK_LIST_WORDS == 0x11918C && 0x11918C <= T2_CARS_ADDR);
// The slot tables are the block lists' storage under other names, so clearing or restoring the
// lists does the same to these slots. A camera takes 14 words (node 1, channel 3, key 3, for eye
// and for look) and an object 7, grouped by table and not by camera or object.
static_assert(T2_EYE_NODES_ADDR == T2_BLOCK_LISTS_ADDR && T2_EYE_NODES_ADDR + 4 * T2_SCENE_CAMERAS == T2_EYE_CHANNELS_ADDR &&
              T2_EYE_CHANNELS_ADDR + 12 * T2_SCENE_CAMERAS == T2_EYE_KEYS_ADDR &&
              T2_EYE_KEYS_ADDR + 12 * T2_SCENE_CAMERAS == T2_LOOK_NODES_ADDR &&
              T2_LOOK_NODES_ADDR + 4 * T2_SCENE_CAMERAS == T2_LOOK_CHANNELS_ADDR &&
              T2_LOOK_CHANNELS_ADDR + 12 * T2_SCENE_CAMERAS == T2_LOOK_KEYS_ADDR &&
              T2_LOOK_KEYS_ADDR + 12 * T2_SCENE_CAMERAS == T2_OBJ_NODES_ADDR &&
              T2_OBJ_NODES_ADDR + 4 * T2_SCENE_OBJECTS == T2_OBJ_CHANNELS_ADDR &&
              T2_OBJ_CHANNELS_ADDR + 12 * T2_SCENE_OBJECTS == T2_OBJ_KEYS_ADDR &&
              T2_OBJ_KEYS_ADDR + 12 * T2_SCENE_OBJECTS == T2_SCENE_OBJECT_WORDS_ADDR,
              "the scene's slot tables fill the 420 words");
// Two further words for each object follow its key slots and close the run up to the scene names
// word.
static_assert(T2_SCENE_OBJECT_WORDS_ADDR + 8 * T2_SCENE_OBJECTS == T2_SCENE_NAMES_WORD &&
              T2_SCENE_WHEEL_ADDR + 4 <= T2_MAIN_CAMERA_WORD);
static_assert(T2SNAME_SOURCE.off + 4 == T2_SCENE_NAME_SIZE &&
              T2SNAME_SECOND.off + T2_SCENE_NAME_TEXT == T2SNAME_NUMBER.off);
static_assert(T2ANODE_FLAGS.off + 4 == T2_ANIM_NODE_SIZE && T2ANODE_NAME.off + T2ANODE_NAME_SIZE == T2ANODE_START.off,
              "T2AnimNode is 100 bytes");
static_assert(T2ACHAN_COUNT.off + 4 <= T2_ANIM_CHANNEL_SIZE && T2AKEY_KIND.off + 4 <= T2_ANIM_KEY_SIZE);
static_assert(T2_SCENE_FOLDER_TEXT_ADDR + 64 <= T2_PLAYBACK_END_FLAG_ADDR && T2_FOLDER_TEXT_ADDR + 104 == T2_SCENE_FOLDER_TEXT_ADDR);
static_assert(T2_ANIMATIONS_ON_ADDR + 4 == T2_MSPR_DATA_WORD && T2_MSPR_COUNT_ADDR + 4 <= T2_MFNT_BITMAP_WORD);
static_assert(T2_MFNT_SIZE_ADDR + 4 <= T2_SOUND3D_ADDR);
static_assert(T2_MFNT_TABLE_SIZE == 160 * T2_MFNT_CHAR_SIZE);
static_assert(T2_BINDINGS_P1_ADDR + T2_CONTROL_BINDINGS_SIZE <= T2_BINDINGS_P2_ADDR &&
              T2_BINDINGS_P2_ADDR + T2_CONTROL_BINDINGS_SIZE <= T2_CONTROLS_ADDR);
static_assert(T2_STRINGS_TABLE_ADDR + 4 * T2_STRINGS_TABLE_WORDS == T2_ATTRACT_TABLE_ADDR &&
              T2_ATTRACT_TABLE_ADDR + 4 * T2_ATTRACT_TABLE_WORDS == T2_CODE_BUFFER_ADDR);
// The buffer has one word more than T2_CODE_LETTERS, and that extra word must also stay clear of
// the count behind it.
static_assert(T2_CODE_BUFFER_ADDR + 4 * (T2_CODE_LETTERS + 1) <= T2_CODE_COUNT_ADDR &&
              T2_CODE_COUNT_ADDR + 4 == T2_KEYS_HELD_ADDR &&
              T2_KEYS_HELD_ADDR + 4 * T2_KEYS_HELD == T2_CHOICE_RECORD_ADDR);
static_assert(T2_CONTROLS_ADDR + T2_CONTROL_SLOTS * T2_CONTROLS_SIZE <= T2_STRINGS_TABLE_ADDR);
// The laps index has a fixed address of its own but lies inside the choice record, so copying or
// clearing the whole record includes it.
static_assert(T2CHOICE_LAPS.off == T2_LAPS_INDEX_ADDR - T2_CHOICE_RECORD_ADDR && T2CHOICE_RECORDS.off == 1744);
static_assert(T2CHOICE_STANDINGS.off + 4 * T2_STANDING_SIZE == T2CHOICE_TEAMS.off);
static_assert(T2CHOICE_TEAMS.off + 4 * T2_TEAM_RECORD_SIZE == T2CHOICE_RECORDS.off);
// A team's setups are nested by car, slot and word, 4 bytes a word, and fill the record to its
// end.
static_assert(T2TEAM_SETUPS.off + 4u * T2_SETUP_CARS * T2_SETUP_SLOTS * T2_SETUP_WORDS == T2_TEAM_RECORD_SIZE);
static_assert(4 * T2_CHOICE_WORDS == T2_CHOICE_RECORD_SIZE);
static_assert(T2_PICTURE_NAME_ADDR + T2_PICTURE_NAME_SIZE == T2_RACE_RECORD_ADDR);
static_assert(T2_RACE_RECORD_ADDR + T2_RACE_RECORD_SIZE <= T2_MOBJ_LOGOS_ADDR);
// The groups hold 4, 4, 7, 5, 5, 5 and 7 entries, so the letters start at entry 37 counted from
// the first logo. A larger group moves every later address.
static_assert(T2_MOBJ_LOGOS_ADDR + 4 * T2_MOBJ_ENTRY_SIZE == T2_MOBJ_LOGOS2_ADDR &&
              T2_MOBJ_LOGOS2_ADDR + 4 * T2_MOBJ_ENTRY_SIZE == T2_MOBJ_PLATES_ADDR &&
              T2_MOBJ_PLATES_ADDR + 7 * T2_MOBJ_ENTRY_SIZE == T2_MOBJ_CARS_ADDR &&
              T2_MOBJ_CARS_ADDR + 5 * T2_MOBJ_ENTRY_SIZE == T2_MOBJ_CARS2_ADDR &&
              T2_MOBJ_CARS2_ADDR + 5 * T2_MOBJ_ENTRY_SIZE == T2_MOBJ_SHADOWS_ADDR &&
              T2_MOBJ_SHADOWS_ADDR + 5 * T2_MOBJ_ENTRY_SIZE == T2_MOBJ_MAPS_ADDR &&
              T2_MOBJ_MAPS_ADDR + 7 * T2_MOBJ_ENTRY_SIZE == T2_MOBJ_LETTERS_ADDR &&
              T2_MOBJ_LETTERS_ADDR + T2_MENU_LETTERS * T2_MOBJ_ENTRY_SIZE == T2_OBJECT_PATHS_ADDR,
              "the object entries one after another, none shared");
static_assert(T2PATH_LEG.off + 4 == T2_OBJECT_PATH_SIZE, "T2ObjectPath is 76 bytes");
static_assert(T2_OBJECT_PATHS_ADDR + 7 * T2_OBJECT_PATH_SIZE == T2_DRUM_LETTERS_ADDR &&
              T2_DRUM_LETTERS_ADDR + T2_MENU_LETTERS * T2_DRUM_LETTER_SIZE == T2_MENU_VIEW_ADDR &&
              T2DRUM_DELAY.off + 4 == T2_DRUM_LETTER_SIZE);
static_assert(T2_LOGO_PLACES_ADDR + 4 * 12 == T2_LOGO_PLACES2_ADDR && T2_LOGO_PLACES2_ADDR + 4 * 12 == T2_CAROUSEL_PLACES_ADDR &&
              T2_CAROUSEL_PLACES_ADDR + 5 * 12 == T2_CAROUSEL_PLACES2_ADDR && T2_CAROUSEL_PLACES2_ADDR + 5 * 12 <= T2_MOBJ_LOGOS_ADDR);
static_assert(T2_RACE_RECORD_ADDR + T2_RACE_RECORD_SIZE <= T2_LOGO_PLACES_ADDR &&
              T2_LOGO_PLACES_ADDR + 4 * 12 <= T2_MOBJ_LOGOS_ADDR);
static_assert(T2CODE_TOGGLE.off + 4 == T2_CODE_WORD_SIZE);
static_assert(T2_VIEW_TARGET_ADDR + 12 <= T2_EDITING_ADDR && T2_PAGE_DONE_ADDR + 4 <= T2_VIEW_TARGET_ADDR);
static_assert(T2VIEW_Z.off + 4 == T2_MENU_VIEW_SIZE && T2_MENU_VIEW_ADDR + T2_MENU_VIEW_SIZE <= T2_MENU_KEY_FLAG_ADDR);
static_assert(T2_MENU_KEY_BITS_ADDR + 8 == T2_LINK_LOCAL_ADDR && T2_LINK_SYNC_ADDR + 4 == T2_ROOM_PATHS_ADDR);
static_assert(T2ROOM_SECOND.off + 12 * T2_ROOM_PATH_POINTS == T2_ROOM_PATH_SIZE, "a room path is 364 bytes");
static_assert(T2_ROOM_PATHS_ADDR + T2_ROOM_PATHS * T2_ROOM_PATH_SIZE == T2_ROOM_STATION_ADDR);
// The car stands have no storage of their own: they are the second point list of room path 1.
// Editing that path moves the stands.
static_assert(T2_CAR_STANDS_ADDR == T2_ROOM_PATHS_ADDR + T2_ROOM_PATH_SIZE + T2ROOM_SECOND.off);
static_assert(T2_ROOM_STATION_ADDR + 4 == T2_CAR_SETUP_CURSOR_ADDR && T2_CAR_SETUP_CURSOR_ADDR + 4 <= T2_RESULTS_ADDR);
static_assert(T2_PAGE_DONE_ADDR + 4 == T2_ORBIT_TURN_ADDR && T2_ORBIT_TURN_ADDR + 4 == T2_VIEW_TARGET_ADDR &&
              T2_PAGE_VECTOR_ADDR + 12 <= T2_EDITING_ADDR && T2_VIEW_TARGET_ADDR + 12 == T2_PAGE_VECTOR_ADDR);
static_assert(T2_LOGO_PLACES_ADDR + 4 * 12 <= T2_CAROUSEL_PLACES_ADDR &&
              T2_CAROUSEL_PLACES_ADDR + 12 * T2_MENU_TEAM_CARS <= T2_MOBJ_LOGOS_ADDR);
static_assert(T2_CRUSCOTTI_ADDR < T2_MILES_FLAG_ADDR && T2_MILES_FLAG_ADDR + 4 == T2_OST_SPLINE_WORD);
static_assert(T2_ROOM_STATION_ADDR < T2_RESULTS_ADDR && T2_RESULTS_ADDR + T2_RESULTS_SIZE <= T2_MENU_PICTURE_WORD);
static_assert(T2_MENU_PICTURE_WORD + 4 == T2_RESOURCE_FLAGS_ADDR &&
              T2_RESOURCE_FLAGS_ADDR + 4 * T2_MENU_FLAG_WORDS == T2_PAGE_NEXT_ADDR);
static_assert(T2_PAGE_LEAVING_ADDR + T2_PAGE_WORDS_SIZE == T2_PAGE_WORD_C8_ADDR && T2_EDITING_ADDR < T2_PAGE_WORD_C8_ADDR);
static_assert(T2_PAGE_WORD_C8_ADDR < T2_LEAGUE_SEED_ADDR && T2_LEAGUE_SEED_ADDR < T2_SETUP_RETURN_ADDR &&
              T2_SETUP_RETURN_ADDR < T2_MENU_ON_ADDR && T2_MENU_ON_ADDR < T2_GAME_TYPE_ADDR);
static_assert(T2_SETUP_SLOT_ADDR + 4 == T2_LINK_VALUE_ADDR && T2_LINK_VALUE_ADDR + 4 <= T2_SYNC_RECORDS_ADDR);
// A record ends with its own part, and its shared area has room for four parts of that same size
// before the bindings begin.
static_assert(T2SYNC_OWN.off + T2_SYNC_OWN_SIZE == T2_SYNC_RECORD_SIZE &&
              T2SYNC_SHARED.off + 4 * T2_SYNC_OWN_SIZE == T2SYNC_BINDINGS.off);
// The copy last sent has the same layout and follows the live records directly, so a link player's
// index means the same record in both tables.
static_assert(T2_SYNC_RECORDS_ADDR + T2_LINK_PLAYERS * T2_SYNC_RECORD_SIZE == T2_SYNC_SENT_ADDR);
static_assert(T2_SYNC_SENT_ADDR + T2_LINK_PLAYERS * T2_SYNC_RECORD_SIZE <= T2_ROOM_PALETTE_ADDR);
// The message text starts on the byte after the room palette, so a palette write longer than
// T2_PALETTE_SIZE would show up in the text.
static_assert(T2_ROOM_PALETTE_ADDR + T2_PALETTE_SIZE == T2_MESSAGE_TEXT_ADDR);
static_assert(T2_GHOST_FIXED_STEP_ADDR < T2_MENU_PALETTE_ADDR && T2_MENU_PALETTE_ADDR + T2_PALETTE_SIZE <= T2_MENU_SCREEN_WORD);

// Where the tables lie: each ends where the next variable begins.
static_assert(T2_CARS_ADDR + T2_CARS * T2_CAR_SIZE == T2_CAR_PARAMS_ADDR);
static_assert(T2_CAR_PARAMS_ADDR + T2_CAR_PARAMS_ROWS * T2_CAR_PARAMS_ROW_SIZE == T2_DAMAGES_ADDR);
static_assert(T2_DAMAGES_ADDR + T2_DAMAGES_ROWS * T2_DAMAGES_ROW_SIZE == T2_LEADER_TABLE_ADDR);
static_assert(T2_LEADER_TABLE_ADDR + 4 * T2_LEADER_ENTRIES == T2_TOUCH_COUNT_ADDR);
static_assert(T2_NEAR_ROAD_WORD + 4 == T2_SURFACES_ADDR);
static_assert(T2_SURFACES_ADDR + T2_SURFACE_KINDS * T2_SURFACE_SIZE <= T2_DRAW_LIST_ADDR);
static_assert(T2_DRAW_LIST_ADDR + 4 * T2_DRAW_LIST_ENTRIES == T2_OBJECT_NAME_AREA_ADDR);
static_assert(T2_OBJECT_NAME_AREA_ADDR + T2_OBJECT_NAME_AREA_SIZE == T2_OBJECT_TABLE_ADDR);
static_assert(t2_obj_name_area(0) == T2_OBJECT_NAME_AREA_ADDR);
// Measured from the first name area and not from row 0, because each row's span begins with the
// name area ahead of it.
static_assert(T2_OBJECT_NAME_AREA_ADDR + T2_OBJECT_ROWS * T2_OBJECT_ROW_SIZE <= T2_FOLDER_TEXT_ADDR);
static_assert(T2_FOLDER_TEXT_ADDR < T2_PLAYBACK_END_FLAG_ADDR);
static_assert(T2_CD_TRACKS_ADDR + 4 * T2_CD_TRACKS == T2_SKILLS_ADDR);
static_assert(T2_SKILLS_ADDR + T2_SKILLS_ROWS * T2_SKILLS_ROW_SIZE == T2_PAD_FLAG_ADDR);
// This byte's address is tied to the skills table: it is 4 bytes past the start that t2_skills_row
// gives for level 3, so resizing a row moves it.
static_assert(T2_RACE_FLAG_BYTE_ADDR > T2_SKILLS_ADDR && T2_RACE_FLAG_BYTE_ADDR == t2_skills_row(3) + 4);
static_assert(T2_PAD_FLAG_ADDR + 4 <= T2_RATE_ROWS_ADDR);
static_assert(t2_rate_row(T2_RATE_ROWS) == T2_RATE_ROW_50);
static_assert(T2_RATE_ROWS_ADDR + T2_RATE_ROWS * T2_RATE_ROW_SIZE == T2_RATE_ROW_WORD);
static_assert(T2_RATE_ENTRIES * 4 == T2_RATE_ROW_SIZE);
static_assert(T2_TRACK_DATA_ADDR + T2_TRACK_DATA_SIZE == T2_ANIMATIONS_ON_ADDR);
static_assert(T2_SOUND3D_ADDR + T2_SOUND3D_SIZE <= T2_CRUSCOTTI_ADDR);
static_assert(T2_COCKPIT_ROWS_ADDR == t2_cruscotti_row(8));
static_assert(T2_CRUSCOTTI_ADDR + T2_CRUSCOTTI_ROWS * T2_CRUSCOTTI_ROW_SIZE <= T2_OST_SPLINE_WORD);
static_assert(T2_OBSTACLES_ADDR + T2_OBSTACLES * T2_OBSTACLE_SIZE <= T2_SPARKS_ADDR);
static_assert(t2_spark(T2_SPARKS_PER_SET) == T2_SPARKS2_ADDR);
static_assert(T2_SPARKS_ADDR + T2_SPARKS * T2_SPARK_SIZE == T2_OSTACLES_ADDR);
static_assert(T2_OSTACLES_ADDR + T2_OSTACLES_ROWS * T2_OSTACLES_ROW_SIZE == T2_OBSTACLE_COUNT_ADDR);
static_assert(T2_OBSTACLE_COUNT_ADDR + 4 <= T2_ANIMATIONS_ADDR);
static_assert(T2_ANIMATIONS_ADDR + T2_ANIMATIONS * T2_ANIMATION_SIZE == T2_DIR_SPLINE_WORD);
static_assert(T2_DIR_SPLINE_WORD + 4 == T2_OPP_SPLINES_WORD);
static_assert(T2_OPP_SPLINES_WORD + 4 <= T2_CONTROLS_ADDR);
static_assert(T2_CONTROLS_ADDR + T2_CONTROL_SLOTS * T2_CONTROLS_SIZE <= T2_PAD_AXES_ADDR);
static_assert(T2_PAD_AXES_ADDR < T2_CHOICE_RECORD_ADDR);
static_assert(T2_CHOICE_RECORD_ADDR + 68 == T2_LAPS_INDEX_ADDR, "the laps index is choice word +68");
static_assert(T2_CHOICE_RECORD_ADDR + 1744 == T2_RECORDS_ADDR, "the records block is choice bytes +1744");
// The records block is the tail of the choice record: 1744 + 31500 = 33244 bytes, from 0x1289EC to
// 0x130BC8. Saving or clearing the whole choice record therefore takes the records with it.
static_assert(T2_RECORDS_ADDR + T2_RECORDS_BLOCK_SIZE == 0x130BC8 &&
                  T2_CHOICE_RECORD_ADDR + T2_CHOICE_RECORD_SIZE == 0x130BC8,
              "the choices and the records end at 0x130BC8");
static_assert(0x130BC8 <= T2_RACE_RECORD_ADDR, "below the race record");
// Checks the offset arithmetic against absolute addresses. The block starts at 0x1290BC; adding
// 17100 gives 0x12D388 and adding 25200 gives 0x12F32C.
static_assert(t2_records_race_table(2, 0, 1) == 0x12D388 && T2_BEST_LAPS_ADDR == 0x12F32C);
static_assert(t2_car_entry(0) == 0x130C58);
static_assert(T2_RACE_RECORD_ADDR + T2_RACE_RECORD_SIZE <= T2_RESULTS_ADDR);
static_assert(T2_RESULTS_ADDR + T2_RESULTS_SIZE <= T2_SETUP_RETURN_ADDR);
static_assert(T2_SETUP_SLOT_ADDR + 4 <= T2_MESSAGE_TEXT_ADDR);
static_assert(T2_MESSAGE_TEXT_ADDR + T2_TIME_FIELD <= T2_BEST_LAP_TEXT_ADDR);
static_assert(T2_BEST_LAP_TEXT_ADDR + 10 <= T2_BEST_RACE_TEXT_ADDR);
static_assert(T2_BEST_RACE_TEXT_ADDR + 10 <= T2_SPLIT_TEXTS_ADDR);
static_assert(T2_SPLIT_TEXTS_ADDR + T2_SPLITS * T2_TIME_FIELD <= T2_SPLIT_DIFFS_ADDR);
static_assert(T2_SPLIT_DIFFS_ADDR + T2_SPLITS * T2_TIME_FIELD <= T2_LAP_TIMER_ADDR);
static_assert(T2_RECORD_ROWS_ADDR + 4 * T2_CARS <= T2_MESSAGE_TIMER_ADDR);
static_assert(T2_ARROW_TIMER_ADDR < T2_PLAYBACK_BUFFER_WORD && T2_SAVE_PENDING_ADDR < T2_STEP_SMOOTH_ADDR);
static_assert(T2_GHOST_FIXED_STEP_ADDR < T2_MENU_SCREEN_WORD && T2_MENU_SCREEN_WORD < T2_PHASE_WORD_ADDR);
// The last fixed name must end below 0x140000, because t2_guest_reset sets the block top there and
// the first block handed out would otherwise overwrite it.
static_assert(T2_PHASE_WORD_ADDR < T2_NAME_ASMOKE_ADDR && T2_NAME_AZ1TRI_ADDR + T2_OBJECT_NAME_ROOM <= T2_BLOCK_BASE);
static_assert(T2_STEER_DIVISOR_ADDR + 4 == T2_GEAR_RATIOS_ADDR);
static_assert(T2_GEAR_RATIOS_ADDR + 4 * T2_GEAR_RATIOS <= T2_TYRE_PENALTY_ADDR);
static_assert(T2_TYRE_PENALTY_ADDR + 12 == T2_CAR_CONSTANTS_ADDR && T2_CAR_CONSTANTS_ADDR + 12 == T2_BUMP_MASKS_ADDR);
static_assert(T2_BUMP_MASKS_ADDR + 4 * T2_BUMP_CLASSES == T2_CORNER_EDGES_ADDR);
// Each corner edge takes 8 bytes, and the whole table must end before the wheel names begin.
static_assert(T2_CORNER_EDGES_ADDR + 8 * T2_CORNER_EDGES <= T2_WHEEL_NAMES_ADDR);
