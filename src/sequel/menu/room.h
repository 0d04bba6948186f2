// The menu's 3D rooms: the cache of material libraries, the room of a team
// (its scene, materials and backdrop) and the drawing of the room and the
// menu's objects through the renderer and its worker.  Main thread only.
#pragma once

#include <cstdint>

#include "render/render.h"

constexpr int T2M_MLB_CACHE = 48;        // material libraries of a run
constexpr int T2M_ROOM_OBJECTS = 160;    // different object models of a run, and objects of one draw
constexpr int T2M_KEY_SIZE = 32;         // "%s/%s" of a library
constexpr int T2M_MLB_ENVIRONMENT = 4;   // t2m_mlb_use's flag: the environment-map library

// One object of a draw, as the draw list hands it over.
struct T2mDrawItem {
    char container[16];
    char name[16];
    char materials[32];  // "container/library" current when it was registered
    int32_t x, y, z;     // y the height
    int32_t a, b, c;     // 2048 units a turn
    int32_t frame;       // the animation word
};

// A T2MenuView's words: angles in 2048 units a turn, then the position.
struct T2mView {
    int32_t pitch, yaw, roll;
    int32_t x, y, z;
};

// The library "container/library": loaded at the first free material slot
// unless the cache has it; with T2M_MLB_ENVIRONMENT it becomes the
// environment-map library too.  A library that does not load keeps slot -1.
void t2m_mlb_use(const char *container, const char *library, int flags);
// Forgets the environment-map library when it is this one.
void t2m_mlb_forget(const char *container, const char *library);
void t2m_mlb_clear_current();
// The cached library's first slot, -2 when it is not cached (tests).
int t2m_mlb_slot(const char *container, const char *library);
int t2m_mlb_count();
int t2m_env_slot();

// The room "MAP<n>" of a container: its materials from slot 0, its scene
// and its backdrop; the caches start again.
void t2m_room_load(const char *container, const char *name);
void t2m_room_drop();
int t2m_room_loaded();
int t2m_backdrop_loaded();
int t2m_room_pieces();

// Draws the objects (and, with_room, the room and its backdrop) from the
// view; returns when every triangle is filled.
void t2m_room_render(const T2mDrawItem *items, int count, const T2mView *view, int with_room);
// The band of frame rows the next renders draw into: `rows` rows from
// `first_row`, the view centred in them (rows 0: the whole frame, as usual).
// A band below the top renders in the top rows and is moved down where its
// objects are; the top rows stay as they were.
void t2m_room_set_band(int first_row, int rows);
// The camera of a view, and the rotation the renderer gets for the angles
// of an object (rows for world x, world y and height); tests.
CameraPose t2m_view_pose(const T2mView *view);
void t2m_object_rotation(int32_t a, int32_t b, int32_t c, int transposed, float out[9]);
// Models in the object cache, and those that failed (tests).
int t2m_room_cached_models();

// The start of a menu run: the object and library caches emptied.
void t2m_room_begin();
void t2m_room_reset_run();
