// .3DX: a car model (MAP1L/AUTO00.3DX) loaded by name as the race loads its
// cars, every keyframe posed, the texture frames animated, and the model
// drawn on the first track in one small frame.
#include "fuzz_support.h"
#include "render/scene_render.h"
#include "world/mesh.h"
#include "world/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("MAP1L/AUTO00.3DX", data, size);
    Scene *scene = fuzz_load_track();
    static Mesh mesh;
    mesh = Mesh{};
    if (!mesh_load_named(&mesh, "build/dec/MAP1L", "auto00")) return 0;
    for (int f = 0; f < mesh.frame_count && f < 64; f++) mesh_pose_frame(&mesh, f);
    mesh_animate_all(12345);
    float radius = mesh_moving_radius(&mesh);
    if (Drawable *d = r_pool_take()) {
        d->mesh = &mesh;
        d->x = -2000;  // ahead of the first camera
        d->y = -8000;
        d->height = 0;
        d->heading = 1.2f;
        d->radius = mesh.radius > radius ? mesh.radius : radius;
    }
    fuzz_use_track(scene);
    return 0;
}
