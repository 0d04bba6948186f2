#include "render/frame.h"

#include "platform/mem.h"

FrameBuffers g_fb;

int r_alloc_frame_buffers() {
    if (!g_fb.colour) g_fb.colour = (uint32_t *)mem_calloc(FRAME_MAX_PIXELS, sizeof(uint32_t));
    if (!g_fb.depth) g_fb.depth = (float *)mem_calloc(FRAME_MAX_PIXELS, sizeof(float));
    if (!g_fb.object_id) g_fb.object_id = (int16_t *)mem_calloc(FRAME_MAX_PIXELS, sizeof(int16_t));
    if (!g_fb.palette_index) g_fb.palette_index = (int16_t *)mem_calloc(FRAME_MAX_PIXELS, sizeof(int16_t));
    return g_fb.colour && g_fb.depth && g_fb.object_id && g_fb.palette_index;
}

// The memory itself goes with the run's tracked blocks.
void r_frame_reset_run() { g_fb = FrameBuffers{}; }
