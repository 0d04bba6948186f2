// The sequel's bitmap faces: the fonts of its menu (GRAF1/MENU?.FNT) and
// race (GAME1/GAME?.FNT) and the sprites of its menu (GRAF1/MENU?.SPR),
// drawn from the demo's 5 x 7 face and a 3 x 5 one.
//
// The widths are the ones the pages' fixed places are made for (320 x 200
// units; the H files are the L ones with every pixel doubled):
// - menu font 1 (the centred lines): letters 16 wide, a blank of 16, so that
//   on the standings page a team's logo at x 104 falls in the two blanks
//   between a place and the initials;
// - menu fonts 2 and 3 (the small lines): letters 8 wide, M and W 10 wide, so
//   that fixed pitch (cells of 2 + 10) ends a records row's initials at
//   x 134, where the page puts its car icon (the icon drawn
//   MK_T2_RECORD_CAR_SHIFT further on, clear of them), and puts the split
//   screen's cursor 12 apart under theirs; a blank row over the glyphs, as
//   the records page clips its table a row below the first row's top;
// - menu font 5 (the car's top speed): 3 x 5 digits, so that three of them
//   from x 213 end before the unit sprite at x 231;
// - race set 3 (the labels and times, with a letter spacing of -1, and a
//   free run's with the font's own): 3 x 5 letters, so that the labels at
//   x 270 end inside the picture, each glyph a clear column wider than its
//   shadow, which the spacing of -1 takes back: the glyphs stand a column
//   apart; set 5 (the CD player's track numbers, 13 apart, spacing 2) 3 x 5
//   without that column; sets 7 and 8 (the end screens' rows in fixed pitch,
//   the lap's split with a spacing of -1): 9 wide, M and W no wider than the
//   others, with the clear column, so that the cells are 11, a row's time
//   begins after its car icon, a results row ends inside its box and the
//   split's glyphs stand apart.
#pragma once

#include <string>
#include <vector>

#include "mk_hud.h"

// How a face is drawn: the pixel widths of its five dot columns (for the
// 5 x 7 face; the 3 x 5 face uses the first three), the same for the wide
// letters M and W, the height of a dot, whether narrow glyphs (I, 1,
// punctuation) keep only their lit columns, the blank's width, a shadow of
// shade 6 one pixel to the lower right (and a column and a row more), clear
// columns after every glyph but the blank (for a face drawn with a letter
// spacing below 0), and blank rows over and under the glyphs.
struct MkFaceStyle {
    int columns[5] = {1, 1, 1, 1, 1};
    int wide_columns[5] = {1, 1, 1, 1, 1};
    int dot_height = 1;
    bool mini = false;  // the 3 x 5 face
    bool trim = true;
    int blank = 4;
    bool shadow = true;
    int tail = 0;      // clear columns after the shadow
    int top_rows = 0;  // blank rows over every glyph: a clip on its top row cuts nothing
    int gap_rows = 0;  // blank rows under every glyph: the set's line height
};
// One set of characters 32..127 at pixel size `scale`.
MkFontSet mk_face_font(const MkFaceStyle &style, int scale);
// The 3 x 5 face: five rows of three '0' or '1' for character c (lower case
// as upper; a character it lacks as a solid block).
const char *const *mk_mini_face_rows(int c);
bool mk_mini_face_has(int c);

// The width of a text in a face, a blank column between its glyphs (as the
// menu's sprites write their labels).
int mk_face_text_width(const std::string &text, const MkFaceStyle &style);

// The records page's car icons stand this many units right of their place.
constexpr int MK_T2_RECORD_CAR_SHIFT = 4;
// The sequel's fonts and its menu's sprites at pixel size `scale`.
std::vector<MkFontSet> mk_t2_menu_fonts(int scale);
std::vector<MkSprite> mk_t2_menu_sprites(int scale);
std::vector<MkFontSet> mk_t2_hud_fonts(int scale);
