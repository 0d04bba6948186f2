// Writers of the sequel's runtime data: its DTR tables (car parameters,
// dashboards, skills, CD tracks, damages; a track's TRACK_DATA, OSTACLES and
// ANIMATIONS), its LOCAL text files and "V652" pictures.
#pragma once

#include <string>
#include <vector>

#include "mkgame.h"

// The text of GAME/CARS.DTR: CAR_PARAMS, 20 rows (team x 5 + car) of 22
// words.
std::string mk_t2_cars_dtr_text();
// GAME/CRUSC.DTR: CRUSCOTTI, 8 rows of 22 words.
std::string mk_t2_crusc_dtr_text();
// GAME/MISC.DTR: SKILLS (3 levels of 7 floats), CD_TRACKS (7), DAMAGES (3).
std::string mk_t2_misc_dtr_text();
// MAP<n>/MAP<n>DAT.DTR: one TRACK_DATA row (68 words: 14, then six
// surfaces of 9), two OSTACLES rows and one ANIMATIONS row.
std::string mk_t2_track_dtr_text(int track);
// A "V652" picture: the 24-byte header (width, height at +8, +12; pixel
// size at +16), the 768-byte palette and w x h pixels.
Bytes mk_v652_bytes(int w, int h, const Bytes &pixels, const Bytes &palette);
// LOCAL/STRINGS.TXT's lines: the groups the menu looks up by their first
// lines (track names, laps, levels, teams, set-ups, customising, tyres),
// with comment lines.
std::vector<std::string> mk_t2_string_lines();
// LOCAL/ATTRACT.TXT's lines: two under the title sprites, then pages.
std::vector<std::string> mk_t2_attract_lines();

// Adds the above to a sequel folder (game 2): GAME/CARS.DTR, CRUSC.DTR,
// MISC.DTR, MAP1..MAP7 DAT.DTR, LOCAL/STRINGS.TXT and ATTRACT.TXT.
void mk_add_sequel_tables(MkGame &g);
