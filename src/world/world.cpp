/*
 * Puts the per-run state of eight world modules back in one call, running their resets in a fixed
 * order, mesh first.
 */
#include "world/world.h"

#include "world/ground.h"
#include "world/material.h"
#include "world/mesh.h"
#include "world/picture.h"
#include "world/scene.h"
#include "world/spline.h"
#include "world/text.h"
#include "world/walls.h"

void world_reset_run() {
    mesh_reset_run();
    scene_reset_run();
    ground_reset_run();
    walls_reset_run();
    mat_reset_run();
    pic_reset_run();
    text_reset_run();
    spline_reset_run();
}
