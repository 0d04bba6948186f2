// The frame's four buffers: colour, depth, object id and palette index, all
// with the frame width as their row stride; the camera the frame is drawn
// from, and the sky that starts every 3D frame.
#pragma once

#include <cstdint>

#include "render/render.h"

struct RgbPicture;

constexpr int FRAME_MAX_WIDTH = 640;
constexpr int FRAME_MAX_HEIGHT = 440;
constexpr int FRAME_MAX_PIXELS = FRAME_MAX_WIDTH * FRAME_MAX_HEIGHT;

struct FrameBuffers {
    uint32_t *colour = nullptr;       // 0xAARRGGBB, alpha 0xFF
    float *depth = nullptr;           // 1/z of the nearest surface; 0 = nothing drawn
    int16_t *object_id = nullptr;     // -1 = sky or nothing
    int16_t *palette_index = nullptr; // -1 = not a palette colour
};

// Per-run: allocated through the tracked allocator, gone with the run.
extern FrameBuffers g_fb;

// Allocates whichever buffers are missing at the largest size; 0 when one
// cannot be had.
int r_alloc_frame_buffers();

// The part of the geometry that the buffers can hold: every drawing routine
// works inside it, whatever sizes the geometry asks for.
struct FrameExtent {
    int width = 0;        // 1..640, the row stride
    int height = 0;       // rows of the frame, width x height within the buffers
    int view_height = 0;  // rows of the 3D view, 0..height
    float horizon = 0;
};
FrameExtent r_frame_extent();
// 1 when all four buffers are there.
int r_frame_complete();

// --- Camera ---

struct RenderCamera {
    CameraPose pose;
    float sin_yaw = 0, cos_yaw = 1;
    float sin_pitch = 0, cos_pitch = 1;
    float sin_roll = 0, cos_roll = 1;
};
extern RenderCamera g_rcam;

void r_set_camera(const CameraPose *pose);
// Camera-space {right, up, depth} of a world point {x, y, height}.
void r_world_to_camera(const float point[3], float out[3]);

// --- Sky ---

// Makes the ARGB copy of the picture current (a new copy when its pixel
// pointer is not the one held).  Main thread only: it allocates.
void r_cache_backdrop(const RgbPicture *picture);
// Sky (or magenta with GV_SKYMARK) and the cleared depth, id and index
// buffers: the first step of a 3D frame.
void r_begin_frame(float yaw, float pitch, float roll, const RgbPicture *sky, float focal_y);
void r_draw_sky(float yaw, float pitch, float roll, const RgbPicture *sky, float focal_y);

void r_frame_reset_run();
