// Meshes built face by face in a test (TestMesh), and a camera that
// captures what the object drawing queues.
#pragma once

#include <vector>

#include "render/object.h"
#include "render/scene_render.h"
#include "render_fixture.h"
#include "test_mesh.h"
#include "world/mesh.h"
#include "world/scene.h"

struct ObjectTest : RenderTest {
    CameraPose cam{-5000, 0, 500, 0, 0, 0};
    void *kept_worker = nullptr;

    void SetUp() override {
        RenderTest::SetUp();
        set_frame(320, 200);
        g_geom.horizon = 130;
        clear_frame();
        make_material(0, MAT_SOLID, 1, [](int, int u, int v) { return (u + v) & 255; });
        make_material(1, MAT_SEE_THROUGH, 1, [](int, int u, int) { return 1 + (u & 63); });
        make_flat_material(2);
        r_set_camera(&cam);
        // Triangles stay in the queue, where the test reads them.
        kept_worker = app_slot_get(SLOT_FILLER);
        app_slot_set(SLOT_FILLER, nullptr);
        env_set("GV_ONETHREAD", "1");
        r_queue_reset_run();
    }
    void TearDown() override {
        r_queue_reset_run();
        env_unset("GV_ONETHREAD");
        app_slot_set(SLOT_FILLER, kept_worker);
        RenderTest::TearDown();
    }
    // The triangles one draw queues.
    std::vector<QueuedTri> capture(Drawable *d, int id = 1, int pass = 0) {
        r_queue_reset_run();
        r_queue_set_enabled(1);
        r_set_camera(&cam);
        r_draw_object(d, id, pass, &cam);
        std::vector<QueuedTri> out(r_queue_entries(), r_queue_entries() + r_queue_count());
        r_queue_reset_run();
        r_queue_set_enabled(0);
        return out;
    }
    static Drawable drawable(Mesh *m, float x = 0, float y = 0, float h = 0) {
        Drawable d{};
        d.mesh = m;
        d.x = x;
        d.y = y;
        d.height = h;
        d.radius = 6000;
        return d;
    }
};
