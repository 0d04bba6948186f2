// Part of the map of the sequel's memory (guest_map.h has the conventions):
// The sequel's 3D menu: its tables, scenes, keyframes, fonts, pages and link.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_field.h"
#include "sequel/runtime/guest_map_race.h"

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
constexpr T2Array<uint8_t> T2CODE_TEXT{0};  // char[12]
constexpr T2Field<uint32_t> T2CODE_TARGET{12};
constexpr T2Field<int32_t> T2CODE_VALUE{16};
constexpr T2Field<int32_t> T2CODE_TOGGLE{20};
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
constexpr T2Array<uint8_t> T2SNAME_FIRST{0};  // char[20]
constexpr T2Array<uint8_t> T2SNAME_SECOND{20};  // char[20]
constexpr T2Field<int32_t> T2SNAME_NUMBER{40};  // i32; -1 in the row after the last
constexpr T2Field<int32_t> T2SNAME_SOURCE{44};  // i32 T2SCENE_FROM_*
constexpr uint32_t T2_SCENE_NAME_TEXT = 20;
constexpr int32_t T2SCENE_FROM_CAR = 1, T2SCENE_FROM_TEAM = 2, T2SCENE_FROM_SCENE = 4;

// --- Keyframe animation records (the scene files' layout) ---
// T2AnimNode: 100 bytes.
constexpr uint32_t T2_ANIM_NODE_SIZE = 100;
constexpr T2Field<uint32_t> T2ANODE_NEXT{4};  // GuestAddr of the chain's next node, 0 = none
constexpr T2Array<uint8_t> T2ANODE_NAME{8};  // char[32]
constexpr uint32_t T2ANODE_NAME_SIZE = 32;
constexpr T2Array<uint8_t> T2ANODE_NUMBER{14};  // the camera's (or car's) number in decimal, in the name
constexpr T2Field<float> T2ANODE_START{40};  // f32 span in scene time
constexpr T2Field<float> T2ANODE_END{44};  // f32
constexpr T2Array<float> T2ANODE_VALUE{48};  // 3 x f32 by channel
constexpr T2Array<float> T2ANODE_DIRECTION{60};  // 3 x f32 by channel
constexpr T2Array<float> T2ANODE_ANGLES{72};  // 3 x f32 radians
constexpr T2Array<uint32_t> T2ANODE_CHANNELS{84};  // 3 x GuestAddr
constexpr T2Field<int32_t> T2ANODE_FLAGS{96};  // i32: kind in bits 0..2, T2ANODE_STANDING
constexpr int32_t T2ANODE_KIND_MASK = 7, T2ANODE_STANDING = 8;
constexpr int32_t T2ANODE_EYE = 1, T2ANODE_LOOK = 2, T2ANODE_OBJECT = 4;
// T2AnimChannel: 48 bytes.
constexpr uint32_t T2_ANIM_CHANNEL_SIZE = 48;
constexpr T2Field<float> T2ACHAN_VALUE{8};  // f32
constexpr T2Field<float> T2ACHAN_SLOPE{12};  // f32
constexpr T2Field<uint32_t> T2ACHAN_FIRST{20};  // GuestAddr of the first key
constexpr T2Field<uint32_t> T2ACHAN_LAST{24};  // GuestAddr of the last key
constexpr T2Field<int32_t> T2ACHAN_COUNT{28};  // i32 keys
// Words the menu does not use; a record cut short by its file keeps the
// loader's presets in them (0, and 1, 1, 2 in the last three).
constexpr T2Field<int32_t> T2ACHAN_UNUSED_0{0}, T2ACHAN_UNUSED_4{4}, T2ACHAN_UNUSED_16{16};
constexpr T2Field<int32_t> T2ACHAN_UNUSED_32{32}, T2ACHAN_UNUSED_36{36}, T2ACHAN_UNUSED_40{40}, T2ACHAN_UNUSED_44{44};
// T2AnimKey: 44 bytes.
constexpr uint32_t T2_ANIM_KEY_SIZE = 44;
constexpr T2Field<uint32_t> T2AKEY_PREV{0}, T2AKEY_NEXT{4};  // GuestAddr
constexpr T2Field<float> T2AKEY_TIME{8};   // f32 local time
constexpr T2Field<float> T2AKEY_VALUE{12};  // f32
constexpr T2Field<float> T2AKEY_OUT{16};   // f32 outgoing tangent
constexpr T2Field<float> T2AKEY_IN{20};    // f32 incoming tangent
constexpr T2Field<int32_t> T2AKEY_KIND{28};  // i32 the segment's interpolation, T2AKEY_CUBIC
constexpr int32_t T2AKEY_CUBIC = 2;

// --- The menu font and sprite sheet, as the routines read them ---
constexpr GuestAddr T2_MSPR_DATA_WORD = 0x12420C;     // GuestAddr of the sprite data
constexpr GuestAddr T2_MSPR_HEADERS_WORD = 0x124210;  // GuestAddr of the 20-byte headers
constexpr GuestAddr T2_MSPR_SIZE_ADDR = 0x124224;     // i32 data size
constexpr GuestAddr T2_MSPR_COUNT_ADDR = 0x124228;    // i32 sprites
constexpr uint32_t T2_MSPR_HEADER_SIZE = 20;
constexpr T2Field<int32_t> T2MSPR_WIDTH{8};           // i32 of a sprite header
constexpr GuestAddr T2_MFNT_BITMAP_WORD = 0x124244;   // GuestAddr of the bitmap
constexpr GuestAddr T2_MFNT_COUNT_ADDR = 0x124248;    // u8 fonts
constexpr GuestAddr T2_MFNT_TABLES_WORD = 0x12424C;   // GuestAddr of the character tables
constexpr GuestAddr T2_MFNT_HEADERS_WORD = 0x124250;  // GuestAddr of the 32-byte headers
constexpr GuestAddr T2_MFNT_SIZE_ADDR = 0x124254;     // i32 bitmap size
constexpr uint32_t T2_MFNT_HEADER_SIZE = 32;
constexpr T2Field<int32_t> T2MFNT_CHARS{8};           // i32 characters of a font header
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
constexpr T2Array<int32_t> T2PATH_P{0};  // 3 x i32
constexpr T2Array<int32_t> T2PATH_Q{12};  // 3 x i32
constexpr T2Array<int32_t> T2PATH_SWING{24};  // 3 x i32
constexpr T2Array<int32_t> T2PATH_ANGLES1{36};  // 3 x i32 at progress 1
constexpr T2Array<int32_t> T2PATH_ANGLES0{48};  // 3 x i32 at progress 0
constexpr T2Field<float> T2PATH_PROGRESS{60};  // f32
constexpr T2Field<float> T2PATH_STATE{64};  // f32 0 running, -1 finished
constexpr T2Field<int32_t> T2PATH_SLOT{68};  // i32 the plate entry
constexpr T2Field<int32_t> T2PATH_LEG{72};  // i32 0, 1
// T2DrumLetter: 40 bytes, letter k at +40 k (26 a drum, two drums used).
constexpr GuestAddr T2_DRUM_LETTERS_ADDR = 0x1314A4;
constexpr uint32_t T2_DRUM_LETTER_SIZE = 40;
constexpr T2Field<int32_t> T2DRUM_ENTRY{0};  // i32 the letter's object entry - 37
constexpr T2Field<int32_t> T2DRUM_CODE{4};  // i32 'A'..'Z'
constexpr T2Field<int32_t> T2DRUM_SHAPE{8};  // i32 0..25, -1 = not shown
constexpr T2Field<int32_t> T2DRUM_TILT_DIR{12};  // i32 0 stand up, 1 lie back
constexpr T2Field<float> T2DRUM_TILT{16};  // f32 radians
constexpr T2Field<float> T2DRUM_ROLL{24};  // f32 radians
constexpr T2Field<float> T2DRUM_FLY_IN{28};  // f32 1 .. 0
constexpr T2Field<float> T2DRUM_ONE{32};  // f32 1.0, not read
constexpr T2Field<float> T2DRUM_DELAY{36};  // f32 seconds
// T2MenuView: 24 bytes.
constexpr GuestAddr T2_MENU_VIEW_ADDR = 0x131EA4;
constexpr uint32_t T2_MENU_VIEW_SIZE = 24;
constexpr T2Field<int32_t> T2VIEW_PITCH{0}, T2VIEW_YAW{4}, T2VIEW_ROLL{8};  // i32, 2048 units a turn
constexpr T2Field<int32_t> T2VIEW_X{12}, T2VIEW_Y{16}, T2VIEW_Z{20};   // i32, y the height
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
constexpr T2Field<int32_t> T2ROOM_COUNT{0}, T2ROOM_FIRST{4}, T2ROOM_SECOND{184};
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
constexpr T2Field<int32_t> T2SYNC_TAG{4}, T2SYNC_ZERO{8}, T2SYNC_CAR{12}, T2SYNC_TEAM{16}, T2SYNC_TRACKS_LAPS{20};
constexpr T2Array<uint8_t> T2SYNC_NAME{24};  // char[4]
constexpr T2Field<int32_t> T2SYNC_AUTO{28}, T2SYNC_LINK_VALUE{32}, T2SYNC_ONE{36};
constexpr T2Array<int32_t> T2SYNC_SETUP{40};  // 6 x i32
constexpr T2Field<int32_t> T2SYNC_KEY_BITS{64}, T2SYNC_KEY_FLAG{68}, T2SYNC_VALUE{72}, T2SYNC_LEVEL_OPTION{76},
    T2SYNC_PLAYERS{80}, T2SYNC_COUNTER{84};
constexpr T2Sub T2SYNC_SHARED{88};            // 4 x the 16-byte block at +200
constexpr T2Array<int32_t> T2SYNC_BINDINGS{152};  // 6 x {binding +8, binding +20}
constexpr T2Sub T2SYNC_OWN{200};              // 16 bytes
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
