// Writers of the sequel's runtime data: its DTR tables (car parameters,
// dashboards, skills, CD tracks, damages: mk_t2_race.h; a track's
// TRACK_DATA, OSTACLES and ANIMATIONS: mk_t2_track.h), its LOCAL text files
// and "V652" pictures.
#pragma once

#include <string>
#include <vector>

#include "mk_t2_race.h"
#include "mk_t2_track.h"
#include "mkgame.h"

// A "V652" picture: the 24-byte header (width, height at +8, +12; pixel
// size at +16), the 768-byte palette and w x h pixels.
Bytes mk_v652_bytes(int w, int h, const Bytes &pixels, const Bytes &palette);
// LOCAL/STRINGS.TXT's lines: the groups the menu looks up by their first
// lines (track names, laps, levels, teams, set-ups, customising, tyres),
// with comment lines.
std::vector<std::string> mk_t2_string_lines();
// LOCAL/ATTRACT.TXT's lines: two under the title sprites, then pages.
std::vector<std::string> mk_t2_attract_lines();

// Adds the sequel's race data to a sequel folder (game 2): GAME/CARS.DTR,
// CRUSC.DTR, MISC.DTR, the seven tracks (mk_add_t2_tracks), the HUD's and
// the race's other files (mk_add_t2_race_files), LOCAL/STRINGS.TXT.
void mk_add_sequel_tables(MkGame &g);
