// A menu page's resources by code (fonts, sprites, texts, its picture and
// palette, the team's room, the cars, logos and letters, maps, plates, the
// clip rectangles and the sound bank): loaded by a page's T2ResourceList
// unless loaded already, and let go by its lists.  Each code has a loaded
// flag in guest memory, so consecutive pages share what they both name.
// Main thread only; failing loads leave the menu (t2_menu_exit).
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

constexpr int T2M_RES_FONT = 1, T2M_RES_SPRITES = 2, T2M_RES_TEXTS = 3, T2M_RES_PICTURE = 4, T2M_RES_ROOM = 5,
              T2M_RES_CARS = 6, T2M_RES_LOGOS = 7, T2M_RES_CLIP = 8, T2M_RES_MAPS = 9, T2M_RES_PLATES = 10,
              T2M_RES_BOTH_CARS = 11, T2M_RES_SOUNDS = 12;

// The eleven T2ResourceLists into the image (the menu's fresh set-up).
void t2m_write_resource_lists();
// Loads the first list's codes after letting go of the second list's.
void t2m_load_by_codes(GuestAddr list);
// which 0: lets go of the third list of the T2ResourceList at `list`;
// which 1: of the list at `list` itself.
void t2m_release_by_codes(GuestAddr list, int which);
// 1 while code c is loaded.
int t2m_resource_loaded(int code);

void t2m_release_all_objects();
void t2m_obj_release(GuestAddr object);
void t2m_release_sprites();
void t2m_release_font();
// The current container from a guest path (its last part up to the '.').
void t2m_select_container(GuestAddr path);
// The menu palette from "<container>/<name>.COL".
void t2m_load_palette(GuestAddr path);
void t2m_release_block_lists();
void t2_clear_block_lists();
// 1 when a guest address lies in the menu's block pool (past its first header).
int t2m_in_pool(GuestAddr a);

// Menu sound k on slot 0 (rate 0 = the sample's own) while the sound bank
// is loaded and the sample has an effect.
void t2m_menu_sound(int k, int rate, int restart);
// The same on another sound slot (the split-screen pages: slot = player).
void t2m_menu_sound_on(int slot, int k, int rate, int restart);
int t2m_sound_bank_loaded();

// 1 when a failing service ended the menu (a file that could not be read,
// a full object table): the run should end with a failure status.
int t2m_menu_failed();

void t2m_resources_reset_run();
