// What every menu page's frame shares: its control words (next page,
// leaving, fade, done), the string list's lines, the background picture,
// the present step that leaves the menu when the window closes, and the
// letters typed on the keyboard.  Main thread only.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

// The page's control words.
float t2m_page_leaving();
float t2m_page_fade();
float t2m_page_done();
void t2m_page_set_fade(float f);
void t2m_page_set_done(float f);
// The next page with leaving 1.0 (stored together, as one 8-byte word).
void t2m_page_leave_to(int32_t code);
// The next page code.
void t2m_page_set_next(int32_t code);

// The guest address of line n of the "strings" list, 0 when the list has
// no such line.
GuestAddr t2m_string_line(int n);
// A string-list line centred at y (nothing when the line is not there).
void t2m_line_centred(int n, int y);
void t2m_line_centred_font(int n, int y, int font, int bank);
// A string-list line at (x, y) in frame pixels (t2m_draw_text; nothing when
// the line is not there).
void t2m_line_at(int n, int x, int y, int font, int bank, int spacing);
// The record of the object whose number is at an object entry, 0 when the
// number names no object row.
GuestAddr t2m_entry_record(GuestAddr entry);
// An object record turned to face the camera (angles 0, 512, 0), its look
// cleared: how the pages stand a car or a logo up.
void t2m_record_face_front(GuestAddr record);
// The page's background picture, when it has pixels.
void t2m_page_draw_picture();
// The pages in the team's room: the room's palette becomes the menu's and
// the screen's; while the menu is live also the render palette, with a
// see-through table of no colours.
void t2m_page_room_palette();
// A leaving page's fade: the fade level rises by `rate` x the frame step;
// below 1 the palette is darkened by it, from 1 on the page is done and the
// palette black.
void t2m_page_fade_out(double rate);
// Presents and polls; a closed window while the menu is live leaves it.
void t2m_page_present();
// The page's background picture name: the format with 'H' at 640 x 400,
// else 'L', e.g. "logo%c.bkk".
void t2m_page_picture_name(const char *format);
// A layout value in frame pixels (doubled at 640 x 400).
int t2m_px(int v);

// The typed letters of the name entry and the code words: the letter
// table from scan code 0 to its negative end; a letter key that is down
// marks its held flag; the first held key that is up again clears its flag
// and is the letter taken (at most one a frame).  0 when none.
int32_t t2m_take_typed_letter();

// The background picture's palette becomes the menu palette and the
// screen's (nothing without a picture or its palette).
void t2m_page_picture_palette();
