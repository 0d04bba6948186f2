// The track scene: the objects of a track's .UNR container placed by its
// .MMP cell map, with the track's wall segments and road-direction points.
//
// .UNR: u32 blob size, i32 count n (1..2048), i32[n] object starts counted
// from the blob start (8 + 4n), then the blob of whole .3DX objects.
//
// .MMP (offsets from the file start; 0 or bit 31 set = empty):
//   256 u32 row offsets (row = y cell); a row is 256 u32 cell offsets (x cell)
//   cell  +8 i32 road list, +12 i32 wall list, +20 i32 layer-0 count,
//         +24 i32 layer-1 count, +28 i32 road count (1..255), +32 i32 wall
//         count (1..255), +40 pieces of 64 bytes (layer 0 first, 1..64 in all)
//   piece +0 mesh number, +8 x, +12 height, +16 y, +24 heading (1/2048 turn),
//         +32 animation word, +60 kind word (all i32)
//   road point (12 bytes): f32 direction, i32 x, i32 y
//   wall (28 bytes): f32 direction, i32 reference x, y, start x, y, end x, y
// A wall with direction a runs along (sin a, cos a); (cos a, -sin a) is its
// normal.  A road point's direction is a heading: it points along (sin, -cos).
#pragma once

#include <cstdint>

#include "world/mesh.h"

constexpr int UNR_MAX_OBJECTS = 2048;
constexpr int SCENE_MAX_PIECES = 4096;
constexpr int SCENE_MAX_WALLS = 8192;
constexpr int SCENE_MAX_ROAD_POINTS = 8192;
constexpr int MMP_CELLS = 256;

struct PartMotion;  // the renderer's wheel and steering record

struct UnrFile {
    uint8_t *bytes;   // the whole file, a per-run block kept for the run
    int64_t length;
    int64_t blob_start;  // 8 + 4n
    int32_t count;
    int32_t *ends;    // n + 1: the object starts, then the blob size
    bool said;        // a failed open has said in a line what is wrong
};

// The drawn object: every placed piece, and every entry of the renderer's pool.
struct Drawable {
    Mesh *mesh;               // null = not drawn
    PartMotion *motion;       // cars only
    float *rotation;          // 3x3, used instead of heading/pitch/roll when set
    float depth_factor;       // 0 or less counts as 1
    int32_t grounded;
    int32_t mode;             // 1 = drawn facing the camera
    float x, y, height;
    float heading, pitch, roll;  // radians
    float radius;
    int32_t mesh_number;
    int32_t heading_word;     // 1/2048 of a turn, as stored
    int32_t layer;            // record run 0 or 1
    int32_t cell;             // y cell x 256 + x cell
    int32_t kind;
    int32_t animation;        // texture-frame clock word
};
static_assert(sizeof(Drawable) == 88);

struct WallSegment {
    float direction;
    float ref_x, ref_y;
    float start_x, start_y;
    float end_x, end_y;
    int32_t cell;
};
static_assert(sizeof(WallSegment) == 32);

struct RoadPoint {
    float direction;
    float x, y;
    int32_t cell;
};
static_assert(sizeof(RoadPoint) == 16);

// About 750 KB: allocate it per run, never on the stack.
struct Scene {
    Drawable pieces[SCENE_MAX_PIECES];
    int32_t piece_count;
    int32_t layer0_count;
    int32_t layer1_count;
    WallSegment walls[SCENE_MAX_WALLS];
    int32_t wall_count;
    RoadPoint road[SCENE_MAX_ROAD_POINTS];
    int32_t road_count;
};

// The scene in use; null while none is loaded.
extern Scene *scene_current;
// The scene in use from now on (null: none), as the run's loading or a page
// that draws its own room says.
void scene_use(Scene *s);
// A track driven the other way round: each road point's direction turned
// half a turn.
void scene_reverse_road(Scene *s);

// Fills the scene from "%s/MAP%d.UNR" and "%s/MAP%d.MMP"; the piece count.
int scene_load(Scene *s, const char *folder, int track);
// Goes up whenever a scene is loaded or rebuilt in place, so that caches
// keyed by the Scene's address (ground grid, heading tables) can tell a new
// scene in the same memory from the old one.
uint32_t scene_generation();
void scene_changed();

int unr_open(UnrFile *u, const char *path);
const uint8_t *unr_object(const UnrFile *u, int index, int64_t *length);

// The cell of a world coordinate, or -1 outside 0..255.
int scene_cell_of(float v);

void scene_reset_run();
