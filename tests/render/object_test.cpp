// Object drawing: what one draw queues, for meshes built in the test.  The
// camera sits at (-5000, 0, 500) looking along +x.
#include <cmath>

#include "mesh_builder.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Corners of two triangle lists agree to a small tolerance.
void expect_same_triangles(const std::vector<QueuedTri> &a, const std::vector<QueuedTri> &b, float tol = 0.01f) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) {
        const float pa[] = {a[i].x0, a[i].y0, a[i].x1, a[i].y1, a[i].x2, a[i].y2, a[i].u0, a[i].v0, a[i].u1, a[i].v1};
        const float pb[] = {b[i].x0, b[i].y0, b[i].x1, b[i].y1, b[i].x2, b[i].y2, b[i].u0, b[i].v0, b[i].u1, b[i].v1};
        for (int k = 0; k < 10; k++) EXPECT_NEAR(pa[k], pb[k], tol) << i << " " << k;
        EXPECT_NEAR(a[i].w0 / b[i].w0, 1.0f, 1e-4f);
        EXPECT_NEAR(a[i].w2 / b[i].w2, 1.0f, 1e-4f);
    }
}

TEST_F(ObjectTest, AFaceIsDrawnWhenItsStoredNormalPointsAwayFromTheCamera) {
    TestMesh down, up;
    down.floor(0, -2000, 4000, 2000, 0, 0);
    up.floor(0, -2000, 4000, 2000, 0, 0);
    up.normals[1] = 1;  // the normal points toward the camera above it
    Drawable a = drawable(down.build()), b = drawable(up.build());
    EXPECT_EQ(capture(&a).size(), 2u);
    EXPECT_EQ(capture(&b).size(), 0u);
    g_rset.cull = 0;  // GV_CULL=0
    EXPECT_EQ(capture(&b).size(), 2u);
    // A face without a normal is never culled.
    up.normals[1] = 0;
    g_rset.cull = 1;
    EXPECT_EQ(capture(&b).size(), 2u);
}

TEST_F(ObjectTest, TheRigidAndThePartPathGiveTheSameTriangles) {
    TestMesh m;
    m.floor(0, -2000, 4000, 2000, 0, 0);
    m.floor(1000, -500, 2000, 500, 300, 0);
    Drawable d = drawable(m.build(), 200, 300, 10);
    d.heading = 0.3f;
    std::vector<QueuedTri> rigid = capture(&d);
    PartMotion still{};
    d.motion = &still;
    std::vector<QueuedTri> part = capture(&d);
    expect_same_triangles(rigid, part);
    // A pitch or roll also goes by the part path; with both zero the
    // results are the rigid ones.
    d.motion = nullptr;
    d.pitch = 1e-30f;
    expect_same_triangles(rigid, capture(&d));
}

TEST_F(ObjectTest, TheDirectPathOfACameraFacingObjectMatchesTheTurnedRigidOne) {
    TestMesh m;
    int a = m.vertex(-500, 0, 0, 0, 0), b = m.vertex(500, 0, 0, 255, 0), c = m.vertex(500, 1000, 0, 255, 255),
        e = m.vertex(-500, 1000, 0, 0, 255);
    m.face({a, b, c, e}, 0, 0, 0, 1);
    Drawable rigid = drawable(m.build());
    rigid.heading = -kPi / 2;  // mesh x to world -y, as the camera's right axis here
    Drawable facing = drawable(&m.mesh);
    facing.mode = 1;
    facing.heading = 2.0f;     // not used by an object facing the camera
    std::vector<QueuedTri> r = capture(&rigid), f = capture(&facing);
    EXPECT_EQ(r.size(), 2u);
    expect_same_triangles(r, f, 0.05f);
    // A puff shows its face whatever its heading, even with the normal toward the camera.
    m.normals[2] = -1;
    for (float h : {0.0f, 1.0f, 3.0f}) {
        facing.heading = h;
        expect_same_triangles(capture(&facing), f, 0.05f);
    }
}

TEST_F(ObjectTest, WholeObjectsAreCulledBeforeTheirFaces) {
    TestMesh m;
    m.floor(-1000, -1000, 1000, 1000, 0, 0);
    m.build();
    struct Case {
        const char *name;
        float x, y, radius, range, depth;
        size_t tris;
    };
    const Case cases[] = {
        {"in view", 0, 0, 1500, 140000, 0, 2},
        {"out of range", 0, 0, 1500, 1000, 0, 0},
        {"behind", -9000, 0, 1500, 140000, 0, 0},
        {"beyond the far distance", 0, 0, 1500, 140000, 3000, 0},
        {"reaching past the far distance", 0, 0, 1500, 140000, 5500, 2},
        {"outside the view cone", 0, 30000, 1500, 140000, 0, 0},
    };
    for (const Case &c : cases) {
        g_rset.r_piece_range = c.range;
        g_rset.r_draw_depth = c.depth;
        Drawable d = drawable(&m.mesh, c.x, c.y);
        d.radius = c.radius;
        EXPECT_EQ(capture(&d).size(), c.tris) << c.name;
    }
}

TEST_F(ObjectTest, FacesGoToTheirPassAndMaterialWordsPickTheirSlot) {
    TestMesh m;
    m.floor(0, -2000, 1000, 0, 0, 0);          // solid
    m.floor(1000, -2000, 2000, 0, 0, 16);      // see-through, slot 1
    m.floor(2000, -2000, 3000, 0, 0, -7);      // -15..-1: slot 0
    m.floor(3000, -2000, 4000, 0, 0, -16);     // below -15: never drawn
    m.floor(0, 0, 1000, 2000, 0, 16 * 900);    // past the loaded slots
    m.floor(1000, 0, 2000, 2000, 0, 2 * 16);   // untextured, routine 128: its flat colour
    m.flags[5] = 0x1234;
    Drawable d = drawable(m.build());
    std::vector<QueuedTri> p0 = capture(&d, 1, 0), p1 = capture(&d, 1, 1);
    EXPECT_EQ(p0.size(), 6u);
    EXPECT_EQ(p1.size(), 2u);
    EXPECT_EQ(p1[0].material, &mat_table[1]);
    EXPECT_EQ(p0[2].material, &mat_table[0]);
    EXPECT_EQ(p0[4].flat, 0x34);
    EXPECT_EQ(p0[0].flat, -1);
    // An untextured material of another routine is not drawn.
    mat_table[2].routine = MAT_SOLID;
    EXPECT_EQ(capture(&d, 1, 0).size(), 4u);
}

TEST_F(ObjectTest, PiecesKeepTheirMaterialFlagsAndSkipTheWrongPass) {
    auto *scene = (Scene *)mem_calloc(1, sizeof(Scene));
    TestMesh solid, see;
    solid.floor(0, -2000, 4000, 2000, 0, 0);
    see.floor(0, -2000, 4000, 2000, 0, 16);
    scene->pieces[0] = drawable(solid.build());
    scene->pieces[1] = drawable(see.build());
    scene->piece_count = 2;
    scene_current = scene;
    EXPECT_EQ(capture(&scene->pieces[1], 1, 0).size(), 0u);
    EXPECT_EQ(capture(&scene->pieces[0], 0, 1).size(), 0u);
    EXPECT_EQ(r_object_material_flags(0), R_MATFLAG_KNOWN | R_MATFLAG_PASS0);
    EXPECT_EQ(r_object_material_flags(1), R_MATFLAG_KNOWN | R_MATFLAG_SEE);
    EXPECT_EQ(capture(&scene->pieces[1], 1, 1).size(), 2u);
    // The per-object tables: distance, layer, and the ground mark for pieces only.
    r_object_set_ground_mark(1);
    capture(&scene->pieces[0], 0, 0);
    EXPECT_EQ(g_rids.r_id_ground[0], 1);
    EXPECT_FLOAT_EQ(g_rids.r_id_distance[0], 5000.0f * 5000.0f + 500.0f * 500.0f);
    Drawable pool = drawable(&solid.mesh);
    capture(&pool, 7, 0);
    EXPECT_EQ(g_rids.r_id_ground[7], 0);
    // A layered object raises the table's flag, which stays up when the
    // layer goes back to 0.
    EXPECT_EQ(g_rids.r_id_layer_any, 0);
    solid.mesh.layer_flag = 1;
    capture(&pool, 7, 0);
    EXPECT_EQ(g_rids.r_id_layer[7], 1);
    EXPECT_EQ(g_rids.r_id_layer_any, 1);
    solid.mesh.layer_flag = 0;
    capture(&pool, 7, 0);
    EXPECT_EQ(g_rids.r_id_layer[7], 0);
    EXPECT_EQ(g_rids.r_id_layer_any, 1);
    r_object_set_ground_mark(0);
    scene_current = nullptr;
}

TEST_F(ObjectTest, PolygonsOffTheScreenAreDroppedAndThoseBehindTheNearPlaneClipped) {
    TestMesh left, behind;
    left.floor(0, 20000, 2000, 22000, 0, 0);  // world y 20000..22000: left of the view
    behind.floor(-6000, 0, 0, 400, 0, 0);     // from behind the camera to ahead of it
    Drawable l = drawable(left.build()), b = drawable(behind.build());
    l.radius = b.radius = 30000;
    EXPECT_EQ(capture(&l).size(), 0u);
    std::vector<QueuedTri> clipped = capture(&b);
    ASSERT_GE(clipped.size(), 1u);
    for (const QueuedTri &t : clipped)
        for (float w : {t.w0, t.w1, t.w2}) EXPECT_LE(w, 1.0f / 24.0f * 1.0001f);
}

TEST_F(ObjectTest, TheClipperCutsAtTheNearPlaneAndTheFarDistance) {
    const CamVertex quad[4] = {{-50, -10, 10, 0, 0}, {50, -10, 10, 100, 0}, {50, -10, 100, 100, 90}, {-50, -10, 100, 0, 90}};
    r_queue_set_enabled(1);
    r_clip_poly(quad, 4, &mat_table[0], 1);
    ASSERT_EQ(r_queue_count(), 2);
    const QueuedTri &t = r_queue_entries()[0];
    EXPECT_FLOAT_EQ(t.w0, 1.0f / 24.0f);
    // v runs with z: at the near plane it is (24 - 10) / 90 of the way.
    EXPECT_NEAR(t.v0, 14.0f, 1e-4f);
    r_queue_reset_run();
    g_rset.r_draw_depth = 60;
    r_queue_set_enabled(1);
    r_clip_poly(quad, 4, &mat_table[0], 1);
    ASSERT_EQ(r_queue_count(), 2);
    for (int i = 0; i < 2; i++) {
        const QueuedTri &q = r_queue_entries()[i];
        for (float w : {q.w0, q.w1, q.w2}) {
            EXPECT_GE(w, 1.0f / 60.0f * 0.9999f);
            EXPECT_LE(w, 1.0f / 24.0f * 1.0001f);
        }
    }
    r_queue_reset_run();
    const CamVertex gone[3] = {{0, 0, 5, 0, 0}, {10, 0, 5, 0, 0}, {0, 10, 20, 0, 0}};
    r_queue_set_enabled(1);
    r_clip_poly(gone, 3, &mat_table[0], 1);
    EXPECT_EQ(r_queue_count(), 0);
}

TEST_F(ObjectTest, TheScreenPathDropsPolygonsBetweenPixelCentres) {
    const CamVertex poly[3] = {{0, 0, 100, 0, 0}, {0, 0, 100, 0, 0}, {0, 0, 100, 0, 0}};
    const ScreenVertex thin[3] = {{10.6f, 5, 0.01f}, {11.4f, 50, 0.01f}, {11.0f, 60, 0.01f}};
    const ScreenVertex wide[3] = {{10.6f, 5, 0.01f}, {12.4f, 50, 0.01f}, {11.0f, 60, 0.01f}};
    r_queue_set_enabled(1);
    r_screen_poly(poly, thin, 3, 0, &mat_table[0], 1);
    EXPECT_EQ(r_queue_count(), 0);
    r_screen_poly(poly, wide, 3, 0, &mat_table[0], 1);
    EXPECT_EQ(r_queue_count(), 1);
    r_queue_reset_run();
}

// A car: body part 0, front wheel part 1 (pivot z < 0, spinning flag 0x800),
// rear wheel part 2.
struct Car {
    TestMesh m;
    int corner;  // a wheel vertex 100 above the front wheel's pivot
    Car() {
        m.mesh.part_count = 3;
        m.mesh.parts[1] = MeshPart{0, 0, 0, 0, 0x800, 0, 650, 0, -1000};
        m.mesh.parts[2] = MeshPart{0, 0, 0, 0, 0, 0, 650, 0, 1000};
        m.floor(-600, -1500, 600, 1500, 300, 0, 0);       // body, textured
        m.floor(-600, -1500, 600, 1500, 400, 2 * 16, 0);  // body, flat colour
        corner = m.vertex(650, 100, -1000, 0, 0);
        int b = m.vertex(650, 100, -1100, 0, 0), c = m.vertex(650, -100, -1100, 0, 0);
        m.face({corner, b, c}, 0, 0, 0, 0, 1);
        int d = m.vertex(650, 100, 1000), e = m.vertex(650, 100, 900), f = m.vertex(650, -100, 900);
        m.face({d, e, f}, 0, 0, 0, 0, 2);
        m.build();
    }
};

std::vector<float> factors(const std::vector<QueuedTri> &t) {
    std::vector<float> out;
    for (const QueuedTri &q : t) out.push_back(q.depth_factor);
    return out;
}

TEST_F(ObjectTest, WheelsAndFlatBodyFacesGetTheirDepthBias) {
    Car car;
    PartMotion pm{};
    Drawable d = drawable(&car.m.mesh, 0, 0, 0);
    d.motion = &pm;
    EXPECT_EQ(factors(capture(&d)), (std::vector<float>{1.0f, 1.0f, 0.96f, 0.96f, 1.045f, 1.03f}));
    // A flagged wheel close beside the rear one: the rear wheel is paired.
    car.m.mesh.part_count = 4;
    car.m.mesh.parts[3] = MeshPart{0, 0, 0, 0, 0x200, 0, 640, 0, 1004};
    EXPECT_EQ(factors(capture(&d)), (std::vector<float>{1.0f, 1.0f, 0.96f, 0.96f, 1.045f, 1.0f}));
    // On the other side or 8 away it does not pair.
    car.m.mesh.parts[3].pivot_z = 1008;
    EXPECT_EQ(factors(capture(&d)).back(), 1.03f);
    car.m.mesh.parts[3].pivot_x = -640;
    car.m.mesh.parts[3].pivot_z = 1000;
    EXPECT_EQ(factors(capture(&d)).back(), 1.03f);
    g_rset.wheel_bias = 0;  // GV_NOWHEELBIAS
    EXPECT_EQ(factors(capture(&d)), (std::vector<float>(6, 1.0f)));
}

TEST_F(ObjectTest, WheelsSpinSteerAndTravelAboutTheirPivot) {
    Car car;
    PartMotion pm{};
    pm.spin = kPi / 2;
    Drawable d = drawable(&car.m.mesh);
    d.motion = &pm;
    std::vector<QueuedTri> spun = capture(&d);
    // The same car with the front wheel's corner moved by hand: the spin
    // turns (dy, dz) = (100, 0) into (0, 100).
    Car moved;
    float *v = &moved.m.vertices[moved.corner * 3];
    v[1] = 0;
    v[2] = -900;
    Drawable e = drawable(&moved.m.mesh);
    PartMotion still{};
    e.motion = &still;
    std::vector<QueuedTri> expect = capture(&e);
    ASSERT_EQ(spun.size(), expect.size());
    EXPECT_NEAR(spun[4].x0, expect[4].x0, 0.01f);
    EXPECT_NEAR(spun[4].y0, expect[4].y0, 0.01f);
    EXPECT_NEAR(spun[4].w0 / expect[4].w0, 1.0f, 1e-5f);

    // Flagged wheels: wheel 1 (flags 0x11) spins with wheel_spin[1], is not
    // steered, and travels by wheel_travel[1].
    PartMotion flagged{};
    flagged.wheel_mode = 1;
    flagged.part_flags[1] = 0x11;
    flagged.wheel_spin[1] = kPi / 2;
    flagged.wheel_travel[1] = 50;
    flagged.steer = 0.7f;
    d.motion = &flagged;
    std::vector<QueuedTri> f = capture(&d);
    v[1] = -50;  // (650, 0 - 50, -900)
    std::vector<QueuedTri> fe = capture(&e);
    EXPECT_NEAR(f[4].x0, fe[4].x0, 0.01f);
    EXPECT_NEAR(f[4].y0, fe[4].y0, 0.01f);
}

TEST_F(ObjectTest, BodyPartsTiltAndDrop) {
    TestMesh m;
    m.floor(0, -2000, 4000, 2000, 0, 0);
    Drawable d = drawable(m.build());
    PartMotion pm{};
    pm.body_drop = 200;
    d.motion = &pm;
    std::vector<QueuedTri> dropped = capture(&d);
    Drawable lower = drawable(&m.mesh, 0, 0, -200);
    expect_same_triangles(dropped, capture(&lower));
}

TEST_F(ObjectTest, ReflectiveFacesTakeTheirCoordinatesFromTheViewAndTheNormal) {
    make_material(3, MAT_REFLECTIVE, 1, [](int, int u, int) { return u; });
    TestMesh m;
    m.mesh.parts[0].has_vertex_normals = 1;
    // A square facing the camera at its height; normals toward the camera.
    int a = m.vertex(0, 400, -100), b = m.vertex(0, 600, -100), c = m.vertex(0, 600, 100), e = m.vertex(0, 400, 100);
    m.face({a, b, c, e}, 3 * 16, 1, 0, 0);
    for (int i = 0; i < 4; i++) m.vertex_normals[i * 3] = -1;
    m.build();
    const float identity[9] = {1, 0, 0, 0, 0, 1, 0, 1, 0};  // mesh y is height, mesh z is world y
    Drawable d = drawable(&m.mesh);
    d.rotation = (float *)identity;
    std::vector<QueuedTri> t = capture(&d);
    ASSERT_EQ(t.size(), 2u);
    // The view runs almost straight back from a face toward the camera:
    // near the texture's centre, a little to one side for the corner on the
    // camera's right (world y -100), the other side for the corner on its left.
    EXPECT_GT(t[0].u0, 123.0f);
    EXPECT_LT(t[0].u0, 127.0f);
    EXPECT_GT(t[0].u2, 127.0f);
    EXPECT_LT(t[0].u2, 131.0f);
    g_rset.r_env_material = 0;  // the shared slot's coordinates are 16 times larger
    std::vector<QueuedTri> k = capture(&d);
    EXPECT_NEAR(k[0].u0, t[0].u0 * 16.0f, 0.1f);
}

TEST_F(ObjectTest, BadMeshesAndIdsStayInsideTheirTables) {
    TestMesh m;
    m.floor(0, -2000, 4000, 2000, 0, 0);
    m.floor(0, -2000, 4000, 2000, 0, 0);
    m.corners[4 + 2] = 99;  // a corner past the vertices
    m.floor(0, -2000, 4000, 2000, 0, 0);
    m.corners[8 + 1] = -1;  // a missing corner within the sides
    m.sides.push_back(0);   // (the builder's vectors stay consistent)
    m.sides.pop_back();
    Drawable d = drawable(m.build());
    EXPECT_EQ(capture(&d, 5000).size(), 2u);
    EXPECT_EQ(capture(&d, 40000).size(), 2u);
    EXPECT_EQ(capture(&d, -1).size(), 2u);
    d.x = NAN;
    capture(&d);
    d.x = 0;
    d.heading = INFINITY;
    capture(&d);
    Mesh empty{};
    Drawable none = drawable(&empty);
    EXPECT_EQ(capture(&none).size(), 0u);
}

}  // namespace
