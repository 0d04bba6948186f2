// The sequel race's smoke puffs, sparks, obstacles and animated scenery as
// the renderer draws them: the Drawables the set-up reserves for them, the
// host copies of the last two ticks, and the models of obstacles and
// scenery loaded on first use by name.  The routines the driver and the
// set-up call are in host.h.
#pragma once

#include <cstdint>

#include "sequel/race/t2r.h"

struct Drawable;
struct Mesh;

constexpr int T2_SMOKE_DRAWABLES = 48;
constexpr int T2_SPARK_DRAWABLES = 60;
constexpr int T2_OBSTACLE_DRAWABLES = 64;
constexpr int T2_ANIMATION_DRAWABLES = 24;
constexpr int T2_SPARK_SLOTS = 60;
constexpr int T2_OBSTACLE_SLOTS = 64;
constexpr int T2_ANIMATION_SLOTS = 40;
constexpr int T2_MODEL_CACHE = 8;
constexpr int T2_MODEL_NAME = 16;  // characters of a model's name
constexpr float T2_PARKED_HEIGHT = -1000000.0f;

// One tick's copy of an effect (the name copied, so that it outlives the
// race's own tables).
struct T2SparkSlot {
    int32_t active;
    T2SparkRow row;
};
struct T2ObstacleSlot {
    int32_t active;
    char name[T2_MODEL_NAME + 1];
    float x, height, z;
    float pitch, heading, roll;
    int32_t flying;
};
struct T2AnimationSlot {
    int32_t active;
    char name[T2_MODEL_NAME + 1];
    float x, height, z;
    float heading, pitch;
    int32_t flag;
};
struct T2EffectSet {
    T2SparkSlot spark[T2_SPARK_SLOTS];
    T2ObstacleSlot obstacle[T2_OBSTACLE_SLOTS];
    T2AnimationSlot animation[T2_ANIMATION_SLOTS];
};

struct T2ModelEntry {
    char name[T2_MODEL_NAME + 1];
    Mesh *mesh;     // null: the model failed
    float lift;     // how far its lowest vertex lies below its origin
};

struct T2EffectsDrawRun {
    Drawable *smoke[T2_SMOKE_DRAWABLES] = {};
    int32_t smoke_count = 0;
    Mesh *smoke_mesh[2] = {};
    Drawable *spark[T2_SPARK_DRAWABLES] = {};
    int32_t spark_count = 0;
    Mesh *spark_mesh[2] = {};
    Drawable *obstacle[T2_OBSTACLE_DRAWABLES] = {};
    int32_t obstacle_count = 0;
    Drawable *animation[T2_ANIMATION_DRAWABLES] = {};
    int32_t animation_count = 0;
    int32_t misc_slot = -1;  // the MISC library's first material slot
    char data_folder[512] = {};
    T2ModelEntry models[T2_MODEL_CACHE] = {};
    int32_t model_count = 0;
    T2EffectSet sets[2] = {};  // the previous and the current tick
    int32_t current = 0;       // which of the two is the current one
};
extern T2EffectsDrawRun g_t2fx;

// The model of an obstacle or a piece of scenery by name, loaded on first
// use ("%s/%s.3DX" in the data folder, in capitals); null when it failed,
// when eight names are cached already or when there are no MISC materials.
Mesh *t2r_obstacle_model(const char *name);

// Where the effects are read: the race's own lists unless a test puts its
// own (null: the race's own again).
struct T2EffectSources {
    int (*puffs)(T2PuffRow *out, int max);
    int (*sparks)(T2SparkRow *out, int max);
    int (*obstacles)(T2ObstacleRow *out, int max);
    int (*animations)(T2AnimationRow *out, int max);
};
void t2r_effects_use_sources(const T2EffectSources *sources);

void t2r_effects_draw_reset_run();
