// The race benches' demo race: the generated folder (with its
// high-resolution files) loaded in-process as a race run loads it, and a
// simple driver along the lap path.
#pragma once

#include <string>

#include "race/car.h"

struct LapPath;

// Loads track 1 of a game for a frame of `width` 320 or 640 (reloading only
// when the width or the game changes, or always with `fresh`: a race that
// must start again from its grid); false when the race did not load with a
// player car (the sequel: with its cars set up).  The containers are read
// from the disk again unless `keep_containers` (a load of the same game
// after another, as every race but a game's first).
bool bench_race_load(int width, int game = 1, bool fresh = false, bool keep_containers = false);
// The generated folder of a game the loads use, made on first use ("" when
// it could not be written); the home folder is beside it.
std::string bench_race_game_folder(int game = 1);
// Steer toward the lap-path point six samples on, at `throttle`.
CarControls bench_drive(const LapPath *path, float throttle);
// One step of the player's car on the loaded race as the frame loop runs it
// (the car, its walls, its wheels on the ground, its render object and
// effects), driven along the lap path; the start sets the race going.
void bench_car_step_start();
void bench_car_step();
