// The menu's 3D objects: the draw list that decides which registered objects
// are drawn (shown, hidden, holes), the drawing of the list from the current
// view, the two-leg object paths, the small vector routines of the pages and
// the room's three camera paths.  Everything lives in guest memory; the
// host keeps only the address of the current view.  Main thread only.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

constexpr int32_t T2M_NOT_LISTED = 14;       // t2m_obj_hide's answer for an object not in the list
constexpr uint32_t T2M_HIDDEN = 0xC0000000u; // a hidden entry: the record address with these bits flipped

// Each takes the guest address of an object number (a row of the object table).
void t2m_drawlist_add(GuestAddr object);
void t2m_obj_unlist(GuestAddr object);
void t2m_unlist_all();
// Lists letter object i (its number at the letters' entry i) and hides it:
// A = i, A + 8 = -1.
void t2m_letter_pick(GuestAddr a, int32_t i);

// The current T2MenuView (0 = a camera at the origin, angles 0).
void t2m_set_view(GuestAddr view);
GuestAddr t2m_current_view();
// Draws the shown objects of the list, with the room when with_room.
void t2m_draw_scene(int with_room);

// T2ObjectPath: the plates' eased two-leg flight.
void t2m_view_record_init(GuestAddr path, int32_t slot);
void t2m_object_path_step(GuestAddr path);

// dst[k] = b[k] + (a[k] - b[k]) x, truncated, k = 0..2.
void t2g_lerp_int_array(GuestAddr dst, GuestAddr a, GuestAddr b, double x);
// dst[k] = target[k] + (dst[k] - target[k]) f with f the rate entry of the
// current T2RateRow, truncated.
void t2g_smooth_int_array(GuestAddr dst, GuestAddr target, int32_t rate);
// Rotates n 12-byte records by one: direction 1 the last to the front, 0
// the first to the end.
void t2g_rotate_vec3_array(int32_t direction, GuestAddr array, int32_t n);
// "0".."19" (any number, in decimal) and a NUL.
void t2g_small_number_text(int32_t n, GuestAddr text);

// Reads the room's three camera paths from the guest file `name` of GEN
// (counts above 15 are held at 15, negative ones at 0).
void t2m_load_room_paths(GuestAddr name);

void t2m_objects_reset_run();

// The formats of the menu's text routines here (the faces must draw
// them).
const char *const *t2g_drawn_texts(int *count);
