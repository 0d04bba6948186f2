// The map of the sequel's memory: every fixed guest address and every guest
// record layout that the sequel's runtime, race and menus share, in one place.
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

// ===========================================================================
// Low memory (served by the page cache)
// ===========================================================================

constexpr GuestAddr T2_GROUND_HEIGHT_ADDR = 0x4CB98;   // i32: the ground answer's height
constexpr GuestAddr T2_GROUND_NORMAL_ADDR = 0x4CBA0;   // 3 x i32: its normal (x, up, z)
constexpr GuestAddr T2_GROUND_SURFACE_ADDR = 0x4CBEC;  // i32: its surface kind
constexpr GuestAddr T2_MENU_CLOCK_ADDR = 0x4CE0A;      // i32 (unaligned): menu clock in 1/100 s; 0 in a race
constexpr GuestAddr T2_SCROLL_FACTOR_ADDR = 0xB04A8;   // f32: texture scroll factor of the watched car's surface
constexpr GuestAddr T2_KEY_TABLE_ADDR = 0x100002;      // 128 bytes by DOS scan code, non-zero = down
constexpr int T2_KEY_TABLE_SIZE = 128;

// ===========================================================================
// Static data: the compiled-in constants and the strings the routines name
// ===========================================================================

constexpr GuestAddr T2_STEER_DIVISOR_ADDR = 0x112E20;  // f32: analogue steering divisor (1.0; 0.8 in a race)
constexpr GuestAddr T2_GEAR_RATIOS_ADDR = 0x112E24;    // 5 x f32 by gear 0..4
constexpr int T2_GEAR_RATIOS = 5;
constexpr GuestAddr T2_TYRE_PENALTY_ADDR = 0x112E38;   // 3 x i32 by tyre type (0, 3, 6)
constexpr GuestAddr T2_CAR_CONSTANTS_ADDR = 0x112E44;  // 3 x f32: 2.0, 1.5, 1.0
constexpr GuestAddr T2_BUMP_MASKS_ADDR = 0x112E50;     // 5 x i32 by bump class 0..4 (0, 15, 31, 63, 127)
constexpr int T2_BUMP_CLASSES = 5;
// 4 x (i32, i32): the corner pairs (3, 2), (2, 0), (0, 1), (1, 3) of the
// outline's edges 0 right, 1 front, 2 left, 3 rear.  The constants table
// lists the same words as entries 5..12 of the bump-mask table; only the
// edge walk reads them, as pairs.
constexpr GuestAddr T2_CORNER_EDGES_ADDR = 0x112E64;
constexpr int T2_CORNER_EDGES = 4;
constexpr GuestAddr T2_WHEEL_NAMES_ADDR = 0x112F00;    // eight 4-byte wheel block names (T2_WHEEL_NAMES_SIZE)
constexpr GuestAddr T2_FAR_DISTANCE_ADDR = 0x113738;   // i32, negated (-45000 at start)
constexpr GuestAddr T2_FOG_DISTANCE_ADDR = 0x11373C;   // i32, negated (-4000 at start)
constexpr GuestAddr T2_CAMERA_FIXED_ADDR = 0x113744;   // i32 1: a fixed variable of the camera routine

// Strings of the string table that the routines pass by address.
constexpr GuestAddr T2_STR_LOCAL_DAT_ADDR = 0x110EAC;  // "%s\data\local.dat"
constexpr GuestAddr T2_STR_TXT_NAME_ADDR = 0x110EBE;   // "%s.txt"
constexpr GuestAddr T2_STR_ASHADOW_ADDR = 0x110D5E;    // "ashadow"
constexpr GuestAddr T2_STR_FAUTO_ADDR = 0x110D83;      // "fauto"
constexpr GuestAddr T2_STR_MV_MAUTO_ADDR = 0x110D89;   // "MV_mauto"
constexpr GuestAddr T2_STR_RAUTO_ADDR = 0x110D92;      // "rauto"
constexpr GuestAddr T2_STR_FAI_ADDR = 0x110D98;        // "fai"
constexpr GuestAddr T2_STR_CHOICE_DAT_ADDR = 0x110F79; // "%s\config\choice.dat"
constexpr GuestAddr T2_STR_JRV_ADDR = 0x110F91;        // "JRV"
constexpr GuestAddr T2_STR_CPU_ADDR = 0x110FD2;        // "CPU"
constexpr GuestAddr T2_STR_REPLAY_NAME_ADDR = 0x111576;  // "REP%c%c%c%c"
// The menu's resources, the choices and the room paths (one copy of each
// text; the routines name other copies of the same texts).
constexpr GuestAddr T2_STR_GRAF_DAT_ADDR = 0x11161F;    // "%s\gfx\graf%c.dat"
constexpr GuestAddr T2_STR_MENU_FNT_ADDR = 0x111631;    // "menu%c.fnt"
constexpr GuestAddr T2_STR_SOUND_DIR_ADDR = 0x11163C;   // "%s\data\sound"
constexpr GuestAddr T2_STR_MENU_ADDR = 0x11164A;        // "menu"
constexpr GuestAddr T2_STR_MENU_SPR_ADDR = 0x111661;    // "menu%c.spr"
constexpr GuestAddr T2_STR_STRINGS_ADDR = 0x11166C;     // "strings"
constexpr GuestAddr T2_STR_GRAF_PICTURE_ADDR = 0x111674;  // "gfx\graf%c.dat"
constexpr GuestAddr T2_STR_MENU_DAT_ADDR = 0x111683;    // "%s\gfx\menu%c%c.dat"
constexpr GuestAddr T2_STR_MAP_NAME_ADDR = 0x111697;    // "map%c"
constexpr GuestAddr T2_STR_CARS_DAT_ADDR = 0x1116A5;    // "%s\gfx\cars%c0%c.dat"
constexpr GuestAddr T2_STR_AUTO_ADDR = 0x1116BA;        // "auto%c"
constexpr GuestAddr T2_STR_ENVM_DAT_ADDR = 0x1116C1;    // "%s\gfx\envm%c%c.dat"
constexpr GuestAddr T2_STR_ENV_ADDR = 0x1116D5;         // "env"
constexpr GuestAddr T2_STR_LOGO_DAT_ADDR = 0x111729;    // "%s\gfx\logo%c.dat"
constexpr GuestAddr T2_STR_LOGO_ADDR = 0x11173B;        // "logo"
constexpr GuestAddr T2_STR_LOGO_NAME_ADDR = 0x111740;   // "a%clog-00"
constexpr GuestAddr T2_STR_ALETTER_ADDR = 0x111754;     // "ALETTER"
constexpr GuestAddr T2_STR_MAPS_DAT_ADDR = 0x111761;    // "%s\gfx\maps%c.dat"
constexpr GuestAddr T2_STR_MAPS_ADDR = 0x111773;        // "maps"
constexpr GuestAddr T2_STR_AMAP_ADDR = 0x111778;        // "amap%c-vs"
constexpr GuestAddr T2_STR_PLATES_DAT_ADDR = 0x111787;  // "%s\gfx\plates%c.dat"
constexpr GuestAddr T2_STR_PLATES_ADDR = 0x11179B;      // "plates"
constexpr GuestAddr T2_STR_PLATE_NAME_ADDR = 0x1117A2;  // "a%cplate"
constexpr GuestAddr T2_STR_CHOICE_RB_ADDR = 0x110F8E;   // "rb"
constexpr GuestAddr T2_STR_CHOICE_WB_ADDR = 0x110FB6;   // "wb"
constexpr GuestAddr T2_STR_GEN_DAT_ADDR = 0x110F66;     // "%s\data\gen.dat"


// The object names the race set-up writes (16 bytes each).
constexpr GuestAddr T2_NAME_ASMOKE_ADDR = 0x13F100;
constexpr GuestAddr T2_NAME_A2SMOKE_ADDR = 0x13F110;
constexpr GuestAddr T2_NAME_AZTRI_ADDR = 0x13F120;
constexpr GuestAddr T2_NAME_AZ1TRI_ADDR = 0x13F130;
constexpr uint32_t T2_OBJECT_NAME_ROOM = 16;

// ===========================================================================
// Cameras and cars
// ===========================================================================

constexpr GuestAddr T2_MAIN_CAMERA_WORD = 0x1192F4;    // T2Camera of the main view (car i's camera at +4 i)
constexpr GuestAddr T2_PLAYER2_CAMERA_WORD = 0x1192F8; // the second player's camera
constexpr GuestAddr T2_SECOND_CAMERA_WORD = 0x1192FC;  // the second (mirror) view
constexpr GuestAddr T2_CARS_ADDR = 0x119300;           // 4 x T2Car
constexpr int T2_CARS = 4;

// --- T2Car: 3264 bytes ---
constexpr uint32_t T2_CAR_SIZE = 3264;
constexpr uint32_t T2CAR_INDEX = 0;               // i32 0..3; also the car's engine sound slot
constexpr uint32_t T2CAR_COUNTDOWN = 4;           // f32 finish countdown
constexpr uint32_t T2CAR_DAMAGE = 8;              // f32 damage level 0..2 (also: body damage)
constexpr uint32_t T2CAR_WHEEL_DAMAGE = 12;       // 4 x f32 by wheel (also: corner damage), at most 2.0
constexpr uint32_t T2CAR_SIDE_DAMAGE = 28;        // 4 x f32 by side 0..3, 0..1.0
constexpr uint32_t T2CAR_SUSPENSION = 44;         // f32 suspension setting 0..4 (the mean of set-up words 3 and 4)
constexpr uint32_t T2CAR_IMPACT_TIMER = 48;       // f32
constexpr uint32_t T2CAR_WALL_CAP = 52;           // f32 (also: the corner-limit request)
constexpr uint32_t T2CAR_YAW_RATE = 68;           // f32
constexpr uint32_t T2CAR_PACE = 72;               // f32 pace factor of a computer car
constexpr uint32_t T2CAR_FLAGS = 76;              // byte, T2CAR_FLAG_*
constexpr uint32_t T2CAR_TYRE_TYPE = 80;          // i32 0 dry, 1 wet, 2 snow
constexpr uint32_t T2CAR_TURN_TARGET = 84;        // f32 heading of a wall-follow or stuck-car turn
constexpr uint32_t T2CAR_TURN_DIRECTION = 88;     // i32 -1, 0, +1
constexpr uint32_t T2CAR_PARAMS = 92;             // 88 bytes: the car's copy of its CAR_PARAMS row
//   words of the copy (row word n at T2CAR_PARAMS + 4 n)
constexpr uint32_t T2CAR_TOP_SPEED = 92;          // f32 km/h
constexpr uint32_t T2CAR_MAX_ENGINE = 96;         // f32 highest engine speed
constexpr uint32_t T2CAR_AUTO_GEARBOX = 100;      // i32
constexpr uint32_t T2CAR_TOP_GEAR = 104;          // i32
constexpr uint32_t T2CAR_STEER_LOCK = 108;        // f32
constexpr uint32_t T2CAR_POWER = 112;             // f32 engine power factor
constexpr uint32_t T2CAR_TYRE_GRIP = 116;         // f32
constexpr uint32_t T2CAR_WHEEL_GRIP = 120;        // 4 x f32 by wheel
constexpr uint32_t T2CAR_DRIVE_SHARE = 136;       // 4 x f32 by wheel
constexpr uint32_t T2CAR_CORNERING = 152;         // f32
constexpr uint32_t T2CAR_FRONT_BRAKE_SHARE = 156; // f32
constexpr uint32_t T2CAR_SPRING_BASE = 160;       // i32 base spring rate index
constexpr uint32_t T2CAR_REST_LENGTH = 164;       // i32
constexpr uint32_t T2CAR_TRAVEL = 168;            // i32
constexpr uint32_t T2CAR_VIEW_EYE_Z = 172;        // i32 row word 20: the driver's view's forward eye offset
constexpr uint32_t T2CAR_VIEW_EYE_Y = 176;        // i32 row word 21: its upward eye offset
constexpr uint32_t T2CAR_CONTROLS_WORD = 180;     // GuestAddr of the driver's T2Controls; 0 = the computer drives
constexpr uint32_t T2CAR_LOOK_FLAGS = 184;        // i32 look flags word
constexpr uint32_t T2CAR_BROKEN_PARTS = 185;      // byte: the broken-part bits, T2_BROKEN_SIDE_BITS
constexpr uint32_t T2CAR_LOOK_BITS = 186;         // byte: the surface look bits
constexpr uint32_t T2CAR_FRONT_WHEEL_ANGLE = 188; // f32
constexpr uint32_t T2CAR_CORNER_SHIFT = 192;      // f32 grip moved to the rear while cornering
constexpr uint32_t T2CAR_FOLLOWER = 196;          // T2PathFollower (120 bytes)
constexpr uint32_t T2CAR_DRAWN_STEER = 316;       // f32
constexpr uint32_t T2CAR_SHIFT_TIMER = 320;       // f32 (also: the gear-change timer)
constexpr uint32_t T2CAR_EDGE_CAR = 324;          // the car's edge record (T2EDGE_*)
constexpr uint32_t T2CAR_EDGE_CORNERS = 356;      // 4 corner edge records, 32 bytes apart
constexpr uint32_t T2CAR_FRONT_BRAKE = 484;       // f32
constexpr uint32_t T2CAR_REAR_BRAKE = 488;        // f32
constexpr uint32_t T2CAR_THROTTLE = 492;          // f32 0..1
constexpr uint32_t T2CAR_FORWARD = 496;           // f32 forward factor -1..1; -1.0 = the wrong way
constexpr uint32_t T2CAR_FAUTO_ROW = 500;         // i32 body object row, then +4 the part index of "fauto"
constexpr uint32_t T2CAR_FAUTO_PART = 504;
constexpr uint32_t T2CAR_RAUTO_ROW = 508;         // the same for "rauto"
constexpr uint32_t T2CAR_RAUTO_PART = 512;
constexpr uint32_t T2CAR_FAI_ROW = 516;           // the same for "fai"
constexpr uint32_t T2CAR_FAI_PART = 520;
constexpr uint32_t T2CAR_PART_HEIGHTS = 532;      // 4 x i32: "fauto", "MV_mauto", "rauto", "fai"
constexpr uint32_t T2CAR_EYE_HEIGHT = 536;        // i32: the "MV_mauto" height, read as the eye height offset
constexpr uint32_t T2CAR_PUFF_BLOCK = 548;        // 644 bytes kept through the set-up's clearing
constexpr uint32_t T2_CAR_PUFF_BLOCK_SIZE = 644;
constexpr uint32_t T2CAR_PUFF_TIMER = 548;        // f32
constexpr uint32_t T2CAR_PUFFS = 552;             // 8 x T2Puff, the first list ("asmoke")
constexpr uint32_t T2CAR_PUFFS2 = 872;            // 8 x T2Puff, the second list ("a2smoke")
constexpr uint32_t T2CAR_LAP_COUNT = 1192;        // i32 whole laps by progress
constexpr uint32_t T2CAR_HIGHEST_LAP = 1196;      // i32 highest lap count reached (also: laps done)
constexpr uint32_t T2CAR_FIFTH = 1200;            // i32 current fifth of the race
constexpr uint32_t T2CAR_HIGHEST_FIFTH = 1204;    // i32
constexpr uint32_t T2CAR_PROGRESS = 1208;         // f32 in path points, whole laps included
constexpr uint32_t T2CAR_DISTANCE = 1212;         // f32 along the track in world units
constexpr uint32_t T2CAR_LATERAL = 1216;          // f32 signed offset from the path
constexpr uint32_t T2CAR_TRACK_HEADING = 1220;    // f32
constexpr uint32_t T2CAR_TRACK_WIDTH = 1224;      // i32
constexpr uint32_t T2CAR_WHEELBASE = 1232;        // i32
constexpr uint32_t T2CAR_SLIP = 1236;             // f32 slip angle in [-pi, pi]
constexpr uint32_t T2CAR_STATE = 1240;            // T2CarState: the current state
constexpr uint32_t T2CAR_PREV_STATE = 1844;       // T2CarState: before this step's motion
constexpr uint32_t T2CAR_DRAW_STATE_WORD = 2448;  // GuestAddr of the T2CarState to draw
constexpr uint32_t T2CAR_DRAWN_STATE = 2452;      // T2CarState: the interpolated copy
constexpr uint32_t T2CAR_BODY_ROW = 3056;         // i32 the model's object row (the model's slot word)
constexpr uint32_t T2CAR_BODY_PART = 3060;        // i32 part index of "MV_mauto"
constexpr uint32_t T2CAR_SHADOW_ROW = 3064;       // i32 object row of "ashadow"
constexpr uint32_t T2CAR_EYE_SIDE = 3072;         // i32 sideways eye offset of the camera on the car
constexpr uint32_t T2CAR_SLOPE_SIDE = 3084;       // f32 ground slope along the right side
constexpr uint32_t T2CAR_SLOPE_FRONT = 3092;      // f32 ground slope across the front
constexpr uint32_t T2CAR_BODY_PITCH = 3096;       // f32 (also: the look pitch)
constexpr uint32_t T2CAR_HEADING_OFFSET = 3100;   // f32 0 (also: the look yaw); the camera adds it to the heading
constexpr uint32_t T2CAR_BODY_ROLL = 3104;        // f32 (also: the look roll)
constexpr uint32_t T2CAR_PLACE = 3120;            // i32 1..car count, 1 = leader
constexpr uint32_t T2CAR_GRIP = 3124;             // f32 grip indicator; below 0.93 the car skids
constexpr uint32_t T2CAR_RACE_TIME = 3128;        // f32
constexpr uint32_t T2CAR_LAP_TIME = 3132;         // f32
constexpr uint32_t T2CAR_BEST_LAP = 3136;         // f32
constexpr uint32_t T2CAR_SPLITS = 3140;           // 5 x f32, one per fifth of a lap
constexpr uint32_t T2CAR_BEST_SPLITS = 3160;      // 5 x f32 of the best lap
constexpr uint32_t T2CAR_VIEW_MARKER = 3188;      // i32 the camera's mark: 2 after modes 2..6, 0 trackside
constexpr uint32_t T2CAR_ENGINE_SPEED = 3192;     // f32
constexpr uint32_t T2CAR_GEAR = 3196;             // i32, 0 = neutral
constexpr uint32_t T2CAR_LOOK_VALUE = 3200;       // i32 surface look value (also: the scroll value)
constexpr uint32_t T2CAR_OBSTACLES_HIT = 3208;    // i32
constexpr uint32_t T2CAR_LINK = 3216;             // 48 bytes, cleared in a link race
constexpr uint32_t T2CAR_LINK_MARK = 3220;        // i32 3423 for the local player's car
constexpr uint32_t T2_CAR_LINK_SIZE = 48;
constexpr int32_t T2_LINK_LOCAL_MARK = 3423;
// Reserved words that stay 0.
constexpr uint32_t T2CAR_RESERVED[4] = {524, 1228, 3184, 3212};
constexpr int T2_SPLITS = 5;

// Flags byte (+76).  The other name of each bit is in brackets.
constexpr uint8_t T2CAR_FLAG_DONE = 0x01;      // at the finish, the race ended, a replay run out ("finished")
constexpr uint8_t T2CAR_FLAG_FINISHED = 0x02;  // completed the last lap; place frozen ("out")
constexpr uint8_t T2CAR_FLAG_COLLIDED = 0x08;  // a car-to-car contact this step
constexpr uint8_t T2CAR_FLAG_PASSED = 0x10;    // being steered past by another computer car
constexpr uint8_t T2CAR_FLAG_SET_UP = 0x80;    // the set-up stores exactly this byte
// Broken-part bits of byte +185 by side 0 right, 1 front, 2 left, 3 rear.
constexpr uint8_t T2_BROKEN_SIDE_BITS[4] = {32, 8, 64, 16};

// --- The edge records (+324: the car's, then four corners', 32 bytes each) ---
constexpr uint32_t T2_EDGE_SIZE = 32;
constexpr int T2_EDGE_RECORDS = 5;
constexpr uint32_t T2EDGE_OUTLINE_X = 0;       // i32 corner: the wheel's x offset
constexpr uint32_t T2EDGE_OUTLINE_Z = 8;       // i32 corner: z offset - 250 front, + 150 rear
constexpr uint32_t T2EDGE_AT_WALL = 12;        // i32 car record: at a wall this step
constexpr uint32_t T2EDGE_OFF_TRACK = 12;      // i32 corner record: off the track
constexpr uint32_t T2EDGE_PUSH_X = 16;         // i32
constexpr uint32_t T2EDGE_PUSH_Z = 24;         // i32
constexpr uint32_t T2EDGE_WALL_DIRECTION = 28; // f32

// --- T2CarState: 604 bytes (current, previous, drawn copy) ---
constexpr uint32_t T2_CAR_STATE_SIZE = 604;
constexpr uint32_t T2STATE_X = 0;                  // i32
constexpr uint32_t T2STATE_HEIGHT = 4;             // i32
constexpr uint32_t T2STATE_Z = 8;                  // i32
constexpr uint32_t T2STATE_PITCH = 12;             // f32
constexpr uint32_t T2STATE_HEADING = 16;           // f32
constexpr uint32_t T2STATE_ROLL = 20;              // f32
constexpr uint32_t T2STATE_ENGINE_NOTE = 24;       // i32 engine-note variant
constexpr uint32_t T2STATE_SUSPENSION = 28;        // i32 mean suspension length (also: the eye height offset)
constexpr uint32_t T2STATE_GROUND = 32;            // i32 mean ground height under the wheels
constexpr uint32_t T2STATE_DRIVEN_SPEED = 36;      // f32 driven-wheel speed (also: the speed the shift uses)
constexpr uint32_t T2STATE_SPEED = 40;             // f32 km/h
constexpr uint32_t T2STATE_UNUSED_44 = 44;         // f32 0
constexpr uint32_t T2STATE_DIRECTION = 48;         // f32 direction of motion
constexpr uint32_t T2STATE_CLIMB = 52;             // f32 climb angle
constexpr uint32_t T2STATE_CONTACT = 56;           // f32 wheels on the ground x 0.25
constexpr uint32_t T2STATE_CORNERS = 60;           // 4 x (f32 x, y, z), 12 bytes apart
constexpr uint32_t T2STATE_CORNER_VELOCITIES = 108;  // 4 x (f32 x, y, z), units per second
constexpr uint32_t T2STATE_WHEELS = 156;           // 4 x T2Wheel
constexpr uint32_t T2_POINT_SIZE = 12;             // a vector of three 32-bit values

// --- T2Wheel: 112 bytes ---
constexpr uint32_t T2_WHEEL_SIZE = 112;
constexpr int T2_WHEELS = 4;
constexpr uint32_t T2WHEEL_VERTICAL_SPEED = 0;     // f32 (a non-zero word is also read as "down")
constexpr uint32_t T2WHEEL_ON_GROUND = 4;          // i32 1/0
constexpr uint32_t T2WHEEL_GROUND_FOUND = 8;       // i32 1/0
constexpr uint32_t T2WHEEL_STEER = 12;             // f32 front wheels
constexpr uint32_t T2WHEEL_SPIN = 16;              // f32
constexpr uint32_t T2WHEEL_SUSPENSION = 20;        // f32 suspension length
constexpr uint32_t T2WHEEL_REST_LENGTH = 24;       // f32 (also: spring value)
constexpr uint32_t T2WHEEL_TARGET_LENGTH = 28;     // f32
constexpr uint32_t T2WHEEL_TRAVEL = 32;            // f32 (also: spring value)
constexpr uint32_t T2WHEEL_UNUSED_36 = 36;         // i32 0
constexpr uint32_t T2WHEEL_SPRING_RATE = 40;       // i32 rate-row entry (also: the stiffness)
constexpr uint32_t T2WHEEL_CORNER_X = 44;          // i32
constexpr uint32_t T2WHEEL_CORNER_HEIGHT = 48;     // i32, -100000 before the first ground query
constexpr uint32_t T2WHEEL_CORNER_Z = 52;          // i32
constexpr uint32_t T2WHEEL_BLOCK_OFFSET = 56;      // 3 x i32 x, height, z of the wheel's first block
constexpr uint32_t T2WHEEL_GROUND_HEIGHT = 68;     // i32
constexpr uint32_t T2WHEEL_DROP = 72;              // i32
constexpr uint32_t T2WHEEL_SPIN_ROW = 76;          // i32 object row and +80 part index of the spinning block
constexpr uint32_t T2WHEEL_SPIN_PART = 80;
constexpr uint32_t T2WHEEL_FIXED_ROW = 84;         // i32 object row and +88 part index of the fixed block
constexpr uint32_t T2WHEEL_FIXED_PART = 88;
constexpr uint32_t T2WHEEL_SURFACE = 92;           // i32 surface kind under the wheel
constexpr uint32_t T2WHEEL_SKID_JITTER = 96;       // i32 0..15
constexpr uint32_t T2WHEEL_NORMAL = 100;           // 3 x f32 ground normal

// --- T2Puff: 40 bytes, 8 in each of the two lists ---
constexpr uint32_t T2_PUFF_SIZE = 40;
constexpr int T2_PUFFS_PER_LIST = 8;
constexpr int T2_PUFFS = 16;                       // both lists, back to back
constexpr uint32_t T2PUFF_ROW = 0;                 // i32 object row of its model
constexpr uint32_t T2PUFF_IN_USE = 8;              // i32 1/0
constexpr uint32_t T2PUFF_RELATIVE = 12;           // 3 x i32 relative to the car
constexpr uint32_t T2PUFF_X = 24;                  // i32 (with +28 height, +32 z: its place)
constexpr uint32_t T2PUFF_HEIGHT = 28;
constexpr uint32_t T2PUFF_Z = 32;

// --- T2PathFollower: 120 bytes ---
constexpr uint32_t T2_FOLLOWER_SIZE = 120;
constexpr uint32_t T2FOLLOW_SPLINE = 0;            // i32 spline index in the caller's table
constexpr uint32_t T2FOLLOW_NODE = 4;              // i32 current node (also: point index)
constexpr uint32_t T2FOLLOW_T = 8;                 // f32 parameter in the half (also: half fraction)
constexpr uint32_t T2FOLLOW_HALF = 12;             // i32 0 first, 1 second half
constexpr uint32_t T2FOLLOW_X = 16;                // i32 (with +20 height, +24 z)
constexpr uint32_t T2FOLLOW_HEIGHT = 20;
constexpr uint32_t T2FOLLOW_Z = 24;
constexpr uint32_t T2FOLLOW_DIR_X = 28;            // f32
constexpr uint32_t T2FOLLOW_DIR_Z = 36;            // f32
constexpr uint32_t T2FOLLOW_PREV_DIR_X = 40;       // f32
constexpr uint32_t T2FOLLOW_PREV_DIR_Z = 48;       // f32
constexpr uint32_t T2FOLLOW_HEADING = 52;          // f32 in [0, 2 pi)
constexpr uint32_t T2FOLLOW_PREV_HEADING = 56;     // f32
constexpr uint32_t T2FOLLOW_CONTROL = 60;          // 3 x (f32 x, f32 z, unused), 12 bytes apart
constexpr uint32_t T2FOLLOW_EVAL_X = 96;           // f32
constexpr uint32_t T2FOLLOW_EVAL_Z = 100;          // f32
constexpr uint32_t T2FOLLOW_EVAL_HEIGHT = 104;     // f32 (also: the point value)
constexpr uint32_t T2FOLLOW_EVAL_DIR_X = 108;      // f32
constexpr uint32_t T2FOLLOW_EVAL_DIR_Z = 112;      // f32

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
constexpr uint32_t T2SURF_KIND = 0;          // i32 the row's own kind; -1 = an empty row in TRACK_DATA
constexpr uint32_t T2SURF_GRIP = 4;          // 3 x f32 by tyre type
constexpr uint32_t T2SURF_BUMP_CLASS = 16;   // i32 0..4
constexpr uint32_t T2SURF_PUFF_FLAGS = 20;   // i32 bits 0-1 the puff list (1, 2), bit 2 puffs without a skid
constexpr uint32_t T2SURF_PUFF_SPREAD = 24;  // i32
constexpr uint32_t T2SURF_ROLL_SOUND = 28;   // i32 sample - 18; 0 = none
constexpr uint32_t T2SURF_SKID_SOUND = 32;   // i32 sample - 7; 0 = none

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
constexpr uint32_t T2OBJ_RECORD_WORD = 0;  // GuestAddr of the object's record block; 0 = an empty row
constexpr uint32_t T2OBJ_PARTS_WORD = 4;   // GuestAddr: record block + 64 (the part table)
constexpr uint32_t T2OBJ_IN_USE = 8;       // i32 1 after registration (0 for car models)
constexpr uint32_t T2OBJ_DRAW_SLOT = 12;   // i32 draw-list slot, -1 = none (0 for car models)
constexpr uint32_t T2_OBJECT_NAME_AREA_SIZE = 12;

// An object's record block (96 bytes; 576 for a car model).
constexpr uint32_t T2_OBJECT_RECORD_SIZE = 96;
constexpr uint32_t T2_CAR_MODEL_RECORD_SIZE = 576;
constexpr uint32_t T2OBJREC_X = 8;            // i32 (with +12 height, +16 z)
constexpr uint32_t T2OBJREC_HEIGHT = 12;
constexpr uint32_t T2OBJREC_Z = 16;
constexpr uint32_t T2OBJREC_ANGLES = 20;      // 3 x i32 pitch, heading, roll in 2048 units a turn
constexpr uint32_t T2OBJREC_LOOK_FLAGS = 32;  // i32 (also: the puff's age phase 0..65535)
constexpr uint32_t T2OBJREC_LOOK_VALUE = 60;  // i32
constexpr uint32_t T2OBJREC_PARTS = 64;       // the part table: 32-byte parts
constexpr uint32_t T2_PART_SIZE = 32;
constexpr uint32_t T2PART_X = 20;             // i32 (with +24 height, +28 z): the part's offset
constexpr uint32_t T2PART_HEIGHT = 24;
constexpr uint32_t T2PART_Z = 28;
constexpr int T2_MODEL_PARTS = 16;            // parts of a car model's record block

// --- Race state and the watched cars ---
constexpr GuestAddr T2_PLAYBACK_END_FLAG_ADDR = 0x11F0A0;  // i32: the end of a playback also sets state bits 0, 1
constexpr GuestAddr T2_GHOST_SHOWN_ADDR = 0x11F0A4;        // i32
constexpr GuestAddr T2_RACE_STATE_ADDR = 0x11F0A8;         // u32, T2_RACE_STATE_*
constexpr GuestAddr T2_GHOST_RACE_STATE_ADDR = 0x11F0AC;   // u32, the ghost's own copy
constexpr GuestAddr T2_SECOND_VIEW_ON_ADDR = 0x11F0C4;     // i32
constexpr GuestAddr T2_WATCHED_CAR_ADDR = 0x11F0C8;        // i32 car index
constexpr GuestAddr T2_GHOST_CAR_ADDR = 0x11F0CC;          // i32 the car the playback drives
constexpr GuestAddr T2_PLAYER_CAR_ADDR = 0x11F0D0;         // i32
constexpr uint32_t T2_RACE_STATE_REPLAY = 0x04;   // recording or playback runs
constexpr uint32_t T2_RACE_STATE_OVER = 0x08;
constexpr uint32_t T2_RACE_STATE_LINK = 0x10;     // a linked race holds the camera's trackside point
constexpr uint32_t T2_RACE_STATE_STARTED = 0x20;  // the race and lap clocks run

constexpr GuestAddr T2_CD_TRACKS_ADDR = 0x11F0D8;  // 7 x i32: the CD track of each track
constexpr int T2_CD_TRACKS = 7;
constexpr GuestAddr T2_SKILLS_ADDR = 0x11F0F4;     // 15 rows of 7 x f32 by level
constexpr uint32_t T2_SKILLS_ROW_SIZE = 28;
constexpr int T2_SKILLS_ROWS = 15;
// The camera's race flag byte (bit 0 drops mode 6 to 2 for other cars'
// cameras).  It lies inside the SKILLS table (row 3, byte 4).
constexpr GuestAddr T2_RACE_FLAG_BYTE_ADDR = 0x11F14C;
constexpr GuestAddr T2_PAD_FLAG_ADDR = 0x11F298;   // i32 1 while a game controller is present

// --- Rate rows ---
constexpr GuestAddr T2_RATE_ROWS_ADDR = 0x11F2A0;  // row f (1..50 frames a second) at +400 (f - 1)
constexpr int T2_RATE_ROWS = 50;
constexpr int T2_RATE_ENTRIES = 100;
constexpr uint32_t T2_RATE_ROW_SIZE = 400;
constexpr GuestAddr T2_RATE_ROW_50 = 0x123F30;     // the row for 50 frames a second and above
constexpr GuestAddr T2_RATE_ROW_WORD = 0x1240C0;   // GuestAddr of the row in use

// --- T2TrackData: one 272-byte row ---
constexpr GuestAddr T2_TRACK_DATA_ADDR = 0x1240F8;
constexpr uint32_t T2_TRACK_DATA_SIZE = 272;
// The first 56 bytes are stored as the file gives them; of them the car
// set-up reads the preferred set-up word 1 by tyre type (3 x i32).
constexpr uint32_t T2TRACK_PREFERRED_SETUP = 44;
constexpr uint32_t T2TRACK_SURFACES = 56;          // 6 x T2Surface
constexpr int T2_TRACK_SURFACE_ROWS = 6;

constexpr GuestAddr T2_ANIMATIONS_ON_ADDR = 0x124208;  // i32 1 when the animations are set up

// --- T2Sound3D: the 3D sound request, eight words ---
constexpr GuestAddr T2_SOUND3D_ADDR = 0x124280;
constexpr uint32_t T2_SOUND3D_SIZE = 32;
constexpr uint32_t T2SND3D_SLOT = 0;              // i32
constexpr uint32_t T2SND3D_LISTENER_X = 4;        // i32
constexpr uint32_t T2SND3D_LISTENER_Z = 8;        // i32
constexpr uint32_t T2SND3D_LISTENER_HEADING = 12; // f32
constexpr uint32_t T2SND3D_SOURCE_X = 16;         // i32
constexpr uint32_t T2SND3D_SOURCE_Z = 20;         // i32
constexpr uint32_t T2SND3D_RANGE = 24;            // i32
constexpr uint32_t T2SND3D_PITCH = 28;            // f32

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
constexpr uint32_t T2OBST_X = 0;          // f32 (with +4 height, +8 z)
constexpr uint32_t T2OBST_HEIGHT = 4;
constexpr uint32_t T2OBST_Z = 8;
constexpr uint32_t T2OBST_PITCH = 12;     // f32 radians (with +16 heading, +20 roll)
constexpr uint32_t T2OBST_HEADING = 16;
constexpr uint32_t T2OBST_ROLL = 20;
constexpr uint32_t T2OBST_VELOCITY = 24;  // 3 x f32 units a second (x, up, z)
constexpr uint32_t T2OBST_OBJECT = 40;    // i32 object row of its model
constexpr uint32_t T2OBST_MOVED = 48;     // i32: the object record is to be updated
constexpr uint32_t T2OBST_FLYING = 52;    // i32
constexpr uint32_t T2OBST_HIT_BEFORE = 56;  // i32
constexpr uint32_t T2SPARK_LIFE = 36;     // f32 seconds left
constexpr uint32_t T2SPARK_SHOWN = T2OBST_MOVED;
constexpr uint32_t T2SPARK_ACTIVE = T2OBST_FLYING;

// T2Animation: 76 bytes.
constexpr uint32_t T2_ANIMATION_SIZE = 76;
constexpr uint32_t T2ANIM_NAME = 0;        // char[12]; "@" first = a sound-only row
constexpr uint32_t T2ANIM_PERIOD = 12;     // f32 seconds for one run
constexpr uint32_t T2ANIM_START = 16;      // f32 race clock at the run's start; 0 = not started
constexpr uint32_t T2ANIM_TRIGGER = 20;    // f32 distance; -1.0 means 52000
constexpr uint32_t T2ANIM_FLAGS = 24;      // i32 bit 0 by approach, bit 1 once
constexpr uint32_t T2ANIM_PATH = 28;       // i32 animation path 0..39
constexpr uint32_t T2ANIM_LAP = 32;        // i32 0 = every lap
constexpr uint32_t T2ANIM_SOUND = 36;      // i32 sample, 0 = none
constexpr uint32_t T2ANIM_X = 48;          // i32 (with +52 height, +56 z)
constexpr uint32_t T2ANIM_HEIGHT = 52;
constexpr uint32_t T2ANIM_Z = 56;
constexpr uint32_t T2ANIM_HEADING = 60;    // f32
constexpr uint32_t T2ANIM_RUNNING = 64;    // i32
constexpr uint32_t T2ANIM_PITCH = 68;      // f32
constexpr uint32_t T2ANIM_SOUND_ON = 72;   // i32
constexpr int T2_ANIM_PATHS = 40;          // the host's animation paths

// --- T2SplineRecord (also: T2Path): 36 bytes; and its nodes ---
constexpr uint32_t T2_SPLINE_SIZE = 36;
constexpr uint32_t T2SPLINE_NODES_WORD = 0;  // GuestAddr of the node array
constexpr uint32_t T2SPLINE_COUNT = 28;      // i32 node count
constexpr uint32_t T2SPLINE_HEAD = 32;       // i32 the file's head word (also: the start node)
constexpr int32_t T2_SPLINE_MAX_NODES = 1023;
// A spline node (also: T2PathPoint): 56 bytes as the file holds them.
constexpr uint32_t T2_SPLINE_NODE_SIZE = 56;
constexpr uint32_t T2NODE_X = 4;             // i32
constexpr uint32_t T2NODE_Z = 8;             // i32
// i32: the node's value: the height the path routines interpolate, a
// slow-down percentage on the computer cars' paths, the arrow kind of a
// bend point, the OSTACLES row of an obstacle place.
constexpr uint32_t T2NODE_VALUE = 12;
constexpr uint32_t T2NODE_NEXT = 16;         // i32 index of the next node
constexpr uint32_t T2NODE_HANDLE1_X = 20;    // i32 (with +24 z): the first control position
constexpr uint32_t T2NODE_HANDLE1_Z = 24;
constexpr uint32_t T2NODE_HANDLE2_X = 32;    // i32 (with +36 z): the second
constexpr uint32_t T2NODE_HANDLE2_Z = 36;
constexpr uint32_t T2NODE_LENGTH = 52;       // i32 path length to the end of this node's segment

// ===========================================================================
// Controls
// ===========================================================================

constexpr GuestAddr T2_CONTROLS_ADDR = 0x127708;  // T2Controls of player slot p at +192 p
constexpr uint32_t T2_CONTROLS_SIZE = 192;
constexpr int T2_CONTROL_SLOTS = 2;
constexpr int T2_CONTROL_COUNT = 6;               // accelerate, brake, left, right, gear up, gear down
constexpr uint32_t T2_BINDING_SIZE = 28;
constexpr uint32_t T2CTRL_BINDINGS = 0;           // 6 x T2Binding
constexpr uint32_t T2CTRL_VALUES = 168;           // 6 x i32 -1023..1023
constexpr uint32_t T2_CONTROL_BINDINGS_SIZE = 168;
constexpr int32_t T2_CONTROL_FULL = 1023;
constexpr uint32_t T2BIND_ENABLED = 0;    // i32 1 = in use
constexpr uint32_t T2BIND_SOURCE = 4;     // i32 1 = pad axis, else pad buttons (also: the input type)
constexpr uint32_t T2BIND_KIND = 8;       // i32 0 pad, 2 snapping pad axis, else a key
constexpr uint32_t T2BIND_AXIS = 12;      // i32
constexpr uint32_t T2BIND_DEVICE = 16;    // i32
constexpr uint32_t T2BIND_DIRECTION = 20; // i32 (the controls reader leaves it)
constexpr uint32_t T2BIND_CODE = 24;      // i32 scan code, or the pad button mask
// The pad axes: 280 bytes per device, 28 per axis.
constexpr GuestAddr T2_PAD_AXES_ADDR = 0x127A0C;
constexpr uint32_t T2_PAD_DEVICE_SIZE = 280;
constexpr uint32_t T2_PAD_AXIS_SIZE = 28;
constexpr uint32_t T2AXIS_SIGN = 0;       // i32
constexpr uint32_t T2AXIS_NEG_VALUE = 16; // f32 used when the sign is negative
constexpr uint32_t T2AXIS_VALUE = 20;     // f32 otherwise

// ===========================================================================
// The menu's saved choices and the records
// ===========================================================================

// T2ChoiceRecord: 8,311 words; the race reads its laps index and records.
constexpr GuestAddr T2_CHOICE_RECORD_ADDR = 0x1289EC;
constexpr uint32_t T2_CHOICE_RECORD_SIZE = 33244;
constexpr GuestAddr T2_LAPS_INDEX_ADDR = 0x128A30;  // i32 0..3 for 1, 3, 5, 10 laps
constexpr int T2_LAPS_CHOICES = 4;
constexpr int32_t T2_LAPS_TABLE[T2_LAPS_CHOICES] = {1, 3, 5, 10};

// --- T2ChoiceRecord: byte offsets (the record at T2_CHOICE_RECORD_ADDR) ---
constexpr uint32_t T2CHOICE_TEAM = 0;
constexpr uint32_t T2CHOICE_TEAM2 = 4;
constexpr uint32_t T2CHOICE_NAME = 8;           // char[4]
constexpr uint32_t T2CHOICE_NAME2 = 12;         // char[4]
constexpr uint32_t T2CHOICE_GEARBOX = 16;       // 0 = automatic (arcade)
constexpr uint32_t T2CHOICE_GEARBOX2 = 20;
constexpr uint32_t T2CHOICE_CAR1 = 24;          // split screen
constexpr uint32_t T2CHOICE_CAR2 = 28;
constexpr uint32_t T2CHOICE_POSITION = 32;      // 0..6 in the track order
constexpr uint32_t T2CHOICE_LEAGUE = 36;        // 0..3
constexpr uint32_t T2CHOICE_TRACKS_OPEN = 40;   // 0..4
constexpr uint32_t T2CHOICE_LEAGUE_OPEN = 44;   // 0..3
constexpr uint32_t T2CHOICE_RACES_RUN = 48;
constexpr uint32_t T2CHOICE_LEAGUE_CARS = 52;   // 1..4
constexpr uint32_t T2CHOICE_SPECIALS = 56;
constexpr uint32_t T2CHOICE_GEARBOX_TRACK = 60; // 0 = automatic (track choice, league)
constexpr uint32_t T2CHOICE_DETAIL = 64;
constexpr uint32_t T2CHOICE_LAPS = 68;          // 0..3
constexpr uint32_t T2CHOICE_LEVEL = 72;         // 0..2, the race level is 2 - choice
constexpr uint32_t T2CHOICE_LINK_OPTION = 76;
constexpr uint32_t T2CHOICE_GHOST_OFF = 80;
constexpr uint32_t T2CHOICE_DAMAGE = 84;
constexpr uint32_t T2CHOICE_MUSIC_OFF = 88;
constexpr uint32_t T2CHOICE_REC_KIND = 92;      // 0 race times, 1 best laps
constexpr uint32_t T2CHOICE_REC_GAME = 96;      // 0..2
constexpr uint32_t T2CHOICE_REC_LAPS = 100;     // 0..3
constexpr uint32_t T2CHOICE_REC_POSITION = 104; // 0..6
constexpr uint32_t T2CHOICE_ATTRACT = 108;      // 0..5
constexpr uint32_t T2CHOICE_CD_VOLUME = 112;
constexpr uint32_t T2CHOICE_THIRD_VOLUME = 116;
constexpr uint32_t T2CHOICE_FX_VOLUME = 120;
constexpr uint32_t T2CHOICE_VIEW = 124;
constexpr uint32_t T2CHOICE_STANDINGS = 128;    // 4 x {team, initials, points}
constexpr uint32_t T2_STANDING_SIZE = 12;
constexpr uint32_t T2CHOICE_TEAMS = 176;        // 4 x the 392-byte team record
constexpr uint32_t T2CHOICE_RECORDS = 1744;     // the T2RecordsBlock
constexpr uint32_t T2_CHOICE_WORDS = 8311;
// A team record: +0 its car, +4 the fourth league won, +8 [4 cars][4 slots] of six set-up words.
constexpr uint32_t T2_TEAM_RECORD_SIZE = 392;
constexpr uint32_t T2TEAM_CAR = 0;
constexpr uint32_t T2TEAM_LEAGUE_WON = 4;
constexpr uint32_t T2TEAM_SETUPS = 8;
constexpr int T2_SETUP_CARS = 4, T2_SETUP_SLOTS = 4;

// --- T2RecordsTable: 300 bytes, 15 rows column by column ---
constexpr uint32_t T2_RECORDS_TABLE_SIZE = 300;
constexpr int T2_RECORD_ROWS = 15;
constexpr uint32_t T2REC_TIME = 0;        // 15 x f32, fastest first
constexpr uint32_t T2REC_INITIALS = 60;   // 15 x char[4]
constexpr uint32_t T2REC_REPLAY = 120;    // 15 x i32 replay id, 0 = none
constexpr uint32_t T2REC_TEAM = 180;      // 15 x i32
constexpr uint32_t T2REC_CAR = 240;       // 15 x i32

// --- T2RecordsBlock: 105 tables, 31,500 bytes ---
constexpr GuestAddr T2_RECORDS_ADDR = 0x1290BC;
constexpr uint32_t T2_RECORDS_BLOCK_SIZE = 31500;
constexpr int T2_RECORD_KINDS = 3;   // 0 league, 1 single race, 2 time attack
constexpr int T2_RECORD_TRACKS = 7;
constexpr uint32_t T2_RECORDS_BEST_LAPS = 25200;  // the best-lap tables follow the 84 race tables
constexpr GuestAddr T2_BEST_LAPS_ADDR = T2_RECORDS_ADDR + T2_RECORDS_BEST_LAPS;

// ===========================================================================
// The race record and its neighbours
// ===========================================================================

// --- T2RaceRecord: 292 bytes ---
constexpr GuestAddr T2_RACE_RECORD_ADDR = 0x130C48;
constexpr uint32_t T2_RACE_RECORD_SIZE = 292;
constexpr uint32_t T2RACE_CARS = 0;          // i32 1..4
constexpr uint32_t T2RACE_TRACK = 4;         // i32 0..6 (track n + 1 in the file names)
constexpr uint32_t T2RACE_CONDITION = 8;     // i32 0 day, 1 night, 2 fog
constexpr uint32_t T2RACE_DETAIL = 12;       // i32; 2 = puffs and animations
constexpr uint32_t T2RACE_ENTRIES = 16;      // 4 x T2CarEntry
constexpr uint32_t T2RACE_LINK_CAR = 192;    // i32
constexpr uint32_t T2RACE_LINK_PLAYERS = 196;  // i32
constexpr uint32_t T2RACE_MODE = 200;        // u32, T2MODE_*
constexpr uint32_t T2RACE_BEST_RACE = 204;   // f32 race time to beat
constexpr uint32_t T2RACE_BEST_LAP = 208;    // f32 lap time to beat
constexpr uint32_t T2RACE_SPLITS = 212;      // 5 x f32 (also: the free run's lap times)
constexpr uint32_t T2RACE_TRACK_FLAGS = 232; // u32, T2_TRACK_REVERSED
constexpr uint32_t T2RACE_REPLAY_NAME = 236; // char[12], not always terminated
constexpr uint32_t T2RACE_SPARE = 248;       // 8 bytes
constexpr uint32_t T2RACE_LAPS = 256;        // i32
constexpr uint32_t T2RACE_LEVEL = 260;       // i32 opponents' level 0..2 (also: the difficulty)
constexpr uint32_t T2RACE_GHOST = 264;       // i32 ghost wanted in time attack
constexpr uint32_t T2RACE_DAMAGE = 268;      // i32 damage on
constexpr uint32_t T2RACE_FX_VOLUME = 272;   // i32 0..0x7FFF
constexpr uint32_t T2RACE_CD_VOLUME = 276;   // i32 0..0x7FFF
constexpr uint32_t T2RACE_THIRD_VOLUME = 280;  // i32
constexpr uint32_t T2RACE_MUSIC = 284;       // i32 1 = the track's CD track plays
constexpr uint32_t T2RACE_VIEW = 288;        // i32 the main camera mode to start with
constexpr uint32_t T2_REPLAY_NAME_SIZE = 12;
constexpr uint32_t T2_TRACK_REVERSED = 0x08;
// The mode word's bits.
constexpr uint32_t T2MODE_SINGLE = 0x001;
constexpr uint32_t T2MODE_LEAGUE = 0x002;
constexpr uint32_t T2MODE_TIME_ATTACK = 0x004;
constexpr uint32_t T2MODE_FREE_RUN = 0x008;
constexpr uint32_t T2MODE_LINK2 = 0x010;
constexpr uint32_t T2MODE_LINK1 = 0x020;
constexpr uint32_t T2MODE_SPLIT = 0x040;
constexpr uint32_t T2MODE_ATTRACT = 0x080;
constexpr uint32_t T2MODE_PLAYBACK = 0x100;

// --- T2CarEntry: 44 bytes ---
constexpr uint32_t T2_CAR_ENTRY_SIZE = 44;
constexpr uint32_t T2ENTRY_TEAM = 0;         // i32 0..3
constexpr uint32_t T2ENTRY_CAR = 4;          // i32 0..4
constexpr uint32_t T2ENTRY_INITIALS = 8;     // char[4]
constexpr uint32_t T2ENTRY_AUTO = 12;        // i32 1 automatic gearbox
constexpr uint32_t T2ENTRY_GRID = 16;        // i32 grid slot (also: the player number)
constexpr uint32_t T2ENTRY_SETUP = 20;       // 6 x i32 T2SetupChoice words
constexpr int T2_SETUP_WORDS = 6;
constexpr int T2SETUP_TYRE = 2;              // the tyre type, -1 = by the condition
constexpr int T2SETUP_FRONT = 3;             // front wheels' spring rate and travel
constexpr int T2SETUP_REAR = 4;              // rear wheels'
constexpr int T2SETUP_BRAKE = 5;             // brake share
// The six set-up words of a car entry, as the menu and the race start them.
constexpr int32_t T2_SETUP_CHOICE_DEFAULTS[T2_SETUP_WORDS] = {2, 2, -1, 2, 2, 2};

// --- T2ResultsBlock: 68 bytes, the last race by place ---
constexpr GuestAddr T2_RESULTS_ADDR = 0x132384;
constexpr uint32_t T2_RESULTS_SIZE = 68;
constexpr uint32_t T2RESULTS_COUNT = 0;  // i32 car count
constexpr uint32_t T2RESULTS_TEAM = 4;   // 4 x i32 by place 1..4
constexpr uint32_t T2RESULTS_CAR = 20;   // 4 x i32
constexpr uint32_t T2RESULTS_INDEX = 36; // 4 x i32 car index
constexpr uint32_t T2RESULTS_TIME = 52;  // 4 x f32 race time

// --- The menu's race-start words ---
constexpr GuestAddr T2_SETUP_RETURN_ADDR = 0x1324D4;  // i32 back from the car set-up view
constexpr GuestAddr T2_GAME_TYPE_ADDR = 0x1324DC;     // i32 T2GameType -1..4
// T2GameType: the game the menu builds a race for.
constexpr int32_t T2GAME_REPLAY = -1, T2GAME_LEAGUE = 0, T2GAME_ARCADE = 1, T2GAME_TIME_ATTACK = 2, T2GAME_SPLIT = 3,
                  T2GAME_FREE_RUN = 4;
constexpr GuestAddr T2_START_WORD_ADDR = 0x1324E0;    // i32 1 race, -1 replay
constexpr int32_t T2START_NONE = 0, T2START_RACE = 1, T2START_REPLAY = -1;
constexpr GuestAddr T2_LINK_WORD_ADDR = 0x1324E4;     // i32
constexpr GuestAddr T2_SETUP_SLOT_ADDR = 0x1324E8;    // i32 0..3, -1 = the default set-up

// --- Texts and timers of the race HUD ---
constexpr uint32_t T2_TIME_FIELD = 11;                // colour byte, sign or time, NUL
constexpr GuestAddr T2_MESSAGE_TEXT_ADDR = 0x132F98;  // 11 bytes; the text proper from +1
constexpr GuestAddr T2_BEST_LAP_TEXT_ADDR = 0x132FA4; // 10 bytes: colour byte 1, time text, NUL
constexpr GuestAddr T2_BEST_RACE_TEXT_ADDR = 0x132FB0;
constexpr GuestAddr T2_SPLIT_TEXTS_ADDR = 0x132FC8;   // 5 x 11 bytes
constexpr GuestAddr T2_SPLIT_DIFFS_ADDR = 0x133000;   // 5 x 11 bytes: colour byte, sign, time, NUL
constexpr GuestAddr T2_LAP_TIMER_ADDR = 0x13304C;     // f32 lap display timer
constexpr GuestAddr T2_RECORDS_DONE_ADDR = 0x133054;  // i32
constexpr GuestAddr T2_RECORD_ROWS_ADDR = 0x13305C;   // 4 x i32 row per car, -1 = none
constexpr GuestAddr T2_MESSAGE_TIMER_ADDR = 0x133078; // f32
constexpr GuestAddr T2_BEST_LAP_TIMER_ADDR = 0x13307C;  // f32
constexpr GuestAddr T2_NEXT_BEND_ADDR = 0x133080;     // i32 next bend point of the bend-arrow path
constexpr GuestAddr T2_ARROW_KIND_ADDR = 0x133088;    // i32 (also: the message number)
constexpr GuestAddr T2_ARROW_TIMER_ADDR = 0x133090;   // f32 (also: the message timer)

// --- Replay recording and playback ---
constexpr GuestAddr T2_PLAYBACK_BUFFER_WORD = 0x1330AC;  // GuestAddr of the T2ReplayFrames played
constexpr GuestAddr T2_RECORD_BUFFER_WORD = 0x1330B0;    // GuestAddr: the time-attack recording
constexpr GuestAddr T2_RECORDING_ADDR = 0x1330B4;        // i32
constexpr GuestAddr T2_PLAYING_ADDR = 0x1330B8;          // i32
constexpr GuestAddr T2_REPLAY_CAPACITY_ADDR = 0x1330BC;  // i32 frames (14000)
constexpr GuestAddr T2_PLAY_INDEX_ADDR = 0x1330C0;       // i32 next frame to play
constexpr GuestAddr T2_RECORD_INDEX_ADDR = 0x1330C4;     // i32 next frame to record
constexpr GuestAddr T2_PLAY_FRAMES_ADDR = 0x1330C8;      // i32 frames to play
constexpr GuestAddr T2_RECORDED_FRAMES_ADDR = 0x1330CC;  // i32
constexpr GuestAddr T2_SAVE_PENDING_ADDR = 0x1330D0;     // i32
// T2ReplayFrame: 32 bytes.
constexpr uint32_t T2_REPLAY_FRAME_SIZE = 32;
constexpr uint32_t T2FRAME_STEP = 0;        // f32 step time
constexpr uint32_t T2FRAME_FIXED_STEP = 4;  // f32 fixed step (also: the clock step)
constexpr uint32_t T2FRAME_CONTROLS = 8;    // 6 x i32
constexpr int32_t T2_REPLAY_FRAMES = 14000;
constexpr uint32_t T2_REPLAY_BLOCK_SIZE = 448000;  // the two halves of the frame buffer
constexpr uint32_t T2_REPLAY_HALF = 224000;

// --- Steps and clocks ---
constexpr GuestAddr T2_STEP_SMOOTH_ADDR = 0x133350;  // f32 smoothed frame step (also: the step time)
constexpr GuestAddr T2_STEP_RAW_ADDR = 0x133354;     // f32 raw frame step (also: the fixed step)
constexpr GuestAddr T2_PHASE_ADDR = 0x133358;        // f32 0..1
constexpr GuestAddr T2_RACE_CLOCK_ADDR = 0x13335C;   // f32 seconds
constexpr GuestAddr T2_SECOND_CLOCK_ADDR = 0x133360; // f32
constexpr GuestAddr T2_GHOST_CLOCK_ADDR = 0x133364;  // f32
constexpr GuestAddr T2_GHOST_STEP_ADDR = 0x13336C;   // f32 step time of the last ghost frame
constexpr GuestAddr T2_GHOST_FIXED_STEP_ADDR = 0x133370;  // f32
constexpr GuestAddr T2_MENU_SCREEN_WORD = 0x134794;  // GuestAddr of the menu's screen buffer
constexpr GuestAddr T2_PHASE_WORD_ADDR = 0x1347A0;   // i32 the phase as 0..65535

// The game-folder text the routines put in front of their file names.
constexpr GuestAddr T2_FOLDER_TEXT_ADDR = 0x11EFF8;

// ===========================================================================
// The sequel's 3D menu
// ===========================================================================

// --- Static tables of the menu's fresh set-up ---
constexpr GuestAddr T2_MENU_WHEEL_NAMES_ADDR = 0x112D34;  // "flx" "fli" "blx" "rli" "frx" "fri" "brx" "rri", 4 bytes each
constexpr GuestAddr T2_SCAN_LETTERS_ADDR = 0x112F50;      // 52 i32: the letter of DOS scan code k, word 51 = -1
constexpr int T2_SCAN_LETTER_WORDS = 52;
constexpr GuestAddr T2_CODE_WORDS_ADDR = 0x113020;        // 6 x {12-byte word, GuestAddr, value, toggle}
constexpr uint32_t T2_CODE_WORD_SIZE = 24;
constexpr int T2_CODE_WORDS = 6;
constexpr uint32_t T2CODE_TEXT = 0, T2CODE_TARGET = 12, T2CODE_VALUE = 16, T2CODE_TOGGLE = 20;
constexpr GuestAddr T2_SETUP_CURSOR_ADDR = 0x113120;      // 8 x {x, y, sprite}: the car set-up view's rows
constexpr GuestAddr T2_LEAGUE_POINTS_ADDR = 0x113180;     // 16 i32: {10, 6, 3, 0} four times
constexpr GuestAddr T2_SETTING_COUNTS_ADDR = 0x1131C0;    // 19 i32: values per settings line; the laps table ends it
constexpr int T2_SETTING_COUNT_WORDS = 19;
// The records page's values per line (the settings counts' words 11..14): kinds, games, laps, tracks.
constexpr GuestAddr T2_RECORDS_COUNTS_ADDR = 0x1131EC;
constexpr GuestAddr T2_LEAGUE_TABLE_ADDR = 0x1130B0;  // 4 rows of 7 i32: +0 races, +16 the opponents' level
constexpr uint32_t T2_LEAGUE_ROW_SIZE = 28;
constexpr int T2_LEAGUES = 4;
// The main room's code words are T2_CODE_LETTERS letters long.
constexpr int T2_CODE_LETTERS = 5;
constexpr GuestAddr T2_MENU_LAPS_TABLE_ADDR = 0x1131FC;  // 4 x i32 {1, 3, 5, 10} (the settings counts' tail)
constexpr GuestAddr T2_CONDITION_KINDS_ADDR = 0x11320C;  // 7 x i32 by track
constexpr GuestAddr T2_TRACK_ORDER_ADDR = 0x113224;      // 7 x i32: menu position -> track
constexpr int T2_MENU_TRACKS = 7;
// The eleven T2ResourceLists: three lists of codes, each ended by -1 (load,
// let go before, let go at the end).
constexpr GuestAddr T2_RESOURCE_LISTS_ADDR = 0x113240;
constexpr int T2_RESOURCE_LIST_WORDS = 144;
constexpr GuestAddr T2_RESLIST_TITLE_ADDR = 0x113240;         // title, split-screen teams and names
constexpr GuestAddr T2_RESLIST_MAIN_ROOM_ADDR = 0x113288;
constexpr GuestAddr T2_RESLIST_CAR_CHOICE_ADDR = 0x1132B0;
constexpr GuestAddr T2_RESLIST_SETUP_VIEW_ADDR = 0x1132E0;
constexpr GuestAddr T2_RESLIST_NEXT_RACE_ADDR = 0x113308;     // league next race, track choice in 3D
constexpr GuestAddr T2_RESLIST_FLYTHROUGH_ADDR = 0x113340;
constexpr GuestAddr T2_RESLIST_PICTURE_PAGES_ADDR = 0x113374; // the 2D pages and the blank loading picture
constexpr GuestAddr T2_RESLIST_ARCADE_CAR_ADDR = 0x1133A4;
constexpr GuestAddr T2_RESLIST_SPLIT_CARS_ADDR = 0x1133D4;
constexpr GuestAddr T2_RESLIST_LEAGUE_START_ADDR = 0x113410;
constexpr GuestAddr T2_RESLIST_LOADING_ADDR = 0x11343C;       // the loading page, the race start
constexpr int T2_RESOURCE_CODES = 12;                // codes 1..12

// --- The keyframe animations' block lists (420 words) ---
constexpr GuestAddr T2_BLOCK_LISTS_ADDR = 0x118AFC;
constexpr int T2_BLOCK_LIST_WORDS = 420;
// The lists' tables: per node a node word, three channel words and three
// key-array words; ten camera eyes, ten look-at points and forty objects.
constexpr GuestAddr T2_EYE_NODES_ADDR = 0x118AFC;
constexpr GuestAddr T2_EYE_CHANNELS_ADDR = 0x118B24;
constexpr GuestAddr T2_EYE_KEYS_ADDR = 0x118B9C;
constexpr GuestAddr T2_LOOK_NODES_ADDR = 0x118C14;
constexpr GuestAddr T2_LOOK_CHANNELS_ADDR = 0x118C3C;
constexpr GuestAddr T2_LOOK_KEYS_ADDR = 0x118CB4;
constexpr GuestAddr T2_OBJ_NODES_ADDR = 0x118D2C;
constexpr GuestAddr T2_OBJ_CHANNELS_ADDR = 0x118DCC;
constexpr GuestAddr T2_OBJ_KEYS_ADDR = 0x118FAC;
constexpr int T2_SCENE_CAMERAS = 10, T2_SCENE_OBJECTS = 40;
// The league scene's words after the lists.
constexpr GuestAddr T2_SCENE_OBJECT_WORDS_ADDR = 0x11918C;  // 40 x {object number, block index}
constexpr GuestAddr T2_SCENE_NAMES_WORD = 0x1192CC;         // GuestAddr of the T2SceneName block
constexpr GuestAddr T2_SCENE_OBJECT_COUNT_ADDR = 0x1192D0;  // i32
constexpr GuestAddr T2_SCENE_EYE_COUNT_ADDR = 0x1192D4;     // i32
constexpr GuestAddr T2_SCENE_LENGTH_ADDR = 0x1192D8;        // f32 seconds
constexpr GuestAddr T2_SCENE_PERIOD_ADDR = 0x1192DC;        // f32 seconds
constexpr GuestAddr T2_SCENE_NUMBER_ADDR = 0x1192E0;        // i32 1..4
constexpr GuestAddr T2_SCENE_WHEEL_ADDR = 0x1192E4;         // f32 radians: the final scene's wheels
constexpr GuestAddr T2_SCENE_FOLDER_TEXT_ADDR = 0x11F060;   // the scenes' folder text (empty)
// T2SceneName: 48 bytes, 50 rows in one pool block.
constexpr uint32_t T2_SCENE_NAME_SIZE = 48;
constexpr int T2_SCENE_NAME_ROWS = 50;
constexpr uint32_t T2SNAME_FIRST = 0;    // char[20]
constexpr uint32_t T2SNAME_SECOND = 20;  // char[20]
constexpr uint32_t T2SNAME_NUMBER = 40;  // i32; -1 in the row after the last
constexpr uint32_t T2SNAME_SOURCE = 44;  // i32 T2SCENE_FROM_*
constexpr uint32_t T2_SCENE_NAME_TEXT = 20;
constexpr int32_t T2SCENE_FROM_CAR = 1, T2SCENE_FROM_TEAM = 2, T2SCENE_FROM_SCENE = 4;

// --- Keyframe animation records (the scene files' layout) ---
// T2AnimNode: 100 bytes.
constexpr uint32_t T2_ANIM_NODE_SIZE = 100;
constexpr uint32_t T2ANODE_NEXT = 4;       // GuestAddr of the chain's next node, 0 = none
constexpr uint32_t T2ANODE_NAME = 8;       // char[32]
constexpr uint32_t T2ANODE_NAME_SIZE = 32;
constexpr uint32_t T2ANODE_NUMBER = 14;    // the camera's (or car's) number in decimal, in the name
constexpr uint32_t T2ANODE_START = 40;     // f32 span in scene time
constexpr uint32_t T2ANODE_END = 44;       // f32
constexpr uint32_t T2ANODE_VALUE = 48;     // 3 x f32 by channel
constexpr uint32_t T2ANODE_DIRECTION = 60; // 3 x f32 by channel
constexpr uint32_t T2ANODE_ANGLES = 72;    // 3 x f32 radians
constexpr uint32_t T2ANODE_CHANNELS = 84;  // 3 x GuestAddr
constexpr uint32_t T2ANODE_FLAGS = 96;     // i32: kind in bits 0..2, T2ANODE_STANDING
constexpr int32_t T2ANODE_KIND_MASK = 7, T2ANODE_STANDING = 8;
constexpr int32_t T2ANODE_EYE = 1, T2ANODE_LOOK = 2, T2ANODE_OBJECT = 4;
// T2AnimChannel: 48 bytes.
constexpr uint32_t T2_ANIM_CHANNEL_SIZE = 48;
constexpr uint32_t T2ACHAN_VALUE = 8;      // f32
constexpr uint32_t T2ACHAN_SLOPE = 12;     // f32
constexpr uint32_t T2ACHAN_FIRST = 20;     // GuestAddr of the first key
constexpr uint32_t T2ACHAN_LAST = 24;      // GuestAddr of the last key
constexpr uint32_t T2ACHAN_COUNT = 28;     // i32 keys
// T2AnimKey: 44 bytes.
constexpr uint32_t T2_ANIM_KEY_SIZE = 44;
constexpr uint32_t T2AKEY_PREV = 0, T2AKEY_NEXT = 4;  // GuestAddr
constexpr uint32_t T2AKEY_TIME = 8;        // f32 local time
constexpr uint32_t T2AKEY_VALUE = 12;      // f32
constexpr uint32_t T2AKEY_OUT = 16;        // f32 outgoing tangent
constexpr uint32_t T2AKEY_IN = 20;         // f32 incoming tangent
constexpr uint32_t T2AKEY_KIND = 28;       // i32 the segment's interpolation, T2AKEY_CUBIC
constexpr int32_t T2AKEY_CUBIC = 2;

// --- The menu font and sprite sheet, as the routines read them ---
constexpr GuestAddr T2_MSPR_DATA_WORD = 0x12420C;     // GuestAddr of the sprite data
constexpr GuestAddr T2_MSPR_HEADERS_WORD = 0x124210;  // GuestAddr of the 20-byte headers
constexpr GuestAddr T2_MSPR_SIZE_ADDR = 0x124224;     // i32 data size
constexpr GuestAddr T2_MSPR_COUNT_ADDR = 0x124228;    // i32 sprites
constexpr uint32_t T2_MSPR_HEADER_SIZE = 20;
constexpr uint32_t T2MSPR_WIDTH = 8;                  // i32 of a sprite header
constexpr GuestAddr T2_MFNT_BITMAP_WORD = 0x124244;   // GuestAddr of the bitmap
constexpr GuestAddr T2_MFNT_COUNT_ADDR = 0x124248;    // u8 fonts
constexpr GuestAddr T2_MFNT_TABLES_WORD = 0x12424C;   // GuestAddr of the character tables
constexpr GuestAddr T2_MFNT_HEADERS_WORD = 0x124250;  // GuestAddr of the 32-byte headers
constexpr GuestAddr T2_MFNT_SIZE_ADDR = 0x124254;     // i32 bitmap size
constexpr uint32_t T2_MFNT_HEADER_SIZE = 32;
constexpr uint32_t T2MFNT_CHARS = 8;                  // i32 characters of a font header
constexpr uint32_t T2_MFNT_TABLE_SIZE = 1280;         // one font's character table: 160 x 8 bytes
constexpr uint32_t T2_MFNT_CHAR_SIZE = 8;

// --- Texts and bindings ---
constexpr GuestAddr T2_STRINGS_TABLE_ADDR = 0x127ED8;  // GuestAddr of "strings" line n at +4 n, then -1
constexpr uint32_t T2_STRINGS_TABLE_WORDS = 500;       // the room up to the attract texts
constexpr uint32_t T2_STRINGS_LINES_SHOWN = 161;       // the pages show lines 0..160 (160: the races to go)
constexpr GuestAddr T2_ATTRACT_TABLE_ADDR = 0x1286A8;  // the "attract" lines the same way
constexpr uint32_t T2_ATTRACT_TABLE_WORDS = 124;       // the room up to the code-word buffer
// The main room's typed code word: five letters and a 0, the letters typed.
constexpr GuestAddr T2_CODE_BUFFER_ADDR = 0x128898;
constexpr GuestAddr T2_CODE_COUNT_ADDR = 0x1288E8;     // i32 0..4
// Key-held flags of the typed letters, one i32 per scan code.
constexpr GuestAddr T2_KEYS_HELD_ADDR = 0x1288EC;
constexpr int T2_KEYS_HELD = 64;
constexpr GuestAddr T2_BINDINGS_P1_ADDR = 0x127588;    // player 1's configured T2Bindings (168 bytes)
constexpr GuestAddr T2_BINDINGS_P2_ADDR = 0x127648;

// --- The menu's page, objects, keys and link ---
constexpr GuestAddr T2_PICTURE_NAME_ADDR = 0x130BC8;  // the page's background picture name (128 bytes)
constexpr uint32_t T2_PICTURE_NAME_SIZE = 128;
// Object numbers in 8-byte entries (the number in the first word).
constexpr uint32_t T2_MOBJ_ENTRY_SIZE = 8;
// The title page's four logo places {x, height, z}.
constexpr GuestAddr T2_LOGO_PLACES_ADDR = 0x130E90;
constexpr GuestAddr T2_LOGO_PLACES2_ADDR = 0x130EC0;  // the second player's four (split screen)
// The arcade car page's carousel places {x, height, z}, one per car, and the
// second player's five (split screen).
constexpr GuestAddr T2_CAROUSEL_PLACES_ADDR = 0x130EF0;
constexpr GuestAddr T2_CAROUSEL_PLACES2_ADDR = 0x130F2C;
constexpr GuestAddr T2_MOBJ_LOGOS_ADDR = 0x130F68;    // 4, and again 4 at 0x130F88
constexpr GuestAddr T2_MOBJ_LOGOS2_ADDR = 0x130F88;
constexpr GuestAddr T2_MOBJ_PLATES_ADDR = 0x130FA8;   // 7 by menu position
constexpr GuestAddr T2_MOBJ_CARS_ADDR = 0x130FE0;     // 5
constexpr GuestAddr T2_MOBJ_CARS2_ADDR = 0x131008;    // 5, the second player's team
constexpr GuestAddr T2_MOBJ_SHADOWS_ADDR = 0x131030;  // 5, the room's shadows (also: entries 25..29)
constexpr GuestAddr T2_MOBJ_MAPS_ADDR = 0x131058;     // 7 by menu position
constexpr GuestAddr T2_MOBJ_LETTERS_ADDR = 0x131090;  // 64
constexpr int T2_MENU_LOGOS = 4, T2_MENU_TEAM_CARS = 5, T2_MENU_LETTERS = 64;
// T2ObjectPath: 76 bytes, path i at +76 i.
constexpr GuestAddr T2_OBJECT_PATHS_ADDR = 0x131290;
constexpr uint32_t T2_OBJECT_PATH_SIZE = 76;
constexpr uint32_t T2PATH_P = 0;        // 3 x i32
constexpr uint32_t T2PATH_Q = 12;       // 3 x i32
constexpr uint32_t T2PATH_SWING = 24;   // 3 x i32
constexpr uint32_t T2PATH_ANGLES1 = 36; // 3 x i32 at progress 1
constexpr uint32_t T2PATH_ANGLES0 = 48; // 3 x i32 at progress 0
constexpr uint32_t T2PATH_PROGRESS = 60;  // f32
constexpr uint32_t T2PATH_STATE = 64;     // f32 0 running, -1 finished
constexpr uint32_t T2PATH_SLOT = 68;      // i32 the plate entry
constexpr uint32_t T2PATH_LEG = 72;       // i32 0, 1
// T2DrumLetter: 40 bytes, letter k at +40 k (26 a drum, two drums used).
constexpr GuestAddr T2_DRUM_LETTERS_ADDR = 0x1314A4;
constexpr uint32_t T2_DRUM_LETTER_SIZE = 40;
constexpr uint32_t T2DRUM_ENTRY = 0;     // i32 the letter's object entry - 37
constexpr uint32_t T2DRUM_CODE = 4;      // i32 'A'..'Z'
constexpr uint32_t T2DRUM_SHAPE = 8;     // i32 0..25, -1 = not shown
constexpr uint32_t T2DRUM_TILT_DIR = 12; // i32 0 stand up, 1 lie back
constexpr uint32_t T2DRUM_TILT = 16;     // f32 radians
constexpr uint32_t T2DRUM_ROLL = 24;     // f32 radians
constexpr uint32_t T2DRUM_FLY_IN = 28;   // f32 1 .. 0
constexpr uint32_t T2DRUM_ONE = 32;      // f32 1.0, not read
constexpr uint32_t T2DRUM_DELAY = 36;    // f32 seconds
// T2MenuView: 24 bytes.
constexpr GuestAddr T2_MENU_VIEW_ADDR = 0x131EA4;
constexpr uint32_t T2_MENU_VIEW_SIZE = 24;
constexpr uint32_t T2VIEW_PITCH = 0, T2VIEW_YAW = 4, T2VIEW_ROLL = 8;  // i32, 2048 units a turn
constexpr uint32_t T2VIEW_X = 12, T2VIEW_Y = 16, T2VIEW_Z = 20;        // i32, y the height
constexpr GuestAddr T2_MENU_KEY_FLAG_ADDR = 0x131F1C;  // i32 1 when the page saw a new key
constexpr GuestAddr T2_MENU_KEY_BITS_ADDR = 0x131F20;  // 2 x i32 by player: T2KEY_*
constexpr uint32_t T2KEY_UP = 1, T2KEY_DOWN = 2, T2KEY_LEFT = 4, T2KEY_RIGHT = 8, T2KEY_ENTER = 16,
                   T2KEY_ESCAPE = 32;
constexpr GuestAddr T2_LINK_LOCAL_ADDR = 0x131F28;    // i32 local player
constexpr GuestAddr T2_LINK_PLAYERS_ADDR = 0x131F2C;  // i32 number of players
constexpr GuestAddr T2_LINK_SYNC_ADDR = 0x131F30;     // i32 sync counter
// The room's three camera paths: {count, 15 points, 15 points}, points {x, y, z}.
constexpr GuestAddr T2_ROOM_PATHS_ADDR = 0x131F34;
constexpr uint32_t T2_ROOM_PATH_SIZE = 364;
constexpr int T2_ROOM_PATHS = 3;
constexpr int T2_ROOM_PATH_POINTS = 15;
constexpr uint32_t T2ROOM_COUNT = 0, T2ROOM_FIRST = 4, T2ROOM_SECOND = 184;
constexpr GuestAddr T2_ROOM_STATION_ADDR = 0x132378;   // the main room's station
constexpr GuestAddr T2_CAR_SETUP_CURSOR_ADDR = 0x13237C;  // i32 the car choice's set-up line 0..4
// The car choice's five car stands: the second room path's second list.
constexpr GuestAddr T2_CAR_STANDS_ADDR = 0x132158;
constexpr GuestAddr T2_MENU_PICTURE_WORD = 0x1323C8;   // GuestAddr of the page's T2Picture
constexpr GuestAddr T2_RESOURCE_FLAGS_ADDR = 0x1323CC; // i32 per code at +4 code (1 = loaded)
constexpr int T2_MENU_FLAG_WORDS = 50;                 // the flags and the words after them
// T2PageControl.
constexpr GuestAddr T2_PAGE_NEXT_ADDR = 0x132494;      // i32 T2PageCode, 0 ends the loop
constexpr GuestAddr T2_PAGE_LEAVING_ADDR = 0x132498;   // f32 1.0 while fading out
constexpr GuestAddr T2_PAGE_FADE_ADDR = 0x13249C;      // f32 0..1
constexpr GuestAddr T2_PAGE_DONE_ADDR = 0x1324A0;      // f32
constexpr uint32_t T2_PAGE_WORDS_SIZE = 48;            // 0x132498..0x1324C7: cleared after each load
constexpr GuestAddr T2_PAGE_WORD_C8_ADDR = 0x1324C8;   // i32 cleared after each load
constexpr GuestAddr T2_ORBIT_TURN_ADDR = 0x1324A4;     // f32 0..1 the car choice camera's turn round the car
constexpr GuestAddr T2_VIEW_TARGET_ADDR = 0x1324A8;    // f32 pitch, yaw (and a 0) toward a point
constexpr GuestAddr T2_PAGE_VECTOR_ADDR = 0x1324B4;    // 3 x i32 a page's work vector
constexpr GuestAddr T2_EDITING_ADDR = 0x1324C4;        // i32
constexpr GuestAddr T2_LEAGUE_SEED_ADDR = 0x1324CC;
constexpr GuestAddr T2_MENU_ON_ADDR = 0x1324D8;        // i32 1 while the menu goes on
constexpr GuestAddr T2_LINK_VALUE_ADDR = 0x1324EC;     // i32 sent as sync word +32
// T2SyncRecord: 216 bytes, player p at +216 p; the sent copies follow.
constexpr GuestAddr T2_SYNC_RECORDS_ADDR = 0x1324F0;
constexpr GuestAddr T2_SYNC_SENT_ADDR = 0x132850;
constexpr uint32_t T2_SYNC_RECORD_SIZE = 216;
constexpr int T2_LINK_PLAYERS = 4;
constexpr uint32_t T2SYNC_TAG = 4, T2SYNC_ZERO = 8, T2SYNC_CAR = 12, T2SYNC_TEAM = 16, T2SYNC_TRACKS_LAPS = 20,
                   T2SYNC_NAME = 24, T2SYNC_AUTO = 28, T2SYNC_LINK_VALUE = 32, T2SYNC_ONE = 36,
                   T2SYNC_SETUP = 40, T2SYNC_KEY_BITS = 64, T2SYNC_KEY_FLAG = 68, T2SYNC_VALUE = 72,
                   T2SYNC_LEVEL_OPTION = 76, T2SYNC_PLAYERS = 80, T2SYNC_COUNTER = 84, T2SYNC_SHARED = 88,
                   T2SYNC_BINDINGS = 152, T2SYNC_OWN = 200;
constexpr uint32_t T2_SYNC_OWN_SIZE = 16;
constexpr int32_t T2_SYNC_TAG_DONE = 22136, T2_SYNC_TAG_LOBBY = 4660;
constexpr GuestAddr T2_ROOM_PALETTE_ADDR = 0x132C98;   // 768 bytes, the room's palette kept
constexpr GuestAddr T2_MENU_PALETTE_ADDR = 0x1338CC;   // 768 bytes of 6-bit r, g, b
constexpr uint32_t T2_PALETTE_SIZE = 768;
// T2PageCode: the guest code address of each page routine.
constexpr int32_t T2PAGE_MAIN_ROOM = 232845, T2PAGE_LEAGUE_START = 234741, T2PAGE_SPLIT_NAMES = 235661,
                  T2PAGE_SPLIT_CARS = 239728, T2PAGE_FLYTHROUGH = 243316, T2PAGE_LEAGUE_SCENE = 244676,
                  T2PAGE_LINK = 245510, T2PAGE_ATTRACT = 248236, T2PAGE_CAR_CHOICE = 248760,
                  T2PAGE_SETUP_VIEW = 254305, T2PAGE_NEXT_RACE = 257460, T2PAGE_TRACKS_3D = 259882,
                  T2PAGE_TITLE = 261943, T2PAGE_ARCADE_CAR = 264807, T2PAGE_TRACKS_2D = 268447,
                  T2PAGE_SETTINGS = 270528, T2PAGE_RECORDS = 271695, T2PAGE_LEAGUE_CHOICE = 274867,
                  T2PAGE_STANDINGS = 276756;

// ===========================================================================
// Guest records outside the fixed variables
// ===========================================================================

// --- T2Camera: 2796 bytes (one block each, their addresses in the camera words) ---
constexpr uint32_t T2_CAMERA_SIZE = 2796;
constexpr uint32_t T2CAM_START_EYE = 0;       // 3 x i32: the eye at the first step
constexpr uint32_t T2CAM_START_ANGLES = 12;   // 3 x f32
constexpr uint32_t T2CAM_STARTED = 24;        // i32
constexpr uint32_t T2CAM_LENS = 28;           // i32
constexpr uint32_t T2CAM_LAST_TARGET = 32;    // GuestAddr of the target at the last step; -1 at set-up
constexpr uint32_t T2CAM_POINT = 36;          // i32 trackside point in use, -1 = none
constexpr uint32_t T2CAM_LAST_CUT_POINT = 40; // i32
// i32 the mode at the last step; -1 at set-up.  The camera reset reads it
// as "the trackside point held".
constexpr uint32_t T2CAM_LAST_MODE = 44;
constexpr uint32_t T2CAM_SMOOTH = 48;         // i32 smooth-always request
constexpr uint32_t T2CAM_CHASE_DISTANCE = 52; // f32
constexpr uint32_t T2CAM_ORBIT_PHASE = 56;    // 2 x f32 0..1
constexpr uint32_t T2CAM_NO_OFFSET = 68;      // i32
constexpr uint32_t T2CAM_EYE_X = 72;          // i32 (with +76 height, +80 z)
constexpr uint32_t T2CAM_EYE_HEIGHT = 76;
constexpr uint32_t T2CAM_EYE_Z = 80;
constexpr uint32_t T2CAM_PITCH = 84;          // f32
constexpr uint32_t T2CAM_YAW = 88;            // f32 (also: the heading)
constexpr uint32_t T2CAM_ROLL = 92;           // f32
constexpr uint32_t T2CAM_POINTS = 96;         // 80 x T2CameraPoint
constexpr uint32_t T2CAM_POINT_COUNT = 2656;  // i32
constexpr uint32_t T2CAM_ANGLES_2048 = 2660;  // 3 x i32 pitch, yaw, roll in 2048 units
constexpr uint32_t T2CAM_EYE_COPY = 2672;     // 3 x i32
constexpr uint32_t T2CAM_TARGET_WORD = 2780;  // GuestAddr of the target T2Car
constexpr uint32_t T2CAM_FLAGS = 2784;        // u32, T2CAM_FLAG_*
constexpr uint32_t T2CAM_MODE = 2788;         // i32 0..6
constexpr uint32_t T2CAM_ADVANCE = 2792;      // i32 (also: the cut request)
constexpr uint32_t T2CAM_FLAG_HOLD = 0x02;    // a held trackside point survives the camera reset
constexpr uint32_t T2CAM_FLAG_SMOOTH = 0x04;
constexpr int32_t T2CAM_MODE_TRACKSIDE = 1, T2CAM_MODE_CAR = 2, T2CAM_MODE_CHASE = 3, T2CAM_MODE_DRIVER = 4,
                  T2CAM_MODE_MIRROR = 5, T2CAM_MODE_COCKPIT = 6;
constexpr int T2_CAMERAS = 3;

// --- T2CameraPoint: 32 bytes ---
constexpr uint32_t T2_CAMERA_POINT_SIZE = 32;
constexpr int T2_CAMERA_POINTS = 80;
constexpr uint32_t T2CAMPT_X = 0;       // i32 (with +4 height, +8 z)
constexpr uint32_t T2CAMPT_HEIGHT = 4;
constexpr uint32_t T2CAMPT_Z = 8;
constexpr uint32_t T2CAMPT_PITCH = 12;  // f32 (with +16 yaw, +20 roll)
constexpr uint32_t T2CAMPT_YAW = 16;
constexpr uint32_t T2CAMPT_ROLL = 20;
constexpr uint32_t T2CAMPT_KIND = 24;   // i32 0..4
constexpr uint32_t T2CAMPT_ZOOM = 28;   // f32

// --- A guest file's control block (the caller's 176 bytes) ---
constexpr uint32_t T2_FILE_BLOCK_SIZE = 176;
constexpr uint32_t T2FILE_SIZE = 8;      // i32 size in bytes
constexpr uint32_t T2FILE_POS = 12;      // i32 read position
constexpr uint32_t T2FILE_STATUS = 172;  // i32 status
constexpr int32_t T2_FILE_STATUS_OPEN = 0;
constexpr int32_t T2_FILE_STATUS_END = 4;

// --- T2Picture (menu): +0 pixel block, +4 palette block, +8 the file's header ---
constexpr uint32_t T2PIC_PIXELS_WORD = 0;
constexpr uint32_t T2PIC_PALETTE_WORD = 4;
constexpr uint32_t T2PIC_HEADER = 8;
constexpr uint32_t T2PIC_HEADER_SIZE_WORD = 16;  // u32 of the file's header: the pixel data's size
constexpr uint32_t T2_PICTURE_HEADER_SIZE = 24;
constexpr uint32_t T2_PICTURE_PALETTE_SIZE = 768;

// --- The menu pool's block header (16 bytes before the user area) ---
constexpr uint32_t T2_POOL_HEADER = 16;
constexpr uint32_t T2POOL_SIZE = 0;  // i32 size, header included, a multiple of 16
constexpr uint32_t T2POOL_FREE = 4;  // i32 1 free, 0 in use

// ===========================================================================
// Address arithmetic
// ===========================================================================

constexpr GuestAddr t2_at(GuestAddr base, uint32_t stride, int index) {
    return base + stride * (uint32_t)index;  // wraps as guest addresses do
}

// Cars, their states, wheels, corners and puffs.
constexpr GuestAddr t2_car_addr(int i) { return t2_at(T2_CARS_ADDR, T2_CAR_SIZE, i); }
constexpr GuestAddr t2_car_state(GuestAddr car) { return car + T2CAR_STATE; }
constexpr GuestAddr t2_car_prev_state(GuestAddr car) { return car + T2CAR_PREV_STATE; }
constexpr GuestAddr t2_car_drawn_copy(GuestAddr car) { return car + T2CAR_DRAWN_STATE; }
// The state to draw, as the car's draw pointer says.
inline GuestAddr t2_car_draw_state(GuestAddr car) { return t2_rd_u32(car + T2CAR_DRAW_STATE_WORD); }
constexpr GuestAddr t2_state_wheel(GuestAddr state, int k) { return t2_at(state + T2STATE_WHEELS, T2_WHEEL_SIZE, k); }
constexpr GuestAddr t2_state_corner(GuestAddr state, int k) { return t2_at(state + T2STATE_CORNERS, T2_POINT_SIZE, k); }
constexpr GuestAddr t2_state_corner_velocity(GuestAddr state, int k) {
    return t2_at(state + T2STATE_CORNER_VELOCITIES, T2_POINT_SIZE, k);
}
// Wheel k of the car's current state.
constexpr GuestAddr t2_car_wheel(GuestAddr car, int k) { return t2_state_wheel(car + T2CAR_STATE, k); }
// Puff j of both lists (0..7 the first, 8..15 the second).
constexpr GuestAddr t2_car_puff(GuestAddr car, int j) { return t2_at(car + T2CAR_PUFFS, T2_PUFF_SIZE, j); }
constexpr GuestAddr t2_car_edge_corner(GuestAddr car, int k) {
    return t2_at(car + T2CAR_EDGE_CORNERS, T2_EDGE_SIZE, k);
}

// Cameras.
inline GuestAddr t2_main_camera() { return t2_rd_u32(T2_MAIN_CAMERA_WORD); }
inline GuestAddr t2_second_camera() { return t2_rd_u32(T2_SECOND_CAMERA_WORD); }
// The camera of player p (0 the main view, 1 the second player's).
inline GuestAddr t2_player_camera(int p) { return t2_rd_u32(t2_at(T2_MAIN_CAMERA_WORD, 4, p)); }
inline GuestAddr t2_camera_target(GuestAddr camera) { return t2_rd_u32(camera + T2CAM_TARGET_WORD); }
constexpr GuestAddr t2_camera_point(GuestAddr camera, int i) {
    return t2_at(camera + T2CAM_POINTS, T2_CAMERA_POINT_SIZE, i);
}

// The race record and its entries.
constexpr GuestAddr t2_race_addr(uint32_t field) { return T2_RACE_RECORD_ADDR + field; }
constexpr GuestAddr t2_car_entry(int i) { return t2_at(T2_RACE_RECORD_ADDR + T2RACE_ENTRIES, T2_CAR_ENTRY_SIZE, i); }
// Field `field` (T2RESULTS_TEAM ...) of place 1..4 in the results block.
constexpr GuestAddr t2_results_field(uint32_t field, int place) { return t2_at(T2_RESULTS_ADDR + field, 4, place - 1); }

// Controls.
constexpr GuestAddr t2_controls_addr(int slot) { return t2_at(T2_CONTROLS_ADDR, T2_CONTROLS_SIZE, slot); }
constexpr GuestAddr t2_binding_addr(GuestAddr controls, int k) { return t2_at(controls, T2_BINDING_SIZE, k); }
constexpr GuestAddr t2_control_value(GuestAddr controls, int k) { return t2_at(controls + T2CTRL_VALUES, 4, k); }

// Tables by row.
constexpr GuestAddr t2_car_params_row(int row) { return t2_at(T2_CAR_PARAMS_ADDR, T2_CAR_PARAMS_ROW_SIZE, row); }
constexpr GuestAddr t2_skills_row(int level) { return t2_at(T2_SKILLS_ADDR, T2_SKILLS_ROW_SIZE, level); }
constexpr GuestAddr t2_surface_row(int kind) { return t2_at(T2_SURFACES_ADDR, T2_SURFACE_SIZE, kind); }
constexpr GuestAddr t2_rate_row(int f) { return t2_at(T2_RATE_ROWS_ADDR, T2_RATE_ROW_SIZE, f - 1); }
constexpr GuestAddr t2_obstacle(int i) { return t2_at(T2_OBSTACLES_ADDR, T2_OBSTACLE_SIZE, i); }
constexpr GuestAddr t2_spark(int i) { return t2_at(T2_SPARKS_ADDR, T2_SPARK_SIZE, i); }
constexpr GuestAddr t2_ostacles_row(int i) { return t2_at(T2_OSTACLES_ADDR, T2_OSTACLES_ROW_SIZE, i); }
constexpr GuestAddr t2_animation(int i) { return t2_at(T2_ANIMATIONS_ADDR, T2_ANIMATION_SIZE, i); }
constexpr GuestAddr t2_cruscotti_row(int i) { return t2_at(T2_CRUSCOTTI_ADDR, T2_CRUSCOTTI_ROW_SIZE, i); }
constexpr GuestAddr t2_spline(GuestAddr table, int i) { return t2_at(table, T2_SPLINE_SIZE, i); }
inline GuestAddr t2_spline_node(GuestAddr spline, int n) {
    return t2_at(t2_rd_u32(spline + T2SPLINE_NODES_WORD), T2_SPLINE_NODE_SIZE, n);
}

// Object rows, one base for every caller.
constexpr GuestAddr t2_obj_row(int n) { return t2_at(T2_OBJECT_TABLE_ADDR, T2_OBJECT_ROW_SIZE, n); }
constexpr GuestAddr t2_obj_name_area(int n) { return t2_obj_row(n) - T2_OBJECT_NAME_AREA_SIZE; }
inline GuestAddr t2_obj_record(int n) { return t2_rd_u32(t2_obj_row(n) + T2OBJ_RECORD_WORD); }
constexpr GuestAddr t2_obj_part(GuestAddr record, int k) { return t2_at(record + T2OBJREC_PARTS, T2_PART_SIZE, k); }
constexpr GuestAddr t2_draw_list_entry(int slot) { return t2_at(T2_DRAW_LIST_ADDR, 4, slot); }

// The records: race table (kind, track, laps index) and best-lap table
// (kind, track).  The arithmetic does not check: test t2_records_index_ok
// (indices from files and switches) before taking an address.
constexpr bool t2_records_index_ok(int kind, int track, int laps_index) {
    return kind >= 0 && kind < T2_RECORD_KINDS && track >= 0 && track < T2_RECORD_TRACKS && laps_index >= 0 &&
           laps_index < T2_LAPS_CHOICES;
}
constexpr uint32_t t2_records_race_offset(int kind, int track, int laps_index) {
    return 8400u * (uint32_t)kind + 1200u * (uint32_t)track + T2_RECORDS_TABLE_SIZE * (uint32_t)laps_index;
}
constexpr uint32_t t2_records_best_lap_offset(int kind, int track) {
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
static_assert(T2CAR_LINK + T2_CAR_LINK_SIZE == T2_CAR_SIZE, "T2Car is 3264 bytes");
static_assert(T2CAR_PARAMS + T2_CAR_PARAMS_ROW_SIZE == T2CAR_CONTROLS_WORD);
static_assert(T2CAR_FOLLOWER + T2_FOLLOWER_SIZE == T2CAR_DRAWN_STEER);
static_assert(T2CAR_EDGE_CAR + T2_EDGE_RECORDS * T2_EDGE_SIZE == T2CAR_FRONT_BRAKE);
static_assert(T2CAR_PUFF_BLOCK + T2_CAR_PUFF_BLOCK_SIZE == T2CAR_LAP_COUNT);
static_assert(T2CAR_PUFFS + T2_PUFFS_PER_LIST * T2_PUFF_SIZE == T2CAR_PUFFS2);
static_assert(T2CAR_PUFFS + T2_PUFFS * T2_PUFF_SIZE == T2CAR_LAP_COUNT);
static_assert(T2CAR_STATE + T2_CAR_STATE_SIZE == T2CAR_PREV_STATE);
static_assert(T2CAR_PREV_STATE + T2_CAR_STATE_SIZE == T2CAR_DRAW_STATE_WORD);
static_assert(T2CAR_DRAWN_STATE + T2_CAR_STATE_SIZE == T2CAR_BODY_ROW);
static_assert(T2CAR_BEST_SPLITS + 4 * T2_SPLITS <= T2CAR_RESERVED[2]);
static_assert(T2STATE_WHEELS + T2_WHEELS * T2_WHEEL_SIZE == T2_CAR_STATE_SIZE, "T2CarState is 604 bytes");
static_assert(T2STATE_CORNERS + 4 * T2_POINT_SIZE == T2STATE_CORNER_VELOCITIES);
static_assert(T2STATE_CORNER_VELOCITIES + 4 * T2_POINT_SIZE == T2STATE_WHEELS);
static_assert(T2WHEEL_NORMAL + T2_POINT_SIZE == T2_WHEEL_SIZE, "T2Wheel is 112 bytes");
static_assert(T2PUFF_Z + 8 == T2_PUFF_SIZE, "T2Puff is 40 bytes");
static_assert(T2FOLLOW_EVAL_DIR_Z + 8 == T2_FOLLOWER_SIZE, "T2PathFollower is 120 bytes");
static_assert(T2FOLLOW_CONTROL + 3 * T2_POINT_SIZE == T2FOLLOW_EVAL_X);
static_assert(T2SURF_SKID_SOUND + 4 == T2_SURFACE_SIZE, "T2Surface is 36 bytes");
static_assert(T2TRACK_SURFACES + T2_TRACK_SURFACE_ROWS * T2_SURFACE_SIZE == T2_TRACK_DATA_SIZE,
              "T2TrackData is 272 bytes");
static_assert(T2TRACK_PREFERRED_SETUP + 3 * 4 <= T2TRACK_SURFACES);
static_assert(T2OBST_HIT_BEFORE + 4 == T2_OBSTACLE_SIZE, "T2Obstacle is 60 bytes");
static_assert(T2ANIM_SOUND_ON + 4 == T2_ANIMATION_SIZE, "T2Animation is 76 bytes");
static_assert(T2ANIM_SOUND + 4 == T2_ANIMATION_FILE_BYTES);
static_assert(T2SPLINE_HEAD + 4 == T2_SPLINE_SIZE, "T2SplineRecord is 36 bytes");
static_assert(T2NODE_LENGTH + 4 == T2_SPLINE_NODE_SIZE, "a spline node is 56 bytes");
static_assert(T2CAM_POINTS + T2_CAMERA_POINTS * T2_CAMERA_POINT_SIZE == T2CAM_POINT_COUNT);
static_assert(T2CAM_ADVANCE + 4 == T2_CAMERA_SIZE, "T2Camera is 2796 bytes");
static_assert(T2CAMPT_ZOOM + 4 == T2_CAMERA_POINT_SIZE, "T2CameraPoint is 32 bytes");
static_assert(T2FRAME_CONTROLS + 4 * T2_CONTROL_COUNT == T2_REPLAY_FRAME_SIZE, "T2ReplayFrame is 32 bytes");
static_assert(T2_REPLAY_FRAMES * T2_REPLAY_FRAME_SIZE == T2_REPLAY_BLOCK_SIZE);
static_assert(T2_REPLAY_HALF * 2 == T2_REPLAY_BLOCK_SIZE);
static_assert(T2REC_CAR + 4 * T2_RECORD_ROWS == T2_RECORDS_TABLE_SIZE, "T2RecordsTable is 300 bytes");
static_assert(t2_records_best_lap_offset(T2_RECORD_KINDS, 0) == T2_RECORDS_BLOCK_SIZE, "T2RecordsBlock is 105 tables");
static_assert(t2_records_race_offset(T2_RECORD_KINDS, 0, 0) == T2_RECORDS_BEST_LAPS);
static_assert(T2RACE_VIEW + 4 == T2_RACE_RECORD_SIZE, "T2RaceRecord is 292 bytes");
static_assert(T2RACE_ENTRIES + T2_CARS * T2_CAR_ENTRY_SIZE == T2RACE_LINK_CAR);
static_assert(T2RACE_SPLITS + 4 * T2_SPLITS == T2RACE_TRACK_FLAGS);
static_assert(T2RACE_REPLAY_NAME + T2_REPLAY_NAME_SIZE == T2RACE_SPARE);
static_assert(T2ENTRY_SETUP + 4 * T2_SETUP_WORDS == T2_CAR_ENTRY_SIZE, "T2CarEntry is 44 bytes");
static_assert(T2RESULTS_TIME + 4 * 4 == T2_RESULTS_SIZE, "T2ResultsBlock is 68 bytes");
static_assert(T2CTRL_VALUES + 4 * T2_CONTROL_COUNT == T2_CONTROLS_SIZE, "T2Controls is 192 bytes");
static_assert(T2_CONTROL_COUNT * T2_BINDING_SIZE == T2CTRL_VALUES && T2CTRL_VALUES == T2_CONTROL_BINDINGS_SIZE);
static_assert(T2BIND_CODE + 4 == T2_BINDING_SIZE, "T2Binding is 28 bytes");
static_assert(T2SND3D_PITCH + 4 == T2_SOUND3D_SIZE);
static_assert(T2OBJ_DRAW_SLOT + 4 + T2_OBJECT_NAME_AREA_SIZE == T2_OBJECT_ROW_SIZE);
static_assert(T2OBJREC_PARTS + T2_MODEL_PARTS * T2_PART_SIZE == T2_CAR_MODEL_RECORD_SIZE);
static_assert(T2OBJREC_LOOK_VALUE + 4 == T2OBJREC_PARTS && T2OBJREC_PARTS < T2_OBJECT_RECORD_SIZE);

// The menu's tables and variables.
static_assert(T2_LEAGUE_TABLE_ADDR + T2_LEAGUES * T2_LEAGUE_ROW_SIZE <= T2_MENU_LAPS_TABLE_ADDR);
static_assert(T2_MENU_WHEEL_NAMES_ADDR + 32 <= T2_SCAN_LETTERS_ADDR);
static_assert(T2_SCAN_LETTERS_ADDR + 4 * T2_SCAN_LETTER_WORDS == T2_CODE_WORDS_ADDR);
static_assert(T2_CODE_WORDS_ADDR + T2_CODE_WORDS * T2_CODE_WORD_SIZE == T2_LEAGUE_TABLE_ADDR);
static_assert(T2_LEAGUE_TABLE_ADDR + T2_LEAGUES * T2_LEAGUE_ROW_SIZE == T2_SETUP_CURSOR_ADDR);
static_assert(T2_SETUP_CURSOR_ADDR + 8 * 12 == T2_LEAGUE_POINTS_ADDR);
static_assert(T2_LEAGUE_POINTS_ADDR + 16 * 4 == T2_SETTING_COUNTS_ADDR);
static_assert(T2_RECORDS_COUNTS_ADDR == T2_SETTING_COUNTS_ADDR + 4 * 11 && T2_RECORDS_COUNTS_ADDR + 16 == T2_MENU_LAPS_TABLE_ADDR);
static_assert(T2_SETTING_COUNTS_ADDR + 4 * T2_SETTING_COUNT_WORDS == T2_CONDITION_KINDS_ADDR);
static_assert(T2_SETTING_COUNTS_ADDR + 4 * (T2_SETTING_COUNT_WORDS - T2_LAPS_CHOICES) == T2_MENU_LAPS_TABLE_ADDR);
static_assert(T2_MENU_LAPS_TABLE_ADDR + 4 * T2_LAPS_CHOICES == T2_CONDITION_KINDS_ADDR);
static_assert(T2_CONDITION_KINDS_ADDR + 4 * T2_MENU_TRACKS <= T2_TRACK_ORDER_ADDR + 4,
              "the condition kinds' last word is the track order's first (both 0)");
static_assert(T2_TRACK_ORDER_ADDR + 4 * T2_MENU_TRACKS <= T2_RESOURCE_LISTS_ADDR);
static_assert(T2_RESLIST_TITLE_ADDR == T2_RESOURCE_LISTS_ADDR && T2_RESLIST_LOADING_ADDR + 4 * 17 ==
                  T2_RESOURCE_LISTS_ADDR + 4 * T2_RESOURCE_LIST_WORDS,
              "the eleven lists are 144 words");
static_assert(T2_RESOURCE_LISTS_ADDR + 4 * T2_RESOURCE_LIST_WORDS <= T2_FAR_DISTANCE_ADDR);
static_assert(T2_BLOCK_LISTS_ADDR + 4 * T2_BLOCK_LIST_WORDS == 0x11918C && 0x11918C <= T2_CARS_ADDR);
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
static_assert(T2_SCENE_OBJECT_WORDS_ADDR + 8 * T2_SCENE_OBJECTS == T2_SCENE_NAMES_WORD &&
              T2_SCENE_WHEEL_ADDR + 4 <= T2_MAIN_CAMERA_WORD);
static_assert(T2SNAME_SOURCE + 4 == T2_SCENE_NAME_SIZE && T2SNAME_SECOND + T2_SCENE_NAME_TEXT == T2SNAME_NUMBER);
static_assert(T2ANODE_FLAGS + 4 == T2_ANIM_NODE_SIZE && T2ANODE_NAME + T2ANODE_NAME_SIZE == T2ANODE_START,
              "T2AnimNode is 100 bytes");
static_assert(T2ACHAN_COUNT + 4 <= T2_ANIM_CHANNEL_SIZE && T2AKEY_KIND + 4 <= T2_ANIM_KEY_SIZE);
static_assert(T2_SCENE_FOLDER_TEXT_ADDR + 64 <= T2_PLAYBACK_END_FLAG_ADDR && T2_FOLDER_TEXT_ADDR + 104 == T2_SCENE_FOLDER_TEXT_ADDR);
static_assert(T2_ANIMATIONS_ON_ADDR + 4 == T2_MSPR_DATA_WORD && T2_MSPR_COUNT_ADDR + 4 <= T2_MFNT_BITMAP_WORD);
static_assert(T2_MFNT_SIZE_ADDR + 4 <= T2_SOUND3D_ADDR);
static_assert(T2_MFNT_TABLE_SIZE == 160 * T2_MFNT_CHAR_SIZE);
static_assert(T2_BINDINGS_P1_ADDR + T2_CONTROL_BINDINGS_SIZE <= T2_BINDINGS_P2_ADDR &&
              T2_BINDINGS_P2_ADDR + T2_CONTROL_BINDINGS_SIZE <= T2_CONTROLS_ADDR);
static_assert(T2_STRINGS_TABLE_ADDR + 4 * T2_STRINGS_TABLE_WORDS == T2_ATTRACT_TABLE_ADDR &&
              T2_ATTRACT_TABLE_ADDR + 4 * T2_ATTRACT_TABLE_WORDS == T2_CODE_BUFFER_ADDR);
static_assert(T2_CODE_BUFFER_ADDR + 4 * (T2_CODE_LETTERS + 1) <= T2_CODE_COUNT_ADDR &&
              T2_CODE_COUNT_ADDR + 4 == T2_KEYS_HELD_ADDR &&
              T2_KEYS_HELD_ADDR + 4 * T2_KEYS_HELD == T2_CHOICE_RECORD_ADDR);
static_assert(T2_CONTROLS_ADDR + T2_CONTROL_SLOTS * T2_CONTROLS_SIZE <= T2_STRINGS_TABLE_ADDR);
static_assert(T2CHOICE_LAPS == T2_LAPS_INDEX_ADDR - T2_CHOICE_RECORD_ADDR && T2CHOICE_RECORDS == 1744);
static_assert(T2CHOICE_STANDINGS + 4 * T2_STANDING_SIZE == T2CHOICE_TEAMS);
static_assert(T2CHOICE_TEAMS + 4 * T2_TEAM_RECORD_SIZE == T2CHOICE_RECORDS);
static_assert(T2TEAM_SETUPS + 4u * T2_SETUP_CARS * T2_SETUP_SLOTS * T2_SETUP_WORDS == T2_TEAM_RECORD_SIZE);
static_assert(4 * T2_CHOICE_WORDS == T2_CHOICE_RECORD_SIZE);
static_assert(T2_PICTURE_NAME_ADDR + T2_PICTURE_NAME_SIZE == T2_RACE_RECORD_ADDR);
static_assert(T2_RACE_RECORD_ADDR + T2_RACE_RECORD_SIZE <= T2_MOBJ_LOGOS_ADDR);
static_assert(T2_MOBJ_LOGOS_ADDR + 4 * T2_MOBJ_ENTRY_SIZE == T2_MOBJ_LOGOS2_ADDR &&
              T2_MOBJ_LOGOS2_ADDR + 4 * T2_MOBJ_ENTRY_SIZE == T2_MOBJ_PLATES_ADDR &&
              T2_MOBJ_PLATES_ADDR + 7 * T2_MOBJ_ENTRY_SIZE == T2_MOBJ_CARS_ADDR &&
              T2_MOBJ_CARS_ADDR + 5 * T2_MOBJ_ENTRY_SIZE == T2_MOBJ_CARS2_ADDR &&
              T2_MOBJ_CARS2_ADDR + 5 * T2_MOBJ_ENTRY_SIZE == T2_MOBJ_SHADOWS_ADDR &&
              T2_MOBJ_SHADOWS_ADDR + 5 * T2_MOBJ_ENTRY_SIZE == T2_MOBJ_MAPS_ADDR &&
              T2_MOBJ_MAPS_ADDR + 7 * T2_MOBJ_ENTRY_SIZE == T2_MOBJ_LETTERS_ADDR &&
              T2_MOBJ_LETTERS_ADDR + T2_MENU_LETTERS * T2_MOBJ_ENTRY_SIZE == T2_OBJECT_PATHS_ADDR,
              "the object entries one after another, none shared");
static_assert(T2PATH_LEG + 4 == T2_OBJECT_PATH_SIZE, "T2ObjectPath is 76 bytes");
static_assert(T2_OBJECT_PATHS_ADDR + 7 * T2_OBJECT_PATH_SIZE == T2_DRUM_LETTERS_ADDR &&
              T2_DRUM_LETTERS_ADDR + T2_MENU_LETTERS * T2_DRUM_LETTER_SIZE == T2_MENU_VIEW_ADDR &&
              T2DRUM_DELAY + 4 == T2_DRUM_LETTER_SIZE);
static_assert(T2_LOGO_PLACES_ADDR + 4 * 12 == T2_LOGO_PLACES2_ADDR && T2_LOGO_PLACES2_ADDR + 4 * 12 == T2_CAROUSEL_PLACES_ADDR &&
              T2_CAROUSEL_PLACES_ADDR + 5 * 12 == T2_CAROUSEL_PLACES2_ADDR && T2_CAROUSEL_PLACES2_ADDR + 5 * 12 <= T2_MOBJ_LOGOS_ADDR);
static_assert(T2_RACE_RECORD_ADDR + T2_RACE_RECORD_SIZE <= T2_LOGO_PLACES_ADDR &&
              T2_LOGO_PLACES_ADDR + 4 * 12 <= T2_MOBJ_LOGOS_ADDR);
static_assert(T2CODE_TOGGLE + 4 == T2_CODE_WORD_SIZE);
static_assert(T2_VIEW_TARGET_ADDR + 12 <= T2_EDITING_ADDR && T2_PAGE_DONE_ADDR + 4 <= T2_VIEW_TARGET_ADDR);
static_assert(T2VIEW_Z + 4 == T2_MENU_VIEW_SIZE && T2_MENU_VIEW_ADDR + T2_MENU_VIEW_SIZE <= T2_MENU_KEY_FLAG_ADDR);
static_assert(T2_MENU_KEY_BITS_ADDR + 8 == T2_LINK_LOCAL_ADDR && T2_LINK_SYNC_ADDR + 4 == T2_ROOM_PATHS_ADDR);
static_assert(T2ROOM_SECOND + 12 * T2_ROOM_PATH_POINTS == T2_ROOM_PATH_SIZE, "a room path is 364 bytes");
static_assert(T2_ROOM_PATHS_ADDR + T2_ROOM_PATHS * T2_ROOM_PATH_SIZE == T2_ROOM_STATION_ADDR);
static_assert(T2_CAR_STANDS_ADDR == T2_ROOM_PATHS_ADDR + T2_ROOM_PATH_SIZE + T2ROOM_SECOND);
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
static_assert(T2SYNC_OWN + T2_SYNC_OWN_SIZE == T2_SYNC_RECORD_SIZE && T2SYNC_SHARED + 4 * T2_SYNC_OWN_SIZE == T2SYNC_BINDINGS);
static_assert(T2_SYNC_RECORDS_ADDR + T2_LINK_PLAYERS * T2_SYNC_RECORD_SIZE == T2_SYNC_SENT_ADDR);
static_assert(T2_SYNC_SENT_ADDR + T2_LINK_PLAYERS * T2_SYNC_RECORD_SIZE <= T2_ROOM_PALETTE_ADDR);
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
static_assert(T2_OBJECT_NAME_AREA_ADDR + T2_OBJECT_ROWS * T2_OBJECT_ROW_SIZE <= T2_FOLDER_TEXT_ADDR);
static_assert(T2_FOLDER_TEXT_ADDR < T2_PLAYBACK_END_FLAG_ADDR);
static_assert(T2_CD_TRACKS_ADDR + 4 * T2_CD_TRACKS == T2_SKILLS_ADDR);
static_assert(T2_SKILLS_ADDR + T2_SKILLS_ROWS * T2_SKILLS_ROW_SIZE == T2_PAD_FLAG_ADDR);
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
static_assert(T2_RECORDS_ADDR + T2_RECORDS_BLOCK_SIZE == 0x130BC8 &&
                  T2_CHOICE_RECORD_ADDR + T2_CHOICE_RECORD_SIZE == 0x130BC8,
              "the choices and the records end at 0x130BC8");
static_assert(0x130BC8 <= T2_RACE_RECORD_ADDR, "below the race record");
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
static_assert(T2_PHASE_WORD_ADDR < T2_NAME_ASMOKE_ADDR && T2_NAME_AZ1TRI_ADDR + T2_OBJECT_NAME_ROOM <= T2_BLOCK_BASE);
static_assert(T2_STEER_DIVISOR_ADDR + 4 == T2_GEAR_RATIOS_ADDR);
static_assert(T2_GEAR_RATIOS_ADDR + 4 * T2_GEAR_RATIOS <= T2_TYRE_PENALTY_ADDR);
static_assert(T2_TYRE_PENALTY_ADDR + 12 == T2_CAR_CONSTANTS_ADDR && T2_CAR_CONSTANTS_ADDR + 12 == T2_BUMP_MASKS_ADDR);
static_assert(T2_BUMP_MASKS_ADDR + 4 * T2_BUMP_CLASSES == T2_CORNER_EDGES_ADDR);
static_assert(T2_CORNER_EDGES_ADDR + 8 * T2_CORNER_EDGES <= T2_WHEEL_NAMES_ADDR);
