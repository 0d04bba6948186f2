// The sequel runtime's edges: the test that tells the game driver whether the
// sequel is part of this build, and the diagnostic dumps of the image.
#pragma once

#include <cstdint>

// 1: the sequel's runtime is built in.
int t2_is_built_in();

// One line: race clock, mode word, flags word, level and the level's seven
// SKILLS values.
void t2_debug_print_state();
// `count` words of car `car` from byte `offset`, one line each.
void t2_debug_dump_car(int car, uint32_t offset, int count);
// Writes the image and three words (random state, main camera, hook-log
// size) to `path`; 0 when it cannot be written.
int t2_dump_guest(const char *path);
