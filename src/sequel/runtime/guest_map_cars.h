// Part of the map of the sequel's memory (guest_map.h has the conventions):
// The cars, their states, wheels, puffs and path followers, and the cameras.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_field.h"
#include "sequel/runtime/guest_map_static.h"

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
constexpr T2Field<int32_t> T2CAR_INDEX{0};        // i32 0..3; also the car's engine sound slot
constexpr T2Field<float> T2CAR_COUNTDOWN{4};      // f32 finish countdown
constexpr T2Field<float> T2CAR_DAMAGE{8};         // f32 damage level 0..2 (also: body damage)
constexpr T2Array<float> T2CAR_WHEEL_DAMAGE{12};  // 4 x f32 by wheel (also: corner damage), at most 2.0
constexpr T2Array<float> T2CAR_SIDE_DAMAGE{28};   // 4 x f32 by side 0..3, 0..1.0
constexpr T2Field<float> T2CAR_SUSPENSION{44};    // f32 suspension setting 0..4 (the mean of set-up words 3 and 4)
constexpr T2Field<float> T2CAR_IMPACT_TIMER{48};  // f32
constexpr T2Field<float> T2CAR_WALL_CAP{52};      // f32 (also: the corner-limit request)
constexpr T2Field<float> T2CAR_YAW_RATE{68};      // f32
constexpr T2Field<float> T2CAR_PACE{72};          // f32 pace factor of a computer car
constexpr T2Field<uint8_t> T2CAR_FLAGS{76};       // byte, T2CAR_FLAG_*
constexpr T2Field<int32_t> T2CAR_TYRE_TYPE{80};   // i32 0 dry, 1 wet, 2 snow
constexpr T2Field<float> T2CAR_TURN_TARGET{84};   // f32 heading of a wall-follow or stuck-car turn
constexpr T2Field<int32_t> T2CAR_TURN_DIRECTION{88};  // i32 -1, 0, +1
constexpr T2Sub T2CAR_PARAMS{92};                 // 88 bytes: the car's copy of its CAR_PARAMS row
//   words of the copy (row word n at T2CAR_PARAMS + 4 n)
constexpr T2Field<float> T2CAR_TOP_SPEED{92};     // f32 km/h
constexpr T2Field<float> T2CAR_MAX_ENGINE{96};    // f32 highest engine speed
constexpr T2Field<int32_t> T2CAR_AUTO_GEARBOX{100};  // i32
constexpr T2Field<int32_t> T2CAR_TOP_GEAR{104};   // i32
constexpr T2Field<float> T2CAR_STEER_LOCK{108};   // f32
constexpr T2Field<float> T2CAR_POWER{112};        // f32 engine power factor
constexpr T2Field<float> T2CAR_TYRE_GRIP{116};    // f32
constexpr T2Array<float> T2CAR_WHEEL_GRIP{120};   // 4 x f32 by wheel
constexpr T2Array<float> T2CAR_DRIVE_SHARE{136};  // 4 x f32 by wheel
constexpr T2Field<float> T2CAR_CORNERING{152};    // f32
constexpr T2Field<float> T2CAR_FRONT_BRAKE_SHARE{156};  // f32
constexpr T2Field<int32_t> T2CAR_SPRING_BASE{160};  // i32 base spring rate index
constexpr T2Field<int32_t> T2CAR_REST_LENGTH{164};  // i32
constexpr T2Field<int32_t> T2CAR_TRAVEL{168};     // i32
constexpr T2Field<int32_t> T2CAR_VIEW_EYE_Z{172};  // i32 row word 20: the driver's view's forward eye offset
constexpr T2Field<int32_t> T2CAR_VIEW_EYE_Y{176};  // i32 row word 21: its upward eye offset
constexpr T2Field<uint32_t> T2CAR_CONTROLS_WORD{180};  // GuestAddr of the driver's T2Controls; 0 = the computer drives
constexpr T2Field<uint32_t> T2CAR_LOOK_FLAGS{184};  // u32 look flags word (bits, read whole)
constexpr T2Field<uint8_t> T2CAR_BROKEN_PARTS{185};  // byte: the broken-part bits, T2_BROKEN_SIDE_BITS
constexpr T2Field<uint8_t> T2CAR_LOOK_BITS{186};  // byte: the surface look bits
constexpr T2Field<float> T2CAR_FRONT_WHEEL_ANGLE{188};  // f32
constexpr T2Field<float> T2CAR_CORNER_SHIFT{192};  // f32 grip moved to the rear while cornering
constexpr T2Sub T2CAR_FOLLOWER{196};              // T2PathFollower (120 bytes)
constexpr T2Field<float> T2CAR_DRAWN_STEER{316};  // f32
constexpr T2Field<float> T2CAR_SHIFT_TIMER{320};  // f32 (also: the gear-change timer)
constexpr T2Sub T2CAR_EDGE_CAR{324};              // the car's edge record (T2EDGE_*)
constexpr T2Sub T2CAR_EDGE_CORNERS{356};          // 4 corner edge records, 32 bytes apart
constexpr T2Field<float> T2CAR_FRONT_BRAKE{484};  // f32
constexpr T2Field<float> T2CAR_REAR_BRAKE{488};   // f32
constexpr T2Field<float> T2CAR_THROTTLE{492};     // f32 0..1
constexpr T2Field<float> T2CAR_FORWARD{496};      // f32 forward factor -1..1; -1.0 = the wrong way
constexpr T2Field<int32_t> T2CAR_FAUTO_ROW{500};  // i32 body object row, then +4 the part index of "fauto"
constexpr T2Field<int32_t> T2CAR_FAUTO_PART{504};
constexpr T2Field<int32_t> T2CAR_RAUTO_ROW{508};   // the same for "rauto"
constexpr T2Field<int32_t> T2CAR_RAUTO_PART{512};
constexpr T2Field<int32_t> T2CAR_FAI_ROW{516};     // the same for "fai"
constexpr T2Field<int32_t> T2CAR_FAI_PART{520};
constexpr T2Array<int32_t> T2CAR_PART_HEIGHTS{532};  // 4 x i32: "fauto", "MV_mauto", "rauto", "fai"
constexpr T2Field<int32_t> T2CAR_EYE_HEIGHT{536};  // i32: the "MV_mauto" height, read as the eye height offset
constexpr T2Sub T2CAR_PUFF_BLOCK{548};            // 644 bytes kept through the set-up's clearing
constexpr uint32_t T2_CAR_PUFF_BLOCK_SIZE = 644;
constexpr T2Field<float> T2CAR_PUFF_TIMER{548};   // f32
constexpr T2Sub T2CAR_PUFFS{552};                 // 8 x T2Puff, the first list ("asmoke")
constexpr T2Sub T2CAR_PUFFS2{872};                // 8 x T2Puff, the second list ("a2smoke")
constexpr T2Field<int32_t> T2CAR_LAP_COUNT{1192};  // i32 whole laps by progress
constexpr T2Field<int32_t> T2CAR_HIGHEST_LAP{1196};  // i32 highest lap count reached (also: laps done)
constexpr T2Field<int32_t> T2CAR_FIFTH{1200};     // i32 current fifth of the race
constexpr T2Field<int32_t> T2CAR_HIGHEST_FIFTH{1204};  // i32
constexpr T2Field<float> T2CAR_PROGRESS{1208};    // f32 in path points, whole laps included
constexpr T2Field<float> T2CAR_DISTANCE{1212};    // f32 along the track in world units
constexpr T2Field<float> T2CAR_LATERAL{1216};     // f32 signed offset from the path
constexpr T2Field<float> T2CAR_TRACK_HEADING{1220};  // f32
constexpr T2Field<int32_t> T2CAR_TRACK_WIDTH{1224};  // i32
constexpr T2Field<int32_t> T2CAR_WHEELBASE{1232};  // i32
constexpr T2Field<float> T2CAR_SLIP{1236};        // f32 slip angle in [-pi, pi]
constexpr T2Sub T2CAR_STATE{1240};                // T2CarState: the current state
constexpr T2Sub T2CAR_PREV_STATE{1844};           // T2CarState: before this step's motion
constexpr T2Field<uint32_t> T2CAR_DRAW_STATE_WORD{2448};  // GuestAddr of the T2CarState to draw
constexpr T2Sub T2CAR_DRAWN_STATE{2452};          // T2CarState: the interpolated copy
constexpr T2Field<int32_t> T2CAR_BODY_ROW{3056};  // i32 the model's object row (the model's slot word)
constexpr T2Field<int32_t> T2CAR_BODY_PART{3060};  // i32 part index of "MV_mauto"
constexpr T2Field<int32_t> T2CAR_SHADOW_ROW{3064};  // i32 object row of "ashadow"
constexpr T2Field<int32_t> T2CAR_EYE_SIDE{3072};  // i32 sideways eye offset of the camera on the car
constexpr T2Field<float> T2CAR_SLOPE_SIDE{3084};  // f32 ground slope along the right side
constexpr T2Field<float> T2CAR_SLOPE_FRONT{3092};  // f32 ground slope across the front
constexpr T2Field<float> T2CAR_BODY_PITCH{3096};  // f32 (also: the look pitch)
constexpr T2Field<float> T2CAR_HEADING_OFFSET{3100};  // f32 0 (also: the look yaw); the camera adds it to the heading
constexpr T2Field<float> T2CAR_BODY_ROLL{3104};   // f32 (also: the look roll)
constexpr T2Field<int32_t> T2CAR_PLACE{3120};     // i32 1..car count, 1 = leader
constexpr T2Field<float> T2CAR_GRIP{3124};        // f32 grip indicator; below 0.93 the car skids
constexpr T2Field<float> T2CAR_RACE_TIME{3128};   // f32
constexpr T2Field<float> T2CAR_LAP_TIME{3132};    // f32
constexpr T2Field<float> T2CAR_BEST_LAP{3136};    // f32
constexpr T2Array<float> T2CAR_SPLITS{3140};      // 5 x f32, one per fifth of a lap
constexpr T2Array<float> T2CAR_BEST_SPLITS{3160};  // 5 x f32 of the best lap
constexpr T2Field<int32_t> T2CAR_VIEW_MARKER{3188};  // i32 the camera's mark: 2 after modes 2..6, 0 trackside
constexpr T2Field<float> T2CAR_ENGINE_SPEED{3192};  // f32
constexpr T2Field<int32_t> T2CAR_GEAR{3196};      // i32, 0 = neutral
constexpr T2Field<int32_t> T2CAR_LOOK_VALUE{3200};  // i32 surface look value (also: the scroll value)
constexpr T2Field<int32_t> T2CAR_OBSTACLES_HIT{3208};  // i32
constexpr T2Sub T2CAR_LINK{3216};                 // 48 bytes, cleared in a link race
constexpr T2Field<int32_t> T2CAR_LINK_MARK{3220};  // i32 3423 for the local player's car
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
constexpr T2Field<int32_t> T2EDGE_OUTLINE_X{0};  // i32 corner: the wheel's x offset
constexpr T2Field<int32_t> T2EDGE_OUTLINE_Z{8};  // i32 corner: z offset - 250 front, + 150 rear
constexpr T2Field<int32_t> T2EDGE_AT_WALL{12};  // i32 car record: at a wall this step
constexpr T2Field<int32_t> T2EDGE_OFF_TRACK{12};  // i32 corner record: off the track
constexpr T2Field<int32_t> T2EDGE_PUSH_X{16};  // i32
constexpr T2Field<int32_t> T2EDGE_PUSH_Z{24};  // i32
constexpr T2Field<float> T2EDGE_WALL_DIRECTION{28};  // f32

// --- T2CarState: 604 bytes (current, previous, drawn copy) ---
constexpr uint32_t T2_CAR_STATE_SIZE = 604;
constexpr T2Field<int32_t> T2STATE_X{0};           // i32
constexpr T2Field<int32_t> T2STATE_HEIGHT{4};      // i32
constexpr T2Field<int32_t> T2STATE_Z{8};           // i32
constexpr T2Field<float> T2STATE_PITCH{12};        // f32
constexpr T2Field<float> T2STATE_HEADING{16};      // f32
constexpr T2Field<float> T2STATE_ROLL{20};         // f32
constexpr T2Field<int32_t> T2STATE_ENGINE_NOTE{24};  // i32 engine-note variant
constexpr T2Field<int32_t> T2STATE_SUSPENSION{28};  // i32 mean suspension length (also: the eye height offset)
constexpr T2Field<int32_t> T2STATE_GROUND{32};     // i32 mean ground height under the wheels
constexpr T2Field<float> T2STATE_DRIVEN_SPEED{36};  // f32 driven-wheel speed (also: the speed the shift uses)
constexpr T2Field<float> T2STATE_SPEED{40};        // f32 km/h
constexpr T2Field<float> T2STATE_UNUSED_44{44};    // f32 0
constexpr T2Field<float> T2STATE_DIRECTION{48};    // f32 direction of motion
constexpr T2Field<float> T2STATE_CLIMB{52};        // f32 climb angle
constexpr T2Field<float> T2STATE_CONTACT{56};      // f32 wheels on the ground x 0.25
constexpr T2Field<float> T2STATE_CORNERS{60};      // 4 x (f32 x, y, z), 12 bytes apart
constexpr T2Field<float> T2STATE_CORNER_VELOCITIES{108};  // 4 x (f32 x, y, z), units per second
constexpr T2Sub T2STATE_WHEELS{156};               // 4 x T2Wheel
constexpr uint32_t T2_POINT_SIZE = 12;             // a vector of three 32-bit values

// --- T2Wheel: 112 bytes ---
constexpr uint32_t T2_WHEEL_SIZE = 112;
constexpr int T2_WHEELS = 4;
constexpr T2Field<float> T2WHEEL_VERTICAL_SPEED{0};  // f32 (a non-zero word is also read as "down")
constexpr T2Field<int32_t> T2WHEEL_ON_GROUND{4};   // i32 1/0
constexpr T2Field<int32_t> T2WHEEL_GROUND_FOUND{8};  // i32 1/0
constexpr T2Field<float> T2WHEEL_STEER{12};        // f32 front wheels
constexpr T2Field<float> T2WHEEL_SPIN{16};         // f32
constexpr T2Field<float> T2WHEEL_SUSPENSION{20};   // f32 suspension length
constexpr T2Field<float> T2WHEEL_REST_LENGTH{24};  // f32 (also: spring value)
constexpr T2Field<float> T2WHEEL_TARGET_LENGTH{28};  // f32
constexpr T2Field<float> T2WHEEL_TRAVEL{32};       // f32 (also: spring value)
constexpr T2Field<int32_t> T2WHEEL_UNUSED_36{36};  // i32 0
constexpr T2Field<int32_t> T2WHEEL_SPRING_RATE{40};  // i32 rate-row entry (also: the stiffness)
constexpr T2Field<int32_t> T2WHEEL_CORNER_X{44};   // i32
constexpr T2Field<int32_t> T2WHEEL_CORNER_HEIGHT{48};  // i32, -100000 before the first ground query
constexpr T2Field<int32_t> T2WHEEL_CORNER_Z{52};   // i32
constexpr T2Array<int32_t> T2WHEEL_BLOCK_OFFSET{56};  // 3 x i32 x, height, z of the wheel's first block
constexpr T2Field<int32_t> T2WHEEL_GROUND_HEIGHT{68};  // i32
constexpr T2Field<int32_t> T2WHEEL_DROP{72};       // i32
constexpr T2Field<int32_t> T2WHEEL_SPIN_ROW{76};   // i32 object row and +80 part index of the spinning block
constexpr T2Field<int32_t> T2WHEEL_SPIN_PART{80};
constexpr T2Field<int32_t> T2WHEEL_FIXED_ROW{84};  // i32 object row and +88 part index of the fixed block
constexpr T2Field<int32_t> T2WHEEL_FIXED_PART{88};
constexpr T2Field<int32_t> T2WHEEL_SURFACE{92};    // i32 surface kind under the wheel
constexpr T2Field<int32_t> T2WHEEL_SKID_JITTER{96};  // i32 0..15
constexpr T2Array<float> T2WHEEL_NORMAL{100};      // 3 x f32 ground normal

// --- T2Puff: 40 bytes, 8 in each of the two lists ---
constexpr uint32_t T2_PUFF_SIZE = 40;
constexpr int T2_PUFFS_PER_LIST = 8;
constexpr int T2_PUFFS = 16;                       // both lists, back to back
constexpr T2Field<int32_t> T2PUFF_ROW{0};          // i32 object row of its model
constexpr T2Field<int32_t> T2PUFF_IN_USE{8};       // i32 1/0
constexpr T2Array<int32_t> T2PUFF_RELATIVE{12};    // 3 x i32 relative to the car
constexpr T2Field<int32_t> T2PUFF_X{24};           // i32 (with +28 height, +32 z: its place)
constexpr T2Field<int32_t> T2PUFF_HEIGHT{28};
constexpr T2Field<int32_t> T2PUFF_Z{32};

// --- T2PathFollower: 120 bytes ---
constexpr uint32_t T2_FOLLOWER_SIZE = 120;
constexpr T2Field<int32_t> T2FOLLOW_SPLINE{0};     // i32 spline index in the caller's table
constexpr T2Field<int32_t> T2FOLLOW_NODE{4};       // i32 current node (also: point index)
constexpr T2Field<float> T2FOLLOW_T{8};            // f32 parameter in the half (also: half fraction)
constexpr T2Field<int32_t> T2FOLLOW_HALF{12};      // i32 0 first, 1 second half
constexpr T2Field<int32_t> T2FOLLOW_X{16};         // i32 (with +20 height, +24 z)
constexpr T2Field<int32_t> T2FOLLOW_HEIGHT{20};
constexpr T2Field<int32_t> T2FOLLOW_Z{24};
constexpr T2Field<float> T2FOLLOW_DIR_X{28};       // f32
constexpr T2Field<float> T2FOLLOW_DIR_Z{36};       // f32
constexpr T2Field<float> T2FOLLOW_PREV_DIR_X{40};  // f32
constexpr T2Field<float> T2FOLLOW_PREV_DIR_Z{48};  // f32
constexpr T2Field<float> T2FOLLOW_HEADING{52};     // f32 in [0, 2 pi)
constexpr T2Field<float> T2FOLLOW_PREV_HEADING{56};  // f32
constexpr T2Field<float> T2FOLLOW_CONTROL{60};     // 3 x (f32 x, f32 z, unused), 12 bytes apart
constexpr T2Field<float> T2FOLLOW_EVAL_X{96};      // f32
constexpr T2Field<float> T2FOLLOW_EVAL_Z{100};     // f32
constexpr T2Field<float> T2FOLLOW_EVAL_HEIGHT{104};  // f32 (also: the point value)
constexpr T2Field<float> T2FOLLOW_EVAL_DIR_X{108};  // f32
constexpr T2Field<float> T2FOLLOW_EVAL_DIR_Z{112};  // f32

// ===========================================================================
// Guest records outside the fixed variables
// ===========================================================================

// --- T2Camera: 2796 bytes (one block each, their addresses in the camera words) ---
constexpr uint32_t T2_CAMERA_SIZE = 2796;
constexpr T2Array<int32_t> T2CAM_START_EYE{0};  // 3 x i32: the eye at the first step
constexpr T2Array<float> T2CAM_START_ANGLES{12};  // 3 x f32
constexpr T2Field<int32_t> T2CAM_STARTED{24};  // i32
constexpr T2Field<int32_t> T2CAM_LENS{28};    // i32
constexpr T2Field<uint32_t> T2CAM_LAST_TARGET{32};  // GuestAddr of the target at the last step; -1 at set-up
constexpr T2Field<int32_t> T2CAM_POINT{36};   // i32 trackside point in use, -1 = none
constexpr T2Field<int32_t> T2CAM_LAST_CUT_POINT{40};  // i32
// i32 the mode at the last step; -1 at set-up.  The camera reset reads it
// as "the trackside point held".
constexpr T2Field<int32_t> T2CAM_LAST_MODE{44};
constexpr T2Field<int32_t> T2CAM_SMOOTH{48};  // i32 smooth-always request
constexpr T2Field<float> T2CAM_CHASE_DISTANCE{52};  // f32
constexpr T2Array<float> T2CAM_ORBIT_PHASE{56};  // 2 x f32 0..1
constexpr T2Field<int32_t> T2CAM_NO_OFFSET{68};  // i32
constexpr T2Field<int32_t> T2CAM_EYE_X{72};   // i32 (with +76 height, +80 z)
constexpr T2Field<int32_t> T2CAM_EYE_HEIGHT{76};
constexpr T2Field<int32_t> T2CAM_EYE_Z{80};
constexpr T2Field<float> T2CAM_PITCH{84};     // f32
constexpr T2Field<float> T2CAM_YAW{88};       // f32 (also: the heading)
constexpr T2Field<float> T2CAM_ROLL{92};      // f32
constexpr T2Sub T2CAM_POINTS{96};             // 80 x T2CameraPoint
constexpr T2Field<int32_t> T2CAM_POINT_COUNT{2656};  // i32
constexpr T2Array<int32_t> T2CAM_ANGLES_2048{2660};  // 3 x i32 pitch, yaw, roll in 2048 units
constexpr T2Array<int32_t> T2CAM_EYE_COPY{2672};  // 3 x i32
constexpr T2Field<uint32_t> T2CAM_TARGET_WORD{2780};  // GuestAddr of the target T2Car
constexpr T2Field<uint32_t> T2CAM_FLAGS{2784};  // u32, T2CAM_FLAG_*
constexpr T2Field<int32_t> T2CAM_MODE{2788};  // i32 0..6
constexpr T2Field<int32_t> T2CAM_ADVANCE{2792};  // i32 (also: the cut request)
constexpr uint32_t T2CAM_FLAG_HOLD = 0x02;    // a held trackside point survives the camera reset
constexpr uint32_t T2CAM_FLAG_SMOOTH = 0x04;
constexpr int32_t T2CAM_MODE_TRACKSIDE = 1, T2CAM_MODE_CAR = 2, T2CAM_MODE_CHASE = 3, T2CAM_MODE_DRIVER = 4,
                  T2CAM_MODE_MIRROR = 5, T2CAM_MODE_COCKPIT = 6;
constexpr int T2_CAMERAS = 3;

// --- T2CameraPoint: 32 bytes ---
constexpr uint32_t T2_CAMERA_POINT_SIZE = 32;
constexpr int T2_CAMERA_POINTS = 80;
constexpr T2Field<int32_t> T2CAMPT_X{0};  // i32 (with +4 height, +8 z)
constexpr T2Field<int32_t> T2CAMPT_HEIGHT{4};
constexpr T2Field<int32_t> T2CAMPT_Z{8};
constexpr T2Field<float> T2CAMPT_PITCH{12};  // f32 (with +16 yaw, +20 roll)
constexpr T2Field<float> T2CAMPT_YAW{16};
constexpr T2Field<float> T2CAMPT_ROLL{20};
constexpr T2Field<int32_t> T2CAMPT_KIND{24};  // i32 0..4
constexpr T2Field<float> T2CAMPT_ZOOM{28};  // f32
