// The frame's four buffers: colour, depth, object id and palette index, all
// with the frame width as their row stride.
#pragma once

#include <cstdint>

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
void r_frame_reset_run();
