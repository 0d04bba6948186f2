// The first game's cameras: five race cameras with a swoop between them,
// the trackside TV camera, the lap path and the intro's posts.
#pragma once

#include <cstdint>

#include "render/render.h"
#include "world/walls.h"

struct Drawable;
struct SplineBlock;

constexpr int CAM_MODES = 5;
constexpr int CAM_TV_MAX = 96;

struct CameraRow {
    const char *name;
    float distance, height, pitch;
    int32_t in_car, view_lines, cockpit;
};

struct ChaseState {
    float yaw = 0, pitch = 0, roll = 0, height = 0;
    int32_t set_up = 0;
};

struct SwoopState {
    int32_t active = 0;
    float x = 0, y = 0, height = 0, yaw = 0, pitch = 0, roll = 0;
};

struct CameraRun {
    int32_t mode = 2;
    ChaseState chase;
    SwoopState swoop;
    int32_t tv[CAM_TV_MAX][3] = {};         // the replay spline's nodes: x, y, height
    int32_t tv_count = 0;
};

extern const CameraRow k_cam_rows[CAM_MODES];
extern CameraRun g_cam;

void cam_pose_for_mode(CameraPose *pose);
void cam_chase_update();
void cam_set_mode(int mode);
void cam_swoop_done();
// One step of the swoop after a change of camera: its offsets die away, and
// it ends once they are small (cam_swoop_done).
void cam_swoop_step();
// Camera `mode` from now on without a swoop, the chase settled afresh (a
// test's fixed view).
void cam_fix_mode(int mode);
// The replay's trackside camera: the nodes of the spline's first block.
void cam_set_tv(const SplineBlock *block);
int cam_replay_tv(CameraPose *pose);
void cam_path_point(const LapPath *path, float t, float height_offset, CameraPose *pose);
// The lap-path point nearest to (x, y) on the ground plane, the first of
// equal distances; 0 on an empty path.
int cam_path_nearest(const LapPath *path, float x, float y);
int cam_build_path(LapPath *path, const char *file);
void cam_ride_path_from_road(LapPath *path);
int cam_intro_post(CameraPose *pose, float x, float y, float height, const int32_t post[3], float distance, int near);

// The lap-path builder over a spline file's bytes, and the ride path over
// a list of road points: the two operations above without their sources.
int cam_build_path_bytes(LapPath *path, const uint8_t *data, uint64_t size, const char *name);
void cam_ride_path_from_points(LapPath *path, const float *xy, int count);  // x, y pairs

// An angle brought into -pi..pi by whole turns (a bounded number of them).
float cam_wrap_pi(float a);

void cam_reset_run();
