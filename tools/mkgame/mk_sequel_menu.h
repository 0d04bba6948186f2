// Writers of the sequel's 3D menu files: its V652 page pictures (GRAF1's
// .BKK), the menu fonts and sprites (GRAF1/MENUL, MENUH .FNT and .SPR), the
// menu texts' lines (LOCAL/STRINGS.TXT, written with the sequel's tables),
// the menu's sound bank
// (SOUND/MENU.DTR and its samples), the rooms of the four teams
// (MENU<t>1: MAP<t>.MLB, .UNR, .MMP, .BCK, .COL and ASHADOW.3DX), the
// rooms' camera paths (GEN/P_<t>.MCM), the teams' five cars
// (CARS<t>01/AUTO1..5 .3DX and .MLB) with their environment map
// (ENVM<t>1/ENV.MLB), the logos and letters (LOGO1), the track maps (MAPS1)
// and plates (PLATES1) with their palettes.
//
// The pictures and rooms use the first game's menu palette with another
// colour bank 3 and the race's car colours (mk_t2_menu_palette): page
// picture k's rows are the 32-entry gradient from 64 + 32 (k mod 4) inside a
// frame of colour 9; the fonts and sprites are mk_t2_faces.h's.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "mk_world.h"
#include "mkgame.h"

constexpr int MK_T2_STRING_LINES = 161;  // LOCAL/STRINGS.TXT's lines (the '*' lines apart): 0..160
constexpr int MK_T2_MENU_SPRITES = 112;  // the car pages draw up to sprite 110
constexpr int MK_T2_MENU_FONTS = 6;    // the car pages write their top speed in font 5
constexpr int MK_T2_MENU_SOUNDS = 16;     // samples 0..15 of SOUND/MENU.DTR
constexpr int MK_T2_ROOM_PATH_POINTS = 9; // points of each of the three room camera paths
constexpr int MK_T2_DRUM_LETTERS = 26;    // LOGO1/LOGO.MLB's letters: frames 'A'..'Z'

// The page pictures by base name (without the resolution letter): "BKG_1"
// .. "BKG_7", "LEAG_0" .. "LEAG_4", "TKG_1" .. "TKG_7", "LOGO", "HISCORE",
// "ARCADE_", "LOAD_1" .. "LOAD_7".
const std::vector<std::string> &mk_t2_page_pictures();
// Page picture k (of the list above) at pixel size `scale` (1 L, 2 H) as a
// V652 file; its gradient's first colour (64, 96, 128 or 160) and the
// colour of its row y of h inside the frame.
int mk_t2_page_picture_base(int k);
int mk_t2_page_picture_colour(int k, int y, int h);
Bytes mk_t2_page_picture(int k, int scale);

// Line n of LOCAL/STRINGS.TXT (counted over the lines that do not begin
// with '*'), which mk_add_sequel_tables writes (mk_t2_string_lines).
std::string mk_t2_string_line(int n);

// One point of a room camera path, and a path file: three records of a
// count, `count` points of the first list and `count` of the second.
struct MkRoomPoint {
    int32_t x, y, z;
};
struct MkRoomPath {
    std::vector<MkRoomPoint> first, second;
    int32_t count_word = -1;  // written in place of first.size() (-1 = the real count)
};
Bytes mk_room_paths_bytes(const std::vector<MkRoomPath> &paths);
// The three paths of team t's room (t 1..4).
std::vector<MkRoomPath> mk_t2_room_paths(int team);
// The room: a floor 2 x MK_T2_ROOM_HALF square, the back wall at its -z
// edge, the five stands in a row along x at MK_T2_ROOM_STAND_Z (the cars,
// 1,600 long along z and 660 wide, stand MK_T2_ROOM_STAND_GAP apart),
// the set-up view's car on a turntable MK_T2_ROOM_SETUP_Y high at
// MK_T2_ROOM_SETUP_Z in front of them.
constexpr int MK_T2_ROOM_HALF = 6500;
constexpr int MK_T2_ROOM_STAND_GAP = 1600, MK_T2_ROOM_STAND_Z = -1500;
constexpr int MK_T2_ROOM_SETUP_Z = 2000, MK_T2_ROOM_SETUP_Y = 60;
int32_t mk_t2_stand_x(int k);
// The room pieces' colours (their top faces; the sides are the next
// entry): the floor and the wall in the menu palette's greys and blues.
constexpr int MK_T2_ROOM_FLOOR_COLOUR = 234, MK_T2_ROOM_WALL_COLOUR = 70, MK_T2_ROOM_TURNTABLE_COLOUR = 150;

// Team t's room objects (a floor, a back wall and a turntable) as .UNR and .MMP, its
// backdrop and the cars' shadow (ASHADOW.3DX).
Bytes mk_t2_room_unr();
Bytes mk_t2_room_mmp();
Bytes mk_t2_room_shadow();
// The menu's palette: the first game's with the lit lines' colour bank 3
// (48..63) a ramp of greys to white and the race's car colours (192..229).
MkPalette6 mk_t2_menu_palette();
// The rooms' palette: the menu's.
MkPalette6 mk_t2_room_palette();
Bytes mk_t2_room_backdrop();
// A logo (team k 1..4) and a track plate (track 1..7) model (the league
// scenes' podium and post); the league start's plate of a track and the
// track choice's map of it.
Bytes mk_t2_logo_mesh(int team);
// LOGO1/ALETTER.3DX: the drum's letter (one model; its frame picks the glyph).
Bytes mk_t2_letter_bytes();
Bytes mk_t2_plate_mesh(int track);
Bytes mk_t2_league_plate_mesh(int track);
Bytes mk_t2_map_mesh(int track);
// The environment map's library: one reflective material.
Bytes mk_t2_env_mlb();

// The home folder's "gravlin.t2choice": each of the record's words stored
// as (W(i) + B + i A) XOR i, little-endian (the words given, zeros after
// them, 8,311 in all unless more are given).
constexpr uint32_t MK_T2_CHOICE_START = 0x5A17C3E1u;
constexpr uint32_t MK_T2_CHOICE_ADDEND = 0x9E3779B9u;
constexpr int MK_T2_CHOICE_WORDS = 8311;
Bytes mk_t2_choice_bytes(const std::vector<uint32_t> &words);

// The home folder's "gravlin.t2champ" of the plain menu's league: the line
// "league %d tracks %d fifth %d %d %d %d" with the highest league open, the
// tracks-open level and the four teams' fifth-car flags.
Bytes mk_t2_champ_bytes(int highest_league, int tracks_level, const int fifth[4]);
// The home folder's "gravlin.t2setup": 64 lines "%d %d %d %d %d %d", team
// by team, car by car, custom set-up 1 to 4 (line 16 team + 4 car + set-up
// - 1); the rows given first, the default {2, 2, 0, 2, 2, 2} after them.
struct MkT2SetupRow {
    int32_t word[6] = {2, 2, 0, 2, 2, 2};
};
constexpr int MK_T2_SETUP_ROWS = 64;
Bytes mk_t2_setup_bytes(const std::vector<MkT2SetupRow> &rows);

// Adds all of the above to a sequel folder (game 2), with the containers.
void mk_add_sequel_menu(MkGame &g);
