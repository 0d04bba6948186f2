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
