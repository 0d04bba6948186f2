// The sequel race's smoke puffs, sparks, obstacles and animated scenery as
// the renderer draws them: the Drawables the race set-up reserved for them
// (host.h) placed between the last two ticks' copies, and the models of
// obstacles and scenery loaded on first use by name.  t2r_sync_effects and
// t2r_obstacle_model are declared in host.h.
#pragma once

#include <cstdint>

#include "sequel/race/t2r.h"
#include "world/mesh.h"

constexpr int T2_MODEL_CACHE = 8;
constexpr int T2_MODEL_NAME = 16;        // characters of a model's name
constexpr int T2_ANIMATION_NAME = 12;    // characters of an animation row's name

struct T2ModelEntry {
    char name[T2_MODEL_NAME + 1];
    int32_t loaded;  // 0: the model failed (it is not tried again)
    float lift;      // how far its lowest vertex lies below its origin
    Mesh mesh;
};

struct T2EffectsDrawRun {
    T2ModelEntry models[T2_MODEL_CACHE] = {};
    int32_t model_count = 0;
};
extern T2EffectsDrawRun g_t2fx;

// Where the puffs are read: the race's own list unless a test puts its own
// (null: the race's own again).
void t2r_effects_use_puffs(int (*puffs)(T2PuffRow *out, int max));

void t2r_effects_draw_reset_run();
