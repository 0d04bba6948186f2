// The game driver: the function every run of the program enters.  What a run
// is follows from its argument vector alone: nothing after the program's name
// is a front-end run (a menu or the intro), a track folder and a track number
// a race run.  Menu and race hand over through run-time switches and the
// restart vector.
#pragma once

#include "race/run_state.h"

int drv_main(int argc, char **argv);

// --- The steps of drv_main, apart for the tests ---

// What every run does first: keep the arguments, the developer flag, the
// settings and the frame's geometry.
void drv_begin_run(int argc, char **argv);
// The first game's front end (menu, intro) and what follows the menu.
int drv_front_end_game1();
int drv_after_menu(int result, int track, int car);
// The sequel's front end, once the sequel is known to be built in.
int drv_front_end_sequel();
// Which of the sequel's front ends a run starts, from the switches, the media
// layer's current video driver and the SDL_VIDEODRIVER variable.
enum DrvSequelFrontEnd { DRV_T2_MENU3D, DRV_T2_PLAIN_MENU, DRV_T2_RACE };
DrvSequelFrontEnd drv_sequel_front_end(const char *current_driver, const char *env_video_driver);
// The start of a race run: the track, the mode, the records and the switches
// of the hand-over, the picture request.  The race itself follows.
void drv_start_race_run();
