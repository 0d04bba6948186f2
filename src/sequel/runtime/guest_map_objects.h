// Part of the map of the sequel's memory (guest_map.h has the conventions):
// The tables after the cars: ground and nearest answers, surfaces, the draw
// list and the object rows, track data, 3D sound, obstacles, sparks,
// animations and splines; and the records of files, pictures and the pool.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_field.h"
#include "sequel/runtime/guest_map_cars.h"

// ===========================================================================
// Tables after the cars
// ===========================================================================

constexpr GuestAddr T2_CAR_PARAMS_ADDR = 0x11C600;  // CAR_PARAMS rows, row = team x 5 + car
constexpr uint32_t T2_CAR_PARAMS_ROW_SIZE = 88;
constexpr int T2_CAR_PARAMS_ROWS = 20;
constexpr int T2_TEAMS = 4;
constexpr int T2_CARS_PER_TEAM = 5;
constexpr GuestAddr T2_DAMAGES_ADDR = 0x11CCE0;     // 3 rows of 4 bytes by level, read as f32
constexpr int T2_DAMAGES_ROWS = 3;
constexpr uint32_t T2_DAMAGES_ROW_SIZE = 4;
constexpr GuestAddr T2_LEADER_TABLE_ADDR = 0x11CCEC;  // 50 x i32: the leader's whole seconds per fifth
constexpr int T2_LEADER_ENTRIES = 50;
constexpr GuestAddr T2_TOUCH_COUNT_ADDR = 0x11CDB4;   // i32

// The ground and nearest question, and the nearest answers.
constexpr GuestAddr T2_QUERY_X_ADDR = 0x11CDCC;       // i32
constexpr GuestAddr T2_QUERY_HEIGHT_ADDR = 0x11CDD0;  // i32
constexpr GuestAddr T2_QUERY_Z_ADDR = 0x11CDD4;       // i32
constexpr GuestAddr T2_NEAR_WALL_WORD = 0x11CDD8;     // GuestAddr of the nearest wall block
constexpr GuestAddr T2_NEAR_ROAD_HEADING_ADDR = 0x11CDDC;  // f32
constexpr GuestAddr T2_NEAR_ROAD_X_ADDR = 0x11CDE0;   // i32
constexpr GuestAddr T2_NEAR_ROAD_Z_ADDR = 0x11CDE4;   // i32
constexpr GuestAddr T2_NEAR_ROAD_WORD = 0x11CDE8;     // GuestAddr of the last road block found

// T2Surface rows by surface kind (copied from the track's TRACK_DATA row).
constexpr GuestAddr T2_SURFACES_ADDR = 0x11CDEC;
constexpr uint32_t T2_SURFACE_SIZE = 36;
constexpr int T2_SURFACE_KINDS = 64;  // kinds 0..63: as many rows as fit before the draw list
constexpr T2Field<int32_t> T2SURF_KIND{0};   // i32 the row's own kind; -1 = an empty row in TRACK_DATA
constexpr T2Array<float> T2SURF_GRIP{4};     // 3 x f32 by tyre type
constexpr T2Field<int32_t> T2SURF_BUMP_CLASS{16};  // i32 0..4
constexpr T2Field<int32_t> T2SURF_PUFF_FLAGS{20};  // i32 bits 0-1 the puff list (1, 2), bit 2 puffs without a skid
constexpr T2Field<int32_t> T2SURF_PUFF_SPREAD{24};  // i32
constexpr T2Field<int32_t> T2SURF_ROLL_SOUND{28};  // i32 sample - 18; 0 = none
constexpr T2Field<int32_t> T2SURF_SKID_SOUND{32};  // i32 sample - 7; 0 = none

// The draw list: a slot's word holds the record block of the object drawn
// there (XOR 0xC0000000 while it is hidden).
constexpr GuestAddr T2_DRAW_LIST_ADDR = 0x11D6F4;
constexpr int T2_DRAW_LIST_ENTRIES = 200;  // as many as fit before the object rows
constexpr uint32_t T2_DRAW_HIDDEN_BITS = 0xC0000000u;

// --- T2Object rows: 200 rows of 28 bytes ---
// Row n is addressed from T2_OBJECT_TABLE_ADDR with the offsets below.  The
// same bytes are also described from a base 12 bytes lower (guest 0x11DA14,
// row n there = t2_obj_name_area(n)): its +12 record, +16 record + 64, +20
// in use and +24 draw slot are these +0, +4, +8 and +12, and its 12-byte
// name area is what lies in front of t2_obj_row(n) (the end of the row
// before; for row 0 the 12 bytes in front of the table).  So the rows span
// guest 0x11DA14..0x11EFF3: the last row has no bytes past its +16.  Use
// only t2_obj_row and t2_obj_name_area.
constexpr GuestAddr T2_OBJECT_TABLE_ADDR = 0x11DA20;
constexpr GuestAddr T2_OBJECT_NAME_AREA_ADDR = 0x11DA14;  // row 0's name area
constexpr uint32_t T2_OBJECT_ROW_SIZE = 28;
constexpr int T2_OBJECT_ROWS = 200;
constexpr T2Field<uint32_t> T2OBJ_RECORD_WORD{0};  // GuestAddr of the object's record block; 0 = an empty row
constexpr T2Field<uint32_t> T2OBJ_PARTS_WORD{4};  // GuestAddr: record block + 64 (the part table)
constexpr T2Field<int32_t> T2OBJ_IN_USE{8};  // i32 1 after registration (0 for car models)
constexpr T2Field<int32_t> T2OBJ_DRAW_SLOT{12};  // i32 draw-list slot, -1 = none (0 for car models)
constexpr uint32_t T2_OBJECT_NAME_AREA_SIZE = 12;

// An object's record block (96 bytes; 576 for a car model).
constexpr uint32_t T2_OBJECT_RECORD_SIZE = 96;
constexpr uint32_t T2_CAR_MODEL_RECORD_SIZE = 576;
constexpr T2Field<int32_t> T2OBJREC_X{8};     // i32 (with +12 height, +16 z)
constexpr T2Field<int32_t> T2OBJREC_HEIGHT{12};
constexpr T2Field<int32_t> T2OBJREC_Z{16};
constexpr T2Array<int32_t> T2OBJREC_ANGLES{20};  // 3 x i32 pitch, heading, roll in 2048 units a turn
constexpr T2Field<int32_t> T2OBJREC_LOOK_FLAGS{32};  // i32 (also: the puff's age phase 0..65535)
constexpr T2Field<int32_t> T2OBJREC_LOOK_VALUE{60};  // i32
constexpr T2Sub T2OBJREC_PARTS{64};          // the part table: 32-byte parts
constexpr uint32_t T2_PART_SIZE = 32;
constexpr T2Field<int32_t> T2PART_X{20};      // i32 (with +24 height, +28 z): the part's offset
constexpr T2Field<int32_t> T2PART_HEIGHT{24};
constexpr T2Field<int32_t> T2PART_Z{28};
constexpr int T2_MODEL_PARTS = 16;            // parts of a car model's record block

// --- T2TrackData: one 272-byte row ---
constexpr GuestAddr T2_TRACK_DATA_ADDR = 0x1240F8;
constexpr uint32_t T2_TRACK_DATA_SIZE = 272;
// The first 56 bytes are stored as the file gives them; of them the car
// set-up reads the preferred set-up word 1 by tyre type (3 x i32).
constexpr T2Array<int32_t> T2TRACK_PREFERRED_SETUP{44};
constexpr T2Sub T2TRACK_SURFACES{56};              // 6 x T2Surface
constexpr int T2_TRACK_SURFACE_ROWS = 6;

constexpr GuestAddr T2_ANIMATIONS_ON_ADDR = 0x124208;  // i32 1 when the animations are set up

// --- T2Sound3D: the 3D sound request, eight words ---
constexpr GuestAddr T2_SOUND3D_ADDR = 0x124280;
constexpr uint32_t T2_SOUND3D_SIZE = 32;
constexpr T2Field<int32_t> T2SND3D_SLOT{0};       // i32
constexpr T2Field<int32_t> T2SND3D_LISTENER_X{4};  // i32
constexpr T2Field<int32_t> T2SND3D_LISTENER_Z{8};  // i32
constexpr T2Field<float> T2SND3D_LISTENER_HEADING{12};  // f32
constexpr T2Field<int32_t> T2SND3D_SOURCE_X{16};  // i32
constexpr T2Field<int32_t> T2SND3D_SOURCE_Z{20};  // i32
constexpr T2Field<int32_t> T2SND3D_RANGE{24};     // i32
constexpr T2Field<float> T2SND3D_PITCH{28};       // f32

constexpr GuestAddr T2_CRUSCOTTI_ADDR = 0x1242B4;  // cockpit instrument rows, first word the cockpit lens
constexpr uint32_t T2_CRUSCOTTI_ROW_SIZE = 88;
constexpr int T2_CRUSCOTTI_ROWS = 10;
// The cockpit row index per car (4 x i32).  No routine writes these words:
// they lie right behind eight CRUSCOTTI rows, so rows 8 and 9 fill them.
constexpr GuestAddr T2_COCKPIT_ROWS_ADDR = 0x124574;

// 1 when speeds are shown in miles an hour (the car pages' top speed).
constexpr GuestAddr T2_MILES_FLAG_ADDR = 0x124654;

// --- Obstacles, sparks, animations ---
constexpr GuestAddr T2_OST_SPLINE_WORD = 0x124658;     // T2SplineRecord of the obstacle places
constexpr GuestAddr T2_OST_LOADED_ADDR = 0x12465C;     // i32
constexpr GuestAddr T2_OSTACLES_COUNT_ADDR = 0x124660; // i32 OSTACLES rows read
constexpr GuestAddr T2_OBSTACLES_ADDR = 0x124664;      // T2Obstacle rows, one per obstacle place
constexpr int T2_OBSTACLES = 64;                       // the obstacle places' path holds at most 64 points
constexpr GuestAddr T2_SPARKS_ADDR = 0x125DD4;         // 60 T2Spark rows: 0..29 "aztri", 30..59 "az1tri"
constexpr int T2_SPARKS = 60;
constexpr int T2_SPARKS_PER_SET = 30;
constexpr GuestAddr T2_SPARKS2_ADDR = 0x1264DC;        // the second set (row 30)
constexpr GuestAddr T2_OSTACLES_ADDR = 0x126BE4;       // OSTACLES rows: 12-byte model name, six words
constexpr uint32_t T2_OSTACLES_ROW_SIZE = 36;
constexpr int T2_OSTACLES_ROWS = 10;
constexpr GuestAddr T2_OBSTACLE_COUNT_ADDR = 0x126D4C; // i32
constexpr GuestAddr T2_ANIMATIONS_ADDR = 0x126D5C;     // T2Animation rows
constexpr int T2_ANIMATIONS = 20;
constexpr uint32_t T2_ANIMATION_FILE_BYTES = 40;       // the DTR file fills the first 40 bytes of a row
constexpr GuestAddr T2_DIR_SPLINE_WORD = 0x12734C;     // T2SplineRecord of the bend-arrow points, 0 = none
constexpr GuestAddr T2_OPP_SPLINES_WORD = 0x127350;    // table of the 16 computer cars' T2SplineRecords
constexpr int T2_OPP_SPLINES = 16;

// T2Obstacle and T2Spark: one 60-byte layout.
constexpr uint32_t T2_OBSTACLE_SIZE = 60;
constexpr uint32_t T2_SPARK_SIZE = 60;
constexpr T2Field<float> T2OBST_X{0};     // f32 (with +4 height, +8 z)
constexpr T2Field<float> T2OBST_HEIGHT{4};
constexpr T2Field<float> T2OBST_Z{8};
constexpr T2Field<float> T2OBST_PITCH{12};  // f32 radians (with +16 heading, +20 roll)
constexpr T2Field<float> T2OBST_HEADING{16};
constexpr T2Field<float> T2OBST_ROLL{20};
constexpr T2Array<float> T2OBST_VELOCITY{24};  // 3 x f32 units a second (x, up, z)
constexpr T2Field<int32_t> T2OBST_OBJECT{40};  // i32 object row of its model
constexpr T2Field<int32_t> T2OBST_MOVED{48};  // i32: the object record is to be updated
constexpr T2Field<int32_t> T2OBST_FLYING{52};  // i32
constexpr T2Field<int32_t> T2OBST_HIT_BEFORE{56};  // i32
constexpr T2Field<float> T2SPARK_LIFE{36};  // f32 seconds left
constexpr T2Field<int32_t> T2SPARK_SHOWN = T2OBST_MOVED;
constexpr T2Field<int32_t> T2SPARK_ACTIVE = T2OBST_FLYING;

// T2Animation: 76 bytes.
constexpr uint32_t T2_ANIMATION_SIZE = 76;
constexpr T2Array<uint8_t> T2ANIM_NAME{0};  // char[12]; "@" first = a sound-only row
constexpr T2Field<float> T2ANIM_PERIOD{12};  // f32 seconds for one run
constexpr T2Field<float> T2ANIM_START{16};  // f32 race clock at the run's start; 0 = not started
constexpr T2Field<float> T2ANIM_TRIGGER{20};  // f32 distance; -1.0 means 52000
constexpr T2Field<int32_t> T2ANIM_FLAGS{24};  // i32 bit 0 by approach, bit 1 once
constexpr T2Field<int32_t> T2ANIM_PATH{28};  // i32 animation path 0..39
constexpr T2Field<int32_t> T2ANIM_LAP{32};  // i32 0 = every lap
constexpr T2Field<int32_t> T2ANIM_SOUND{36};  // i32 sample, 0 = none
constexpr T2Field<int32_t> T2ANIM_X{48};   // i32 (with +52 height, +56 z)
constexpr T2Field<int32_t> T2ANIM_HEIGHT{52};
constexpr T2Field<int32_t> T2ANIM_Z{56};
constexpr T2Field<float> T2ANIM_HEADING{60};  // f32
constexpr T2Field<int32_t> T2ANIM_RUNNING{64};  // i32
constexpr T2Field<float> T2ANIM_PITCH{68};  // f32
constexpr T2Field<int32_t> T2ANIM_SOUND_ON{72};  // i32
constexpr int T2_ANIM_PATHS = 40;          // the host's animation paths

// --- T2SplineRecord (also: T2Path): 36 bytes; and its nodes ---
constexpr uint32_t T2_SPLINE_SIZE = 36;
constexpr T2Field<uint32_t> T2SPLINE_NODES_WORD{0};  // GuestAddr of the node array
constexpr T2Field<int32_t> T2SPLINE_COUNT{28};  // i32 node count
constexpr T2Field<int32_t> T2SPLINE_HEAD{32};  // i32 the file's head word (also: the start node)
constexpr int32_t T2_SPLINE_MAX_NODES = 1023;
// A spline node (also: T2PathPoint): 56 bytes as the file holds them.
constexpr uint32_t T2_SPLINE_NODE_SIZE = 56;
constexpr T2Field<int32_t> T2NODE_X{4};      // i32
constexpr T2Field<int32_t> T2NODE_Z{8};      // i32
// i32: the node's value: the height the path routines interpolate, a
// slow-down percentage on the computer cars' paths, the arrow kind of a
// bend point, the OSTACLES row of an obstacle place.
constexpr T2Field<int32_t> T2NODE_VALUE{12};
constexpr T2Field<int32_t> T2NODE_NEXT{16};  // i32 index of the next node
constexpr T2Field<int32_t> T2NODE_HANDLE1_X{20};  // i32 (with +24 z): the first control position
constexpr T2Field<int32_t> T2NODE_HANDLE1_Z{24};
constexpr T2Field<int32_t> T2NODE_HANDLE2_X{32};  // i32 (with +36 z): the second
constexpr T2Field<int32_t> T2NODE_HANDLE2_Z{36};
constexpr T2Field<int32_t> T2NODE_LENGTH{52};  // i32 path length to the end of this node's segment

// --- A guest file's control block (the caller's 176 bytes) ---
constexpr uint32_t T2_FILE_BLOCK_SIZE = 176;
constexpr T2Field<int32_t> T2FILE_SIZE{8};  // i32 size in bytes
constexpr T2Field<int32_t> T2FILE_POS{12};  // i32 read position
constexpr T2Field<int32_t> T2FILE_STATUS{172};  // i32 status
constexpr int32_t T2_FILE_STATUS_OPEN = 0;
constexpr int32_t T2_FILE_STATUS_END = 4;

// --- T2Picture (menu): +0 pixel block, +4 palette block, +8 the file's header ---
constexpr T2Field<uint32_t> T2PIC_PIXELS_WORD{0};
constexpr T2Field<uint32_t> T2PIC_PALETTE_WORD{4};
constexpr T2Field<int32_t> T2PIC_HEADER{8};
constexpr T2Field<uint32_t> T2PIC_HEADER_SIZE_WORD{16};  // u32 of the file's header: the pixel data's size
constexpr uint32_t T2_PICTURE_HEADER_SIZE = 24;
constexpr uint32_t T2_PICTURE_PALETTE_SIZE = 768;

// --- The menu pool's block header (16 bytes before the user area) ---
constexpr uint32_t T2_POOL_HEADER = 16;
constexpr T2Field<int32_t> T2POOL_SIZE{0};  // i32 size, header included, a multiple of 16
constexpr T2Field<int32_t> T2POOL_FREE{4};  // i32 1 free, 0 in use
