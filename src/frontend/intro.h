// The intro: the attract race with its sliding texts and trackside cameras.
#pragma once

#include <cstdint>

#include "render/render.h"
#include "world/spline.h"
#include "world/text.h"

constexpr int INTRO_LINES_MAX = 200;
constexpr int INTRO_PAGE_LINES = 20;
constexpr int INTRO_POST_CAMERAS = 9;

struct IntroPostCamera {
    int32_t post;          // -1 none
    int32_t changed_post;
    int32_t close_in;
    int32_t blending;
    float distance;        // car to post
    CameraPose pose;
    // The blend delta: x, y, height, yaw, pitch, and a sixth word that the
    // record's 68 bytes hold (roll, which the intro keeps at 0).
    float blend[6];
};
static_assert(sizeof(IntroPostCamera) == 68, "one post camera");

struct IntroState {
    int32_t state;
    int32_t page_count;
    int32_t phase;
    int32_t page_start;
    int32_t line_offset[INTRO_PAGE_LINES];
    float page_time;
    float title_offset;
    float fade;
    SplineBlock posts;
    IntroPostCamera post_cameras[INTRO_POST_CAMERAS];
    int32_t flyby_on;
    int32_t followed, candidate;
    int32_t cameras_ready;
    int32_t switch_due;
    float switch_time;
    int32_t camera_valid;
    float clock;
    CameraPose pose;
    char lines[INTRO_LINES_MAX][TXT_SLOT_SIZE];
    int32_t line_count;
};

extern IntroState g_intro;

// The intro's state word: bit value 2 asks it to leave; 4 is the end.
constexpr int INTRO_LEAVE = 2;
constexpr int INTRO_OVER = 4;

// One 0.02 s step of the intro (after the race's own ticks of the step).
void intro_tick();
// The intro's texts and fades over the frame.
void intro_draw();

// While camera_valid is set the frame loop views the race from `pose`.

// The intro's record for a race on `track`: its texts (ATTR.TXT) and the
// trackside posts of the track folder's MAP<track>CAM.SPL, a note for each
// that is not there.
void intro_set_up(const char *track_folder, int track);
// Enter, Escape or Space: the intro is asked to leave.
void intro_leave();

void intro_reset_run();
