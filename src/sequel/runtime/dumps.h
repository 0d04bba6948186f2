// The sequel runtime's edges: the test that tells the game driver whether the
// sequel is part of this build, and the diagnostic dumps of the image.
#pragma once

#include <cstdint>

// 1: the sequel's runtime is built in.
int t2_is_built_in();
// 1 once the sequel's race and menus stand on it; until then a Tarvok 2
// start is answered "Tarvok 2 is not in this build".
int t2_is_playable();

// One line: race clock, mode word, flags word, level and the level's seven
// SKILLS values.
void t2_debug_print_state();
// `count` words of car `car` from byte `offset`, one line each.
void t2_debug_dump_car(int car, uint32_t offset, int count);
// Writes the image and three words (random state, main camera, hook-log
// size) to `path`; 0 when it cannot be written.
int t2_dump_guest(const char *path);

// The guest addresses the dumps read (besides the race clock, the car
// records and the main camera: sequel/runtime/controls.h, image_records.h).
constexpr uint32_t T2_MODE_WORD_ADDR = 0x130D10;
constexpr uint32_t T2_FLAGS_WORD_ADDR = 0x11F0A8;
constexpr uint32_t T2_LEVEL_ADDR = 0x130D4C;
constexpr uint32_t T2_SKILLS_ADDR = 0x11F0F4;
constexpr uint32_t T2_SKILLS_ROW = 28;
