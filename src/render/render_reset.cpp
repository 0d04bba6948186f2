// The renderer's reset table: every module of src/render with per-run state
// lists its reset here (scripts/check-resets keeps this).
#include "render/render_reset.h"

#include "render/draw2d.h"
#include "render/filler.h"
#include "render/fps.h"
#include "render/frame.h"
#include "render/object.h"
#include "render/render.h"
#include "render/scene_render.h"
#include "render/tables.h"
#include "render/text.h"
#include "render/worker.h"

static void (*const k_resets[])() = {
    r_frame_reset_run,  r_render_state_reset_run, r_filler_reset_run,       r_queue_reset_run,
    r_tables_reset_run, r_draw2d_reset_run,       r_object_reset_run,       r_scene_render_reset_run,
    r_fps_reset_run,    r_text_reset_run,
};

void render_reset_all() {
    for (auto reset : k_resets) reset();
}
