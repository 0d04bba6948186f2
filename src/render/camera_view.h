// A camera's view of the sequel's race, as the race copies it out of its
// memory image after each tick (t2r_read_view): the renderer draws the rear
// mirror from two of them (render/scene_render.h).
#pragma once

#include <cstdint>

struct T2CameraView {
    int32_t x, height, z;
    float pitch, heading, roll;
    int32_t mode;             // 5 for the second view
    int32_t trackside_point;  // -1 for the second view
    int32_t lens;
    int32_t fog_start;        // the two far distances
    int32_t far_distance;
};
static_assert(sizeof(T2CameraView) == 44, "a camera view is 44 bytes");
