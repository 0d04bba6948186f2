// The world's reset table: every module of src/world with per-run state
// lists its reset here (scripts/check-resets keeps this).
#include "world/world_reset.h"

#include "world/file_bytes.h"
#include "world/font.h"
#include "world/ground.h"
#include "world/material.h"
#include "world/mesh.h"
#include "world/picture.h"
#include "world/rotate.h"
#include "world/scene.h"
#include "world/spline.h"
#include "world/text.h"
#include "world/walls.h"

static void (*const k_resets[])() = {
    mesh_reset_run, scene_reset_run,  ground_reset_run,   walls_reset_run, mat_reset_run,
    pic_reset_run,  text_reset_run,   spline_reset_run,   r_rotate_reset_run, font_reset_run,
    world_files_reset_run,
};

void world_reset_all() {
    for (auto reset : k_resets) reset();
}
