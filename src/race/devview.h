// The developer's free cameras beside DRIVE: RIDE along the lap path, WALK
// on the track, FLY, and the view from above; their seeks and the window
// title they show.  The race frame loop calls these once per frame.
#pragma once

#include <cstdint>

#include "race/camera.h"
#include "world/ground.h"

enum ViewMode { VIEW_RIDE = 0, VIEW_WALK = 1, VIEW_FLY = 2, VIEW_DRIVE = 3 };

constexpr float VIEW_EYE_HEIGHT = 557.6f;  // the walker's eyes above his feet
constexpr float VIEW_STEP_HEIGHT = 196.8f;

// The keys held in a frame (the media layer's keyboard state).
struct ViewKeys {
    bool forward = false, back = false;        // W, S
    bool left = false, right = false;          // A, D (strafe)
    bool up = false, down = false;             // E, Q
    bool turn_left = false, turn_right = false;  // Left, Right
    bool look_up = false, look_down = false;   // Page Up, Page Down
    bool faster = false, slower = false;       // SHIFT, CTRL
};

enum ViewSeek { VIEW_SEEK_NONE = 0, VIEW_SEEK_BY = 1, VIEW_SEEK_START = 2 };

// The ground query of the walker and of the view from above: the track's
// `trk_ground_height` unless a test puts in its own (found value, or 0 when
// there is no ground).
using ViewGroundFn = int (*)(float x, float y, float reference, int mode, float *out);

struct ViewState {
    int32_t mode = VIEW_RIDE;
    int32_t mode_request = -1;  // applied after the frame's events
    CameraPose pose;            // the free camera

    float ride_position = 0;    // float sample index along the lap path
    float ride_speed = 60;      // samples per second, 2..600
    int32_t paused = 0;
    float ride_height = 600;    // above the path ("--shot" height)

    float feet = 0;
    float vertical_speed = 0;
    int32_t on_ground = 0;
    int32_t jump = 0;           // a jump asked for (Space)

    int32_t from_above = 0;
    float above_height = 12000;

    int32_t seek = VIEW_SEEK_NONE;
    int32_t seek_by = 0;        // lap samples, for VIEW_SEEK_BY

    int32_t mouse_look = 0;
    int32_t demo_walk = 0;      // the walking demo: always forward, at speed 4

    ViewGroundFn ground = trk_ground_height;
};

extern ViewState g_view;

// The developer keys, as the frame loop hands them over.
enum ViewKey {
    VIEW_KEY_TAB, VIEW_KEY_1, VIEW_KEY_2, VIEW_KEY_3, VIEW_KEY_4,
    VIEW_KEY_BACK, VIEW_KEY_FORWARD, VIEW_KEY_HOME,  // [ ] HOME
    VIEW_KEY_UP, VIEW_KEY_DOWN, VIEW_KEY_PAUSE,      // Up, Down, p
    VIEW_KEY_JUMP, VIEW_KEY_ABOVE, VIEW_KEY_INSPECT,  // Space, v, i
    VIEW_KEY_WALLS, VIEW_KEY_CULL, VIEW_KEY_RUN,     // g, k, l
    VIEW_KEY_NEXT_CAR, VIEW_KEY_MOUSE,               // n, a mouse button
};

// One developer key; 1 when it was taken.  Nothing without the developer flag.
int view_developer_key(int key, int developer, int has_car, const LapPath *path);
// After the frame's events: the mode asked for, with the view set back to
// the whole frame and no swoop.
void view_apply_mode_request(const LapPath *path);
// Mouse motion while the mouse look is on: 0.003 rad per pixel.
void view_mouse_motion(int dx, int dy);

// TAB: the next mode (DRIVE only with a player car).
int view_next_mode(int mode, int has_car);
// Enters a mode: the pose starts from the current one (Part of every mode change).
void view_change_mode(const LapPath *path, int mode);
// Applies a pending seek.
void view_apply_seek(const LapPath *path);
// One frame of the free camera in RIDE, WALK or FLY.
void view_frame(const LapPath *path, float dt, const ViewKeys &keys);
// The window title outside DRIVE.
void view_title(const LapPath *path, char *out, int size);

// The driver's say in the free cameras: where they start (lap position t,
// `height` over the path; DRIVE when there is a player car, else RIDE), the
// pose a change to one starts from, the pause of RIDE, the mouse given
// back, and the walking demo's start and jump.
void view_start(const LapPath *path, float t, float height, int has_car);
void view_follow(const CameraPose *pose);
void view_toggle_pause();
void view_release_mouse();
void view_start_demo_walk();
void view_jump();

void view_reset_run();
