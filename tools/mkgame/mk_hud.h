// Writers of the HUD's files: bitmap fonts (.FNT), sprite sheets (.SPR) and
// the short texts of LOCAL/GAME.TXT.
#pragma once

#include <string>
#include <vector>

#include "mkgame.h"

struct MkGlyph {
    int width = 0;
    std::vector<uint8_t> nibbles;  // height x width shades 0..15, row by row; 0 = transparent
};

struct MkFontSet {
    int height = 0;
    int first = 32;  // first character code
    std::vector<MkGlyph> glyphs;
};

struct MkSprite {
    int x_offset = 0, y_offset = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width x height palette indices; 0 = transparent
};

// The font file of either game: the first game stores the set count less one
// in its first byte; the sequel stores the count and 20 more bytes per set header.
Bytes mk_fnt_bytes(const std::vector<MkFontSet> &sets, int game);
Bytes mk_spr_bytes(const std::vector<MkSprite> &sprites);

// The 5 x 7 face of the demo's fonts (and of the menu's 3D letters): seven
// rows of five '0' or '1' (lit) for character c; lower case gives the
// capitals, a character the face lacks a hollow box, the blank none lit.
const char *const *mk_face_rows(int c);
// Whether the face draws c as itself (not as the box of a character it lacks).
bool mk_face_has(int c);
// The texts the generator writes into its pictures with its faces (sprites'
// labels, titles), noted as it writes them: every one made so far.
void mk_note_face_text(const std::string &text);
std::vector<std::string> mk_face_texts_written();

// The demo's fonts and sprites: pixel size `scale` (1 for the L files, 2 for H).
std::vector<MkFontSet> mk_demo_font(int sets, int scale);
// One set of the demo's face, `dot` pixels a dot, under `top` blank rows of dots.
MkFontSet mk_demo_face(int dot, int top);
std::vector<MkSprite> mk_demo_sprites(int count, int scale);

// The first game's race sprites (GAME/GAMEL.SPR): the demo's blocks, but
// for the countdown's lights (0..3, drawn at (120, 54) two seconds each:
// four lamps in a housing, 1, 2, 3 of them lit red, then all four green,
// the start) and the CD panel's markers of the chosen button (7..10, 57,
// 58, 61: a frame round the button's face, which shows through; pressed
// 11..14, 59, 60, 62: the frame round the face drawn lit).
constexpr int MK_RACE_SPRITES = 64;
constexpr int MK_LIGHTS_LAMPS = 4, MK_LIGHT_RED = 2, MK_LIGHT_GREEN = 3, MK_LIGHT_OFF = 13;
std::vector<MkSprite> mk_race_sprites(int scale);

// The CD panel (GAME/CDFRONTL.PKC) in 320 x 200 units: a box with the
// songs' display (the songs at row 78, the volume's channel and bar at row
// 69) and the seven buttons, each face drawn with its symbol and labelled
// under it in MK_CD_LABEL_COLOUR (the two volume buttons share VOLUME).
// The program draws a button's sprites at (x, 97): faces 0..4 and 6 lie
// there, face 5 (the louder) beside face 4, its sprites hanging right.
struct MkCdButton {
    int sprite_x;        // where the program draws its sprites
    int x, y, w, h;      // its face
    const char *label;   // the label under it (null: under the one before, with it)
};
extern const MkCdButton k_mk_cd_buttons[7];
constexpr int MK_CD_PANEL_X = 50, MK_CD_PANEL_Y = 60, MK_CD_PANEL_W = 220, MK_CD_PANEL_H = 67;
constexpr int MK_CD_LABEL_Y = 115, MK_CD_LABEL_COLOUR = 1, MK_CD_MARK_COLOUR = 5;
// The three HUD panels as .PKC pixels (-1 transparent): 0 the race panel,
// 1 the CD panel, 2 the dashboard.
std::vector<int16_t> mk_demo_panel(int which, int scale);
// The 26 lines of GAME.TXT.
extern const char *const k_mk_game_texts[26];

// LOCAL/ATTR.TXT: MK_ATTR_PAGES pages of an empty line (under the title
// sprite) and two lines of text, between '#' lines; each page stays about
// 5 s, so the text outlasts the eight pictures of the intro test (the last
// at 19 s).
constexpr int MK_ATTR_PAGES = 6;
Bytes mk_attr_txt_bytes();

// GAME/GAMEL.FNT and .SPR, the intro's GRAF/ATTRL.FNT and GRAF/LOGOL.SPR, LOCAL/ATTR.TXT,
// the HUD panels IMPLET_L, CDFRONTL and IMPRES_L (the H files too in a
// folder with the high-resolution containers), and LOCAL/GAME.TXT.
void mk_add_hud(MkGame &g);
