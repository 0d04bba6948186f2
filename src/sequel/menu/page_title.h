// The title page: the four team logos, the player's team chosen with Left
// and Right, the name entry on the letter drum, the attract race after 30 s
// without a key.  Main thread only, inside the menu's page loop.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

// Page 261943.  Next page: 232845 after the name entry, 248236 after 30 s
// idle, 0 with menu on 0 when the user leaves the game.
void t2m_page_title();
// One letter of a drum for this frame: `letter` is the guest address of a
// T2DrumLetter; target and previous letter indices 0..25, progress 0..1 of
// the turn between them; offset added to the letter's position (not 0:
// the ring stands at height 200).
void t2m_letter_drum(GuestAddr letter, int32_t target, int32_t previous, float progress, int32_t offset);
// The drum letters a .. b - 1 (b 26 or 52; any other b ends at 52): tilt
// direction 0 for the letter whose code is value, 1 for the others.
void t2m_mark_records(int32_t value, int32_t a, int32_t b);

// Shared with the split-screen names page:
// The 26 drum letters from record `first` as the drum opens (each flies in
// from far off).
void t2m_drum_open(int first);
// Four logos (object entries from `entries`) at the title's four places
// (written at `places`) shifted by `offset` on every axis, listed and shown;
// the places turned so that the team's logo heads for the first.
void t2m_logos_set_up(GuestAddr entries, GuestAddr places, int32_t offset, int32_t team);
// One frame of the logos' turn and flight toward their places; in the name
// entry the team's logo rises by 500 and the others by `others_rise`.
void t2m_logos_fly(GuestAddr entries, GuestAddr places, int32_t team, int32_t editing, int32_t others_rise);
// The title's fade toward white while leaving (4 x frame step), and its end:
// the menu palette white, then faded to black a frame at a time.
void t2m_page_fade_out_white();
void t2m_page_white_to_black();

// The texts the title page hands the text drawers of its own (the faces
// must draw them).
const char *const *t2m_title_drawn_texts(int *count);
