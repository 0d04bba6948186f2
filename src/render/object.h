// Object drawing: one Drawable (a track piece or a pool object) turned into
// screen triangles for the current camera.  Whole objects are culled first;
// each vertex is transformed at most once per object draw.
#pragma once

#include <cstdint>

#include "render/filler.h"
#include "render/render.h"

struct Drawable;
struct Material;
struct Mesh;

// The wheel and steering state of a car (null for scenery).
struct PartMotion {
    float spin;          // rolling angle of mesh-detected wheels
    float steer;         // steering angle of front wheels
    float body_a, body_b;  // body tilt
    float body_drop;     // subtracted from the height of body-part vertices
    float env_v_shift, env_u_shift;  // subtracted from reflection-mapped v and u
    int32_t env_phase;   // frame phase of reflective materials
    float wheel_mode;    // non-zero: the per-part flags below are used
    float wheel_spin[4];
    float wheel_travel[4];
    // Per mesh part: 1 = body; 0x10 = spins with wheel_spin[f & 3];
    // 0x10 or 0x20 = wheel (steered unless 0x01, travels by wheel_travel[f & 3]).
    uint8_t part_flags[16];
};
static_assert(sizeof(PartMotion) == 84, "the part-motion record is 84 bytes");

// A projected corner.
struct ScreenVertex {
    float x, y, w;  // column, row, 1/z
};

// Material-flag bits of a track piece.
enum {
    R_MATFLAG_KNOWN = 1,
    R_MATFLAG_PASS0 = 2,   // faces drawn in pass 0
    R_MATFLAG_SEE = 4,     // see-through faces (pass 1)
};

// The Drawable's rotation record, when set, maps mesh (x, y, z) to the
// world as x' = r[0] x + r[1] y + r[2] z, y' = r[3] x + ..., height' =
// r[6] x + ... (rows for world x, world y and height).

// An affine map: v' = m v + t (m row-major).
struct ObjectAffine {
    float m[9];
    float t[3];
};

// What every vertex needs of the frame's lens.
struct ObjectLens {
    float fx, fy, half_width, horizon;
    float kx, ktop, kbottom;  // side planes: |x| <= z kx, y <= z ktop, -y <= z kbottom
    float depth;              // r_draw_depth
};

// One object's faces of one pass as its set-up left them: the object's
// drawing state and its maps to the world and to camera space.  Walking
// them reads nothing that later set-ups change, so the walk of one object
// may run on either thread while the set-ups go on in order.
struct ObjectWalk {
    Drawable *d;
    const Mesh *mesh;
    const PartMotion *pm;
    int32_t id, pass;
    int32_t rigid;          // the rigid path, else the per-face loop
    float depth_factor;
    ObjectAffine object;    // mesh -> world without part motion (pitch, roll, heading, position)
    ObjectAffine to_camera;       // world -> camera space
    ObjectAffine mesh_to_camera;  // the rigid path's combined map
    ObjectLens lens;
    ObjectDrawState state;  // the drawing state the object's triangles start from
};

// Draws the faces of a pass (0: all but see-through, 1: see-through) with
// object id `id` (-1 for none).
void r_draw_object(Drawable *d, int id, int pass, const CameraPose *camera);
// The two halves of r_draw_object.  The set-up culls the object, writes the
// per-object tables and the drawing state (in the order of the draws, on
// the main thread); false when nothing is left to walk.
bool r_object_prepare(Drawable *d, int id, int pass, const CameraPose *camera, ObjectWalk *out);
// Walks the faces into triangles with the calling thread's drawing state;
// `thread` picks the vertex and part caches (0 the main thread, 1 the worker).
void r_object_walk(const ObjectWalk *w, int thread);
// Clips a camera-space polygon against the near plane and the far distance,
// then fans it into triangles.
void r_clip_poly(const CamVertex *poly, int n, const Material *m, int id);
// The screen path of a polygon whose corners all lie between the near plane
// and the far distance; others go to the clipper.
void r_screen_poly(const CamVertex *poly, const ScreenVertex *proj, int n, uint32_t outcode_or, const Material *m,
                   int id);
// The ground flag the next draws write into the per-object tables (set per
// piece by the scene render: record run 0).
void r_object_set_ground_mark(int on);
// The material-flag byte of an id (0 when not known).
int r_object_material_flags(int id);

void r_object_reset_run();
// Tests: on, the object walk places every vertex one by one, the reference
// its four-at-once placing must match bit for bit; returns the old setting.
int r_walk_set_scalar(int on);
