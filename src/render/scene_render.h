// One frame's 3D view: the track pieces of the current scene and the
// dynamic objects of the DrawablePool in two passes (see-through faces
// last), started by the sky on the worker or inline; in a sequel race the
// rear mirror's strip and frame picture.
#pragma once

#include <cstdint>

#include "render/camera_view.h"
#include "render/render.h"
#include "world/scene.h"

struct RgbPicture;

constexpr int R_POOL_SIZE = 256;
constexpr int R_STRIP_ROWS = 100;
constexpr int R_STRIP_WIDTH = 320;

// Dynamic objects of the run: taken one by one, never given back; entry j
// is drawn with id piece count + j.
struct DrawablePool {
    Drawable entries[R_POOL_SIZE];
    int32_t count;
};
extern DrawablePool g_pool;

// What the sequel race's presentation tells the renderer for the rear
// mirror, set every frame: the rear camera views of the last two ticks, the
// frame's interpolation factor, the cars' drawables and which is the player's.
struct RearViewLink {
    int32_t mirror_on;          // a sequel race with the rear mirror switched on
    int32_t previous_captured;  // the views are usable
    int32_t current_captured;
    T2CameraView previous, current;
    float interpolation;        // 0..1 between the two
    Drawable *cars[4];          // the car drawables (null where none)
    int32_t player_car;         // the player's among them (t2r_player_car), left out of the view
    Drawable *first_shadow;     // the first car's shadow, or null
    // The cars' texture scroll for a view (the sequel presentation's).
    void (*scroll_offsets)(const CameraPose *view);
};

// A cleared pool entry, or null when all 256 are taken.
Drawable *r_pool_take();
// Every entry free again (a new race's cars).
void r_pool_clear();
// The object left out of the view (the player's car while the camera sits in it).
void r_set_excluded_object(Drawable *d);
Drawable *r_excluded_object();
// The sequel race's presentation hands its link over every frame.
void r_set_rear_view(const RearViewLink *link);
const RearViewLink *r_rear_view_link();
// The mirror frame picture is looked for again (the sequel race's set-up).
void r_mirror_picture_forget();

void r_render_scene(const CameraPose *pose, const RgbPicture *sky);
// Draws the pieces of `sc` (null for none) in two passes (solid faces, then
// see-through ones) and then `count` objects in two passes, the objects' ids
// after the pieces'; through the worker when there is one, and returns when every
// triangle is filled.  No sky and no clears: the caller sets the camera,
// the frame and the current scene.
void r_render_objects(const Scene *sc, Drawable *const *objects, int count, const CameraPose *pose);
void r_render_view(const CameraPose *pose, const RgbPicture *sky);

// The rear pose from the link's two views at its interpolation factor.
CameraPose r_rear_view_pose(const RearViewLink *link);

void r_scene_render_reset_run();
