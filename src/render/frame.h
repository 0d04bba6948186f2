// The frame's four buffers (their record g_fb is the platform's, which
// presents the frame: platform/video.h): their allocation and the part of
// the geometry they hold; the camera the frame is drawn from, and the sky
// that starts every 3D frame.
#pragma once

#include <cstdint>

#include "platform/settings.h"
#include "platform/video.h"
#include "render/render.h"

struct RgbPicture;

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
// Inline, and without a division unless the geometry asks for more rows
// than the buffers hold: the filler asks for it on every triangle.
inline FrameExtent r_frame_extent() {
    FrameExtent e;
    e.width = g_geom.width < 1 ? 1 : g_geom.width > FRAME_MAX_WIDTH ? FRAME_MAX_WIDTH : g_geom.width;
    // height > FRAME_MAX_PIXELS / width exactly when height * width > FRAME_MAX_PIXELS.
    e.height = g_geom.height < 0                                           ? 0
               : (int64_t)g_geom.height * e.width > (int64_t)FRAME_MAX_PIXELS ? FRAME_MAX_PIXELS / e.width
                                                                           : g_geom.height;
    e.view_height = g_geom.view_height < 0 ? 0 : g_geom.view_height > e.height ? e.height : g_geom.view_height;
    e.horizon = g_geom.horizon;
    return e;
}
// 1 when all four buffers are there.
inline int r_frame_complete() { return g_fb.colour && g_fb.depth && g_fb.object_id && g_fb.palette_index; }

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
// The same for the frame rows [row0, row1) alone (GV_SKYMARK's magenta when
// `mark`), so that two threads can share a frame's start; the backdrop copy
// must be current already (r_cache_backdrop).  The sky's rows take the
// filler's vector path (r_fill_path, r_fill_set_path); its scalar loop is
// the reference that the others draw bit for bit.
void r_begin_frame_rows(float yaw, float pitch, float roll, const RgbPicture *sky, float focal_y, int row0, int row1,
                        bool mark);
void r_draw_sky_rows(float yaw, float pitch, float roll, const RgbPicture *sky, float focal_y, int row0, int row1);

void r_frame_reset_run();
