// The driver's test runs that work without a person at the keys: the walk
// and drive demos with their lines and pictures, the autopilot, the forced
// camera changes, the CD-panel test, the intro's pictures and the memory
// cycle test.
#pragma once

#include <cstdint>

struct CarControls;
struct LapPath;

struct DrvTestsRun {
    int32_t walk_demo = 0;    // GV_DEMO frames, 0 none
    int32_t drive_demo = 0;   // GV_DRIVE_DEMO frames, 0 none
    int32_t autopilot = 0;    // a drive demo without GV_PADTEST
    int32_t bench = 0;        // GV_BENCH
    int32_t cycle_test = 0;   // GV_CYCLETEST: race runs end at their 91st frame
    int32_t intro_test = 0;   // GV_INTRO_TEST
    int32_t walk_frames = 0;  // frames of the demos, from 0
    int32_t drive_frames = 0;
    int32_t race_frames = 0;  // frames of the cycle test's race
    int32_t intro_pictures = 0;

    int32_t ram_sample = 0, ram_frames = 0;  // GV_RAM, read once
    float ram_steer = 0;
    int32_t ram_on = 0;        // 1 while the forced input runs, 2 after it
    int32_t view_change_frame = -1, view_change_camera = 0;
    int32_t view_frames = 0;   // the frame counter of GV_VIEWCHANGE
    float least_inside = 0;    // the least distance inside the nearest wall
    int32_t least_set = 0;
};
extern DrvTestsRun g_drv_tests;

// Reads the switches that are read once a run (at the loop's start).
void drv_tests_begin();
// The autopilot of a drive demo: replaces the frame's input; 1 when it drove.
int drv_autopilot(const LapPath *path, CarControls *controls);
// The autopilot's rule for a car at (x, y) heading `heading` with `speed`,
// towards path points `near` (6 ahead) and `far` (30 ahead).
void drv_autopilot_rule(float x, float y, float heading, float speed, const float near[2], const float far[2],
                        CarControls *out);
// The camera switches of a drive: GV_VIEW at the first frame, GV_VIEWCHANGE at its frame.
void drv_test_cameras();
// The walk demo's part before the frame's movement (WALK, the jump).
void drv_walk_demo_frame();
// GV_CDTEST: the CD panel opens by itself once the race clock is past 7 s.
void drv_cd_test();
// GV_INTRO_TEST's pictures after the intro's overlay; 1 after the eighth.
int drv_intro_test_pictures();
// The test prints of a frame; 1 when the loop ends before the frame is presented.
int drv_test_prints(const LapPath *path);
// The signed distance of (x, y) inside the wall segment nearest to it; 0 without walls.
float drv_inside_nearest_wall(float x, float y);

// The memory cycle test's step of a front-end run (GV_CYCLETEST; the first
// game's menu or the sequel's 3D menu): prints the memory held; 1 when the
// test is over and the program ends.
int drv_cycle_test_step();
// The resident size of the process in 4 kB pages from a statm file; 0 when
// it is missing or unreadable.
long drv_resident_pages(const char *statm_path);

void drv_tests_reset_run();
