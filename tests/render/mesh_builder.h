// Meshes built face by face in a test, and a camera that captures what the
// object drawing queues.
#pragma once

#include <vector>

#include "render/object.h"
#include "render/scene_render.h"
#include "render_fixture.h"
#include "world/mesh.h"
#include "world/scene.h"

struct TestMesh {
    std::vector<float> vertices, normals, vertex_normals;
    std::vector<uint8_t> sides, parts;
    std::vector<int32_t> corners, materials;
    std::vector<int16_t> flags, uv;
    Mesh mesh{};

    TestMesh() {
        mesh.part_count = 1;
        mesh.parts[0] = MeshPart{};
    }
    int vertex(float x, float y, float z, int16_t u = 0, int16_t v = 0) {
        vertices.insert(vertices.end(), {x, y, z});
        vertex_normals.insert(vertex_normals.end(), {0, 0, 0});
        uv.insert(uv.end(), {u, v});
        return (int)vertices.size() / 3 - 1;
    }
    // A face of three or four corners with its stored normal.
    int face(std::vector<int> c, int material_word, float nx, float ny, float nz, int part = 0, int16_t face_flags = 0) {
        sides.push_back((uint8_t)c.size());
        for (int k = 0; k < 4; k++) corners.push_back(k < (int)c.size() ? c[k] : -1);
        normals.insert(normals.end(), {nx, ny, nz});
        materials.push_back(material_word);
        flags.push_back(face_flags);
        parts.push_back((uint8_t)part);
        return (int)sides.size() - 1;
    }
    // A flat square in the mesh's x-z plane at height y, seen from above
    // (its stored normal points down).
    void floor(float x0, float z0, float x1, float z1, float y, int material_word, int part = 0) {
        int a = vertex(x0, y, z0, 0, 0), b = vertex(x1, y, z0, 255, 0), c = vertex(x1, y, z1, 255, 255),
            d = vertex(x0, y, z1, 0, 255);
        face({a, b, c, d}, material_word, 0, -1, 0, part);
    }
    Mesh *build() {
        mesh.vertices = vertices.data();
        mesh.vertex_normals = vertex_normals.data();
        mesh.sides = sides.data();
        mesh.face_vertices = corners.data();
        mesh.face_normals = normals.data();
        mesh.face_materials = materials.data();
        mesh.face_flags = flags.data();
        mesh.uv = uv.data();
        mesh.face_parts = parts.data();
        mesh.vertex_count = (int32_t)vertices.size() / 3;
        mesh.face_count = (int32_t)sides.size();
        return &mesh;
    }
};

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
