// Part of the map of the sequel's memory (guest_map.h has the conventions):
// The race state, rate rows, controls, the menu's saved choices and records,
// the race record and its neighbours (HUD texts, replays, steps and clocks).
#pragma once

#include <cstdint>

#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_field.h"
#include "sequel/runtime/guest_map_objects.h"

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

// ===========================================================================
// Controls
// ===========================================================================

constexpr GuestAddr T2_CONTROLS_ADDR = 0x127708;  // T2Controls of player slot p at +192 p
constexpr uint32_t T2_CONTROLS_SIZE = 192;
constexpr int T2_CONTROL_SLOTS = 2;
constexpr int T2_CONTROL_COUNT = 6;               // accelerate, brake, left, right, gear up, gear down
constexpr uint32_t T2_BINDING_SIZE = 28;
constexpr T2Sub T2CTRL_BINDINGS{0};               // 6 x T2Binding
constexpr T2Array<int32_t> T2CTRL_VALUES{168};    // 6 x i32 -1023..1023
constexpr uint32_t T2_CONTROL_BINDINGS_SIZE = 168;
constexpr int32_t T2_CONTROL_FULL = 1023;
constexpr T2Field<int32_t> T2BIND_ENABLED{0};  // i32 1 = in use
constexpr T2Field<int32_t> T2BIND_SOURCE{4};  // i32 1 = pad axis, else pad buttons (also: the input type)
constexpr T2Field<int32_t> T2BIND_KIND{8};  // i32 0 pad, 2 snapping pad axis, else a key
constexpr T2Field<int32_t> T2BIND_AXIS{12};  // i32
constexpr T2Field<int32_t> T2BIND_DEVICE{16};  // i32
constexpr T2Field<int32_t> T2BIND_DIRECTION{20};  // i32 (the controls reader leaves it)
constexpr T2Field<int32_t> T2BIND_CODE{24};  // i32 scan code, or the pad button mask
// The pad axes: 280 bytes per device, 28 per axis.
constexpr GuestAddr T2_PAD_AXES_ADDR = 0x127A0C;
constexpr uint32_t T2_PAD_DEVICE_SIZE = 280;
constexpr uint32_t T2_PAD_AXIS_SIZE = 28;
constexpr T2Field<int32_t> T2AXIS_SIGN{0};  // i32
constexpr T2Field<float> T2AXIS_NEG_VALUE{16};  // f32 used when the sign is negative
constexpr T2Field<float> T2AXIS_VALUE{20};  // f32 otherwise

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
constexpr T2Field<int32_t> T2CHOICE_TEAM{0};
constexpr T2Field<int32_t> T2CHOICE_TEAM2{4};
constexpr T2Array<uint8_t> T2CHOICE_NAME{8};    // char[4]
constexpr T2Array<uint8_t> T2CHOICE_NAME2{12};  // char[4]
constexpr T2Field<int32_t> T2CHOICE_GEARBOX{16};       // 0 = automatic (arcade)
constexpr T2Field<int32_t> T2CHOICE_GEARBOX2{20};
constexpr T2Field<int32_t> T2CHOICE_CAR1{24};          // split screen
constexpr T2Field<int32_t> T2CHOICE_CAR2{28};
constexpr T2Field<int32_t> T2CHOICE_POSITION{32};      // 0..6 in the track order
constexpr T2Field<int32_t> T2CHOICE_LEAGUE{36};  // 0..3
constexpr T2Field<int32_t> T2CHOICE_TRACKS_OPEN{40};  // 0..4
constexpr T2Field<int32_t> T2CHOICE_LEAGUE_OPEN{44};   // 0..3
constexpr T2Field<int32_t> T2CHOICE_RACES_RUN{48};
constexpr T2Field<int32_t> T2CHOICE_LEAGUE_CARS{52};   // 1..4
constexpr T2Field<int32_t> T2CHOICE_SPECIALS{56};
constexpr T2Field<int32_t> T2CHOICE_GEARBOX_TRACK{60}; // 0 = automatic (track choice, league)
constexpr T2Field<int32_t> T2CHOICE_DETAIL{64};
constexpr T2Field<int32_t> T2CHOICE_LAPS{68};          // 0..3
constexpr T2Field<int32_t> T2CHOICE_LEVEL{72};         // 0..2, the race level is 2 - choice
constexpr T2Field<int32_t> T2CHOICE_LINK_OPTION{76};
constexpr T2Field<int32_t> T2CHOICE_GHOST_OFF{80};
constexpr T2Field<int32_t> T2CHOICE_DAMAGE{84};
constexpr T2Field<int32_t> T2CHOICE_MUSIC_OFF{88};
constexpr T2Field<int32_t> T2CHOICE_REC_KIND{92};      // 0 race times, 1 best laps
constexpr T2Field<int32_t> T2CHOICE_REC_GAME{96};      // 0..2
constexpr T2Field<int32_t> T2CHOICE_REC_LAPS{100};     // 0..3
constexpr T2Field<int32_t> T2CHOICE_REC_POSITION{104}; // 0..6
constexpr T2Field<int32_t> T2CHOICE_ATTRACT{108};      // 0..5
constexpr T2Field<int32_t> T2CHOICE_CD_VOLUME{112};
constexpr T2Field<int32_t> T2CHOICE_THIRD_VOLUME{116};
constexpr T2Field<int32_t> T2CHOICE_FX_VOLUME{120};
constexpr T2Field<int32_t> T2CHOICE_VIEW{124};
constexpr T2Sub T2CHOICE_STANDINGS{128};       // 4 x {team, initials, points}
constexpr uint32_t T2_STANDING_SIZE = 12;
constexpr T2Field<int32_t> T2STAND_TEAM{0};
constexpr T2Array<uint8_t> T2STAND_INITIALS{4};  // char[4]
constexpr T2Field<int32_t> T2STAND_POINTS{8};
constexpr T2Sub T2CHOICE_TEAMS{176};            // 4 x the 392-byte team record
constexpr T2Sub T2CHOICE_RECORDS{1744};        // the T2RecordsBlock
constexpr uint32_t T2_CHOICE_WORDS = 8311;
// A team record: +0 its car, +4 the fourth league won, +8 [4 cars][4 slots] of six set-up words.
constexpr uint32_t T2_TEAM_RECORD_SIZE = 392;
constexpr T2Field<int32_t> T2TEAM_CAR{0};
constexpr T2Field<int32_t> T2TEAM_LEAGUE_WON{4};
constexpr T2Field<int32_t> T2TEAM_SETUPS{8};
constexpr int T2_SETUP_CARS = 4, T2_SETUP_SLOTS = 4;

// --- T2RecordsTable: 300 bytes, 15 rows column by column ---
constexpr uint32_t T2_RECORDS_TABLE_SIZE = 300;
constexpr int T2_RECORD_ROWS = 15;
constexpr T2Array<float> T2REC_TIME{0};   // 15 x f32, fastest first
constexpr T2Array<uint8_t> T2REC_INITIALS{60};  // 15 x char[4]
constexpr T2Array<int32_t> T2REC_REPLAY{120};  // 15 x i32 replay id, 0 = none
constexpr T2Array<int32_t> T2REC_TEAM{180};  // 15 x i32
constexpr T2Array<int32_t> T2REC_CAR{240};  // 15 x i32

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
constexpr T2Field<int32_t> T2RACE_CARS{0};   // i32 1..4
constexpr T2Field<int32_t> T2RACE_TRACK{4};  // i32 0..6 (track n + 1 in the file names)
constexpr T2Field<int32_t> T2RACE_CONDITION{8};  // i32 0 day, 1 night, 2 fog
constexpr T2Field<int32_t> T2RACE_DETAIL{12};  // i32; 2 = puffs and animations
constexpr T2Sub T2RACE_ENTRIES{16};          // 4 x T2CarEntry
constexpr T2Field<int32_t> T2RACE_LINK_CAR{192};  // i32
constexpr T2Field<int32_t> T2RACE_LINK_PLAYERS{196};  // i32
constexpr T2Field<uint32_t> T2RACE_MODE{200};  // u32, T2MODE_*
constexpr T2Field<float> T2RACE_BEST_RACE{204};  // f32 race time to beat
constexpr T2Field<float> T2RACE_BEST_LAP{208};  // f32 lap time to beat
constexpr T2Array<float> T2RACE_SPLITS{212};  // 5 x f32 (also: the free run's lap times)
constexpr T2Field<uint32_t> T2RACE_TRACK_FLAGS{232};  // u32, T2_TRACK_REVERSED
constexpr T2Array<uint8_t> T2RACE_REPLAY_NAME{236};  // char[12], not always terminated
constexpr T2Sub T2RACE_SPARE{248};           // 8 bytes
constexpr T2Field<int32_t> T2RACE_LAPS{256};  // i32
constexpr T2Field<int32_t> T2RACE_LEVEL{260};  // i32 opponents' level 0..2 (also: the difficulty)
constexpr T2Field<int32_t> T2RACE_GHOST{264};  // i32 ghost wanted in time attack
constexpr T2Field<int32_t> T2RACE_DAMAGE{268};  // i32 damage on
constexpr T2Field<int32_t> T2RACE_FX_VOLUME{272};  // i32 0..0x7FFF
constexpr T2Field<int32_t> T2RACE_CD_VOLUME{276};  // i32 0..0x7FFF
constexpr T2Field<int32_t> T2RACE_THIRD_VOLUME{280};  // i32
constexpr T2Field<int32_t> T2RACE_MUSIC{284};  // i32 1 = the track's CD track plays
constexpr T2Field<int32_t> T2RACE_VIEW{288};  // i32 the main camera mode to start with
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
constexpr T2Field<int32_t> T2ENTRY_TEAM{0};  // i32 0..3
constexpr T2Field<int32_t> T2ENTRY_CAR{4};   // i32 0..4
constexpr T2Array<uint8_t> T2ENTRY_INITIALS{8};  // char[4]
constexpr T2Field<int32_t> T2ENTRY_AUTO{12};  // i32 1 automatic gearbox
constexpr T2Field<int32_t> T2ENTRY_GRID{16};  // i32 grid slot (also: the player number)
constexpr T2Array<int32_t> T2ENTRY_SETUP{20};  // 6 x i32 T2SetupChoice words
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
constexpr T2Field<int32_t> T2RESULTS_COUNT{0};  // i32 car count
constexpr T2Array<int32_t> T2RESULTS_TEAM{4};  // 4 x i32 by place 1..4
constexpr T2Array<int32_t> T2RESULTS_CAR{20};  // 4 x i32
constexpr T2Array<int32_t> T2RESULTS_INDEX{36};  // 4 x i32 car index
constexpr T2Array<float> T2RESULTS_TIME{52};  // 4 x f32 race time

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
constexpr T2Field<float> T2FRAME_STEP{0};   // f32 step time
constexpr T2Field<float> T2FRAME_FIXED_STEP{4};  // f32 fixed step (also: the clock step)
constexpr T2Array<int32_t> T2FRAME_CONTROLS{8};  // 6 x i32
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
