// Wall sides and the heights of the lap path.
#pragma once

#include <cstdint>

#include "world/scene.h"

constexpr int LAP_PATH_MAX = 8192;

// The lap path: points (x, y, height), then the count.
struct LapPath {
    float point[LAP_PATH_MAX][3];
    int32_t count;
};
static_assert(sizeof(LapPath) == 98308);

// Per wall segment of the current scene: +1 when the track lies toward
// (cos d, -sin d) of its reference point, -1 toward the other side.
extern float trk_wall_side[SCENE_MAX_WALLS];

void trk_wall_sides();
// The road point nearest to (x, y), and the wall whose reference point is
// nearest; the first of equal distances, -1 without any (or without a scene).
int trk_nearest_road_point(const Scene *sc, float x, float y);
int trk_nearest_wall(const Scene *sc, float x, float y);
void trk_path_heights(LapPath *path);

void walls_reset_run();
