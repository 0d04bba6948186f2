// mkgame's first-game menu: its texts (LOCAL/MENU.TXT, CARDAT.TXT,
// TRACKDAT.TXT, CHAMP.TXT), fonts and sprites (GRAF/MENUL.FNT, .SPR), the
// backgrounds (GRAF/MENU1L..4L.PCX) and loading pictures (GRAF/LOAD1L..6L),
// the song table (GEN/MENU.DTR's CD_TRACKS), the materials (MENU/MENU.MLB)
// and the 3D letter, car and track models (MENU/ALETTER, AAUTO00..06,
// AMAP1..6 .3DX); the H files too where the high-resolution containers are.
//
// Palette of every menu picture: 0 black; the font's colour banks 0 (1..15
// greys to white), 1 (16..31 yellows), 2 (32..47 oranges) and 15 (240..255
// cyans), each with a near-black shade 6 (the glyphs' shadow); 64..95 blues
// (MENU1L), 96..127 greens (MENU2L), 128..159 reds, 160..191 purples
// (MENU3L), 192..223 browns (MENU4L), 224..239 greys (LOAD%dL); the
// championship pictures on these ramps; the car colours of the race's cars
// (150 + 8 x model, 116 glass, 17 tyres) as they fall.
//
// MENU.MLB: slots 0, 3, 4 and 5 the letters (cut-out, 256 x 7, one frame
// per character 32..107, texel 0 clear, the glyph's dots of the demo font's
// 5 x 7 face in colour 15, MK_MENU_LETTER_BACK_COLOUR, a grey and a dark
// orange), slot 1 a plain solid, slot 2 flat (faces give their colour).
// ALETTER.3DX is a letter of MK_MENU_LETTER_WIDTH x HEIGHT about its centre
// in the mesh's x-y plane, MK_MENU_LETTER_DEPTH deep: its +z face (the
// chosen items', pitch 0) in slot 0, its -z face (the other items', turned
// by pi) in slot 3, and between them layers of slots 4 and 5; the renderer
// picks the frame from the letter's animation word.
#pragma once

#include <string>
#include <vector>

#include "mk_hud.h"
#include "mk_world.h"
#include "mkgame.h"

constexpr int MK_MENU_LETTER_FRAMES = 76;
constexpr int MK_MENU_LETTER_ROWS = 7;
constexpr int MK_MENU_LETTER_COLOUR = 15;       // white: the chosen item
constexpr int MK_MENU_LETTER_BACK_COLOUR = 45;  // orange: the other items
// The copies of the glyph between the faces: a grey behind the chosen side,
// a dark orange behind the other.
constexpr int MK_MENU_LETTER_SIDE_COLOUR = 4, MK_MENU_LETTER_BACK_SIDE_COLOUR = 35;
// Square letters, a third lower than the seven-item pages' lines stand
// apart (640 units), so that the lines bobbing toward and away from the
// camera keep rows of the picture between them.
constexpr int MK_MENU_LETTER_WIDTH = 400, MK_MENU_LETTER_HEIGHT = 400, MK_MENU_LETTER_DEPTH = 80;
constexpr int MK_LOAD_BACKGROUND_BASE = 192;  // LOAD1L..6L: 192 + 2t
constexpr int MK_MENU_BACKGROUND_BASE[4] = {64, 96, 160, 192};  // MENU1L..4L's first index

MkPalette6 mk_menu_palette();
// The first index of CHAMP%dL's ramp (picture 0..7).
int mk_champ_background_base(int picture);
// The 60 texts of MENU.TXT (line n of the menu is entry n) and the file
// with its comment lines.
std::vector<std::string> mk_menu_texts();
Bytes mk_menu_txt_bytes();
// Seven cars of six lines (name, gearbox as CARS_DATA gives it, top speed
// in km/h, grip and power ratings 0..3, a line on the car), one per
// CARS_DATA row.
Bytes mk_cardat_bytes();
// The twelve track names: tracks 1..6, then the same reversed.
std::vector<std::string> mk_track_names();
// Twelve tracks of four lines (name and three lines of facts).
Bytes mk_trackdat_bytes();
// 20 texts cut by '#' lines.
Bytes mk_champ_txt_bytes();
// A background picture: rows of a 32-entry gradient from `base`, with a
// light frame; `scale` 1 or 2.
Bytes mk_menu_background(int base, int scale);
// The glyph texture of character c (32..107) in a colour: 7 rows of 256
// texels.
Bytes mk_menu_glyph(int c, int colour = MK_MENU_LETTER_COLOUR);
Bytes mk_menu_mlb_bytes();
// The same library with letters of `frames` frames from character `first`
// (the menu's own: 76 from the blank).
Bytes mk_letters_mlb_bytes(int first, int frames);
Bytes mk_aletter_bytes();
Mk3dx mk_aletter_model();
// The track row's map of a track (1..6): a plate in low walls, and on it
// the lap at 7 / 25 of the track's size, in the road's colour (its raised
// column's top two lighter), the bridge deck and the white start line.
constexpr int MK_MENU_MAP_SCALE_NUM = 7, MK_MENU_MAP_SCALE_DEN = 25;
constexpr int MK_MENU_MAP_ROAD_COLOUR = 10, MK_MENU_MAP_DECK_COLOUR = 47;
Bytes mk_amap_bytes(int track);
// The menu's four font sets (3, the titles', twice the size of 0..2).
std::vector<MkFontSet> mk_menu_font(int scale);
// The menu's sprite sheet: the demo's blocks, arrows 0 and 1, the car row's
// grip and power gauges 4..7 and 9..12 (ratings 0..3: the lit bars in
// MK_MENU_RATING_LIT, the others in MK_MENU_RATING_DIM), titles 14 and 15.
constexpr int MK_MENU_RATING_BARS = 4, MK_MENU_RATING_LIT = 31, MK_MENU_RATING_DIM = 17;
std::vector<MkSprite> mk_menu_sprites(int scale);

void mk_add_menu(MkGame &g);
