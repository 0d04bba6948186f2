// The track's moving scenery along its splines, and the spline evaluation
// that the scenery and the opponents ride on: a uniform quadratic B-spline
// through the nodes' handles, walked half a node at a time.
#pragma once

#include <cstdint>

#include "world/mesh.h"
#include "world/spline.h"

struct Drawable;

constexpr int MOVING_MAX = 8;
constexpr int MOVING_SPLINES_MAX = 8;
constexpr int SPL_WALK_HALVES = 8;      // halves one step may advance at most
constexpr float MOVING_NEAR = 52000.0f;  // objects farther from the car stand still

struct SplinePoint {
    float x, y;
};

struct MovingObject {
    int32_t node;
    int32_t half;   // 0 or 1
    int32_t sound;  // effect of its looping sound, -1 for none
    float t;        // 0..1 within the half
    float speed;    // spline length units per second
    const SplineBlock *spline;
    Drawable *object;
};

struct MovingRun {
    MovingObject object[MOVING_MAX] = {};
    int32_t count = 0;
    SplineBlock spline[MOVING_SPLINES_MAX] = {};
    int32_t spline_count = 0;
    Mesh mesh[MOVING_MAX] = {};  // one model per object
};
extern MovingRun g_moving;

// The three control points of a half: half 0 runs over (in k, out k, in
// next), half 1 over (out k, in next, out next).  A node out of range counts
// as node 0.
void spl_pick_points(const SplineBlock *spline, int node, int half, SplinePoint *p0, SplinePoint *p1, SplinePoint *p2);
void spl_eval_quadratic(SplinePoint p0, SplinePoint p1, SplinePoint p2, float t, SplinePoint *position,
                        SplinePoint *direction);
// The position and direction at a spline place.
void spl_eval_at(const SplineBlock *spline, int node, int half, float t, SplinePoint *position, SplinePoint *direction);
// Moves a spline place on by `distance` along the curve, at most eight
// halves; the direction's length counts as at least 1.
void spl_advance(const SplineBlock *spline, int32_t *node, int32_t *half, float *t, float distance);

void trk_moving_pose(MovingObject *m);
void trk_moving_load(const char *track_folder, const char *view_folder, int track);
void trk_moving_tick();

void moving_reset_run();
