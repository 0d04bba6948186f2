// Object drawing: one Drawable (a track piece or a pool object) turned into
// screen triangles for the current camera.  Whole objects are culled first;
// each vertex is transformed at most once per object draw.
#pragma once

#include <cstdint>

#include "render/filler.h"
#include "render/render.h"

struct Drawable;
struct Material;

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

// Draws the faces of a pass (0: all but see-through, 1: see-through) with
// object id `id` (-1 for none).
void r_draw_object(Drawable *d, int id, int pass, const CameraPose *camera);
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
