// Single triangles into a 32 x 32 frame: coverage, lanes, texels, see-through,
// fog, the depth rules, and the common-case loop against the general one.
#include <cmath>
#include <cstdlib>

#include "render_fixture.h"

namespace {

using FillerTest = RenderTest;

// Which pixels a triangle draws, on a clear frame.
std::vector<int> drawn_by(const QueuedTri &t) {
    RenderTest::clear_frame();
    r_fill_tri(&t, 0xFF);
    std::vector<int> out;
    for (int i = 0; i < RenderTest::W() * RenderTest::H(); i++) out.push_back(g_fb.object_id[i] >= 0);
    return out;
}

Material *plain_texture(RenderTest *t, int slot = 1) {
    return t->make_material(slot, MAT_SOLID, 1, [](int, int u, int v) { return (u + 3 * v) & 255; });
}

TEST_F(FillerTest, TwoTrianglesOfAQuadCoverItAndShareOnlyTheCentresOnTheirEdge) {
    Material *m = plain_texture(this);
    // The diagonal from (4, 4) to (20, 20) passes through pixel centres.
    QueuedTri a = make_tri(4, 4, 20, 4, 20, 20, 0.01f, m, 1);
    QueuedTri b = make_tri(4, 4, 20, 20, 4, 20, 0.01f, m, 2);
    std::vector<int> da = drawn_by(a), db = drawn_by(b);
    for (int y = 0; y < H(); y++)
        for (int x = 0; x < W(); x++) {
            bool inside = x >= 4 && x < 20 && y >= 4 && y < 20;
            bool on_edge = inside && x == y;
            size_t i = at(x, y);
            EXPECT_EQ(da[i] || db[i], inside) << x << "," << y;
            // Both triangles draw a pixel whose centre lies on the shared edge.
            EXPECT_EQ(da[i] && db[i], on_edge) << x << "," << y;
        }
}

TEST_F(FillerTest, DegenerateAndOffScreenTrianglesDrawNothing) {
    Material *m = plain_texture(this);
    const QueuedTri cases[] = {
        make_tri(4, 4, 10, 10, 16, 16, 0.01f, m, 1),          // a line
        make_tri(5, 5, 5, 5, 5, 5, 0.01f, m, 1),              // a point
        make_tri(-30, 2, -10, 8, -20, 20, 0.01f, m, 1),       // left of the frame
        make_tri(40, 2, 60, 8, 50, 20, 0.01f, m, 1),          // right of it
        make_tri(2, -30, 8, -10, 20, -20, 0.01f, m, 1),       // above
        make_tri(2, 33, 8, 50, 20, 40, 0.01f, m, 1),          // below
        make_tri(4.6f, 4.6f, 5.4f, 4.6f, 5.0f, 5.4f, 0.01f, m, 1),  // misses every pixel centre
    };
    for (const QueuedTri &t : cases) {
        clear_frame();
        FrameCopy before = copy_frame();
        r_fill_tri(&t, 0xFF);
        EXPECT_TRUE(copy_frame() == before);
    }
}

TEST_F(FillerTest, RowsBelowTheViewAreNeverDrawn) {
    Material *m = plain_texture(this);
    g_geom.view_height = 20;
    std::vector<int> d = drawn_by(make_tri(2, 2, 30, 2, 16, 31, 0.01f, m, 1));
    for (int y = 20; y < H(); y++)
        for (int x = 0; x < W(); x++) EXPECT_FALSE(d[at(x, y)]);
    EXPECT_TRUE(d[at(16, 19)]);
}

TEST_F(FillerTest, EveryLaneSetTogetherDrawsTheAllRowsPicture) {
    Material *m = plain_texture(this);
    Material *see = make_material(2, MAT_SEE_THROUGH, 1, [](int, int u, int) { return u; });
    TriStream s(11, {m, see}, W(), H());
    std::vector<QueuedTri> tris;
    for (int i = 0; i < 60; i++) tris.push_back(s.next());
    clear_frame();
    for (const QueuedTri &t : tris) r_fill_tri(&t, 0xFF);
    FrameCopy all = copy_frame();
    // Row classes of one row, of bands of 4 rows (the frame's eighth) and of
    // 3 rows (the classes come round again at row 24).
    for (int class_rows : {1, 3, 4})
        for (int lanes : {2, 3, 4, 8}) {
            g_rset.class_rows = class_rows;
            clear_frame();
            for (const QueuedTri &t : tris)
                for (int j = 0; j < lanes; j++) r_fill_tri(&t, r_lane_mask(lanes, j));
            EXPECT_TRUE(copy_frame() == all) << lanes << " lanes, classes of " << class_rows << " rows";
        }
}

TEST_F(FillerTest, ALaneMaskTouchesOnlyItsRows) {
    Material *m = plain_texture(this);
    QueuedTri t = make_tri(-5, -5, 60, -5, -5, 60, 0.01f, m, 1);
    clear_frame();
    r_fill_tri(&t, r_lane_mask(3, 1));  // 0x92: row classes 1, 4 and 7
    for (int y = 0; y < H(); y++) {
        bool lane = (0x92 >> (y & 7)) & 1;
        EXPECT_EQ(g_fb.object_id[at(0, y)] >= 0, lane) << y;
    }
    EXPECT_EQ(r_lane_mask(3, 1) & 0x80, 0x80u);  // row class 7 is lane 1
    EXPECT_EQ(r_lane_mask(3, 2) & 0x20, 0x20u);  // row class 5 is lane 2
}

// Bands of 4 rows: class k is rows 4k..4k+3.  A triangle on rows 2..6 lies
// in classes 0 and 1 only.
TEST_F(FillerTest, ALaneMaskOfBandsTouchesOnlyItsBands) {
    Material *m = plain_texture(this);
    g_rset.class_rows = 4;
    const QueuedTri tall = make_tri(-5, -5, 60, -5, -5, 60, 0.01f, m, 1);
    const QueuedTri low = make_tri(-5, 2, 60, 2, -5, 7, 0.01f, m, 1);
    struct Case {
        const QueuedTri *t;
        uint32_t mask;
        std::vector<int> rows;  // the rows drawn in column 0
    };
    const Case cases[] = {
        {&tall, 0x92, {4, 5, 6, 7, 16, 17, 18, 19, 28, 29, 30, 31}},
        {&low, 0x01, {2, 3}},
        {&low, 0x02, {4, 5, 6}},
        {&low, 0xFC, {}},
    };
    for (const Case &c : cases) {
        clear_frame();
        r_fill_tri(c.t, c.mask);
        std::vector<int> drawn;
        for (int y = 0; y < H(); y++)
            if (g_fb.object_id[at(0, y)] >= 0) drawn.push_back(y);
        EXPECT_EQ(drawn, c.rows) << "mask " << c.mask;
    }
}

TEST_F(FillerTest, TexelCoordinatesAreClampedIntoTheTexture) {
    Material *m = make_material(1, MAT_SOLID, 1, [](int, int u, int v) { return v == 0 ? u : 7; });
    struct Case {
        float u;
        int expect;
    };
    for (Case c : {Case{300, 255}, Case{1000, 255}, Case{-50, 0}, Case{12.5f, 12}}) {
        QueuedTri t = make_tri(0, 0, 40, 0, 0, 40, 0.01f, m, 1);
        t.u0 = t.u1 = t.u2 = c.u;
        t.v0 = t.v1 = t.v2 = -20;  // row 0 after the clamp
        clear_frame();
        r_fill_tri(&t, 0xFF);
        EXPECT_EQ(g_fb.palette_index[at(3, 3)], c.expect) << c.u;
        EXPECT_EQ(g_fb.colour[at(3, 3)], trk_palette.colour[c.expect]);
    }
}

TEST_F(FillerTest, CutOutTexelZeroTouchesNoBuffer) {
    Material *m = make_material(1, MAT_CUTOUT, 1, [](int, int u, int) { return u < 128 ? 0 : 9; });
    QueuedTri t = make_tri(0, 0, 40, 0, 0, 40, 0.01f, m, 3);
    t.u0 = t.u1 = t.u2 = 10;  // all texel 0
    clear_frame();
    FrameCopy before = copy_frame();
    r_fill_tri(&t, 0xFF);
    EXPECT_TRUE(copy_frame() == before);
    t.u0 = t.u1 = t.u2 = 200;  // all texel 9, and the cut-out depth bias
    r_fill_tri(&t, 0xFF);
    EXPECT_EQ(g_fb.palette_index[at(2, 2)], 9);
    EXPECT_FLOAT_EQ(g_fb.depth[at(2, 2)], 0.01f * 1.002f);
}

TEST_F(FillerTest, SeeThroughWithoutATableMixesHalfAndKeepsTheOtherBuffers) {
    Material *m = make_material(1, MAT_SEE_THROUGH, 1, [](int, int, int) { return 40; });
    clear_frame(0xFF204060u);
    g_fb.depth[at(5, 5)] = 0.001f;
    g_fb.object_id[at(5, 5)] = 2;
    g_fb.palette_index[at(5, 5)] = 17;
    FrameCopy before = copy_frame();
    QueuedTri t = make_tri(0, 0, 40, 0, 0, 40, 0.01f, m, 3);
    r_fill_tri(&t, 0xFF);
    FrameCopy after = copy_frame();
    EXPECT_EQ(after.colour[at(5, 5)], r_mix_argb(0xFF204060u, trk_palette.colour[40], 0.5f));
    after.colour = before.colour;
    EXPECT_TRUE(after == before);
}

TEST_F(FillerTest, SeeThroughWithATableOverSkyAndOverASurface) {
    Material *m = make_material(1, MAT_SEE_THROUGH, 1, [](int, int u, int) { return u < 128 ? 5 : 0; });
    for (int r = 0; r < R_BLEND_ROWS; r++)
        for (int d = 0; d < 256; d++) g_blend.rows[r][d] = (uint8_t)((r * 16 + d) & 255);
    g_blend.valid = 1;
    g_blend.row_count = 112;
    // The sky colour is nearest to palette entry 100.
    clear_frame(trk_palette.colour[100] ^ 0x00010000u);
    g_fb.palette_index[at(6, 6)] = 30;  // a surface below
    g_fb.depth[at(6, 6)] = 0.001f;
    g_fb.object_id[at(6, 6)] = 4;
    QueuedTri t = make_tri(0, 0, 40, 0, 0, 40, 0.01f, m, 3);
    t.u0 = t.u1 = t.u2 = 10;
    r_fill_tri(&t, 0xFF);
    EXPECT_EQ(g_fb.palette_index[at(2, 2)], (5 * 16 + 100) & 255);
    EXPECT_EQ(g_fb.colour[at(2, 2)], trk_palette.colour[(5 * 16 + 100) & 255]);
    EXPECT_EQ(g_fb.palette_index[at(6, 6)], 5 * 16 + 30);
    // Neither depth nor id is written.
    EXPECT_EQ(g_fb.depth[at(2, 2)], 0.0f);
    EXPECT_EQ(g_fb.object_id[at(2, 2)], -1);
    EXPECT_EQ(g_fb.object_id[at(6, 6)], 4);
    // Texel 0 skips the pixel; a texel past the row count takes the last row.
    clear_frame(trk_palette.colour[100]);
    t.u0 = t.u1 = t.u2 = 200;
    r_fill_tri(&t, 0xFF);
    EXPECT_EQ(g_fb.palette_index[at(2, 2)], -1);
    Material *high = make_material(2, MAT_SEE_THROUGH, 1, [](int, int, int) { return 200; });
    QueuedTri h = make_tri(0, 0, 40, 0, 0, 40, 0.01f, high, 3);
    r_fill_tri(&h, 0xFF);
    EXPECT_EQ(g_fb.palette_index[at(2, 2)], (111 * 16 + 100) & 255);
}

TEST_F(FillerTest, FogAtItsDistanceTakesOneMinusOneOverE) {
    Material *m = make_flat_material(1);
    const float F = 5000;
    g_rset.r_fog_distance = F;
    QueuedTri t = cover_tri(1.0f / F, m, 3, 77);
    clear_frame();
    r_fill_tri(&t, 0xFF);
    uint32_t expect = r_mix_argb(trk_palette.colour[77], 0xFF2A2434u, 1.0f - std::exp(-1.0f));
    EXPECT_EQ(g_fb.colour[at(9, 9)], expect);
    EXPECT_EQ(g_fb.palette_index[at(9, 9)], -1);
    EXPECT_EQ(g_fb.object_id[at(9, 9)], 3);
    // The share follows 1 - exp(-z / F) and is never more than all fog.
    EXPECT_EQ(r_mix_argb(0xFF000000u, 0xFFFFFFFFu, 1.0f - std::exp(-1.0f)), 0xFFA1A1A1u);
    EXPECT_EQ(r_mix_argb(0xFF102030u, 0xFFFFFFFFu, 7.0f), 0xFFFFFFFFu);
    EXPECT_EQ(r_mix_argb(0xFF102030u, 0xFFFFFFFFu, -1.0f), 0xFF102030u);
    EXPECT_EQ(r_mix_argb(0xFF102030u, 0xFFFFFFFFu, NAN), 0xFF102030u);
}

TEST_F(FillerTest, AnimatedFramesFollowThePhase) {
    Material *m = make_material(1, MAT_SOLID, 4, [](int f, int, int) { return 10 + f; });
    for (int phase : {0, 4096, 8191, 12288, 16383}) {
        QueuedTri t = make_tri(0, 0, 40, 0, 0, 40, 0.01f, m, 1);
        t.phase = phase;
        clear_frame();
        r_fill_tri(&t, 0xFF);
        EXPECT_EQ(g_fb.palette_index[at(3, 3)], 10 + ((phase * 4) >> 14)) << phase;
    }
    QueuedTri t = make_tri(0, 0, 40, 0, 0, 40, 0.01f, m, 1);
    t.phase = -5;  // outside the cycle: frame 0
    clear_frame();
    r_fill_tri(&t, 0xFF);
    EXPECT_EQ(g_fb.palette_index[at(3, 3)], 10);
}

TEST_F(FillerTest, ReflectiveFacesWrapTheirTexelsAndTakeTheEnvironmentSlot) {
    Material *own = make_material(1, MAT_REFLECTIVE, 2, [](int f, int u, int) { return f * 100 + (u & 63); });
    make_material(5, MAT_SOLID, 1, [](int, int u, int v) { return 200 + ((u + v) & 31); });
    QueuedTri t = make_tri(0, 0, 40, 0, 0, 40, 0.01f, own, 1);
    t.u0 = t.u1 = t.u2 = 256 + 7;  // wraps to 7
    t.v0 = t.v1 = t.v2 = 0;
    t.env_phase = 40000;           // frame 1 of 2
    clear_frame();
    r_fill_tri(&t, 0xFF);
    EXPECT_EQ(g_fb.palette_index[at(3, 3)], 107);
    EXPECT_FLOAT_EQ(g_fb.depth[at(3, 3)], 0.01f * 0.998f);
    g_rset.r_env_material = 5;     // every reflective face reads slot 5, wrapped at 128
    t.u0 = t.u1 = t.u2 = 128 + 3;
    clear_frame();
    r_fill_tri(&t, 0xFF);
    EXPECT_EQ(g_fb.palette_index[at(3, 3)], 203);
}

// Bad materials and coordinates draw nothing or something, never outside a buffer.
TEST_F(FillerTest, BadMaterialsAndCoordinatesStayInsideTheBuffers) {
    Material *none = make_material(1, MAT_SOLID, 0, [](int, int, int) { return 1; });
    Material *refl = make_material(2, MAT_REFLECTIVE, 1, [](int, int, int) { return 1; });
    Material small = *plain_texture(this, 3);
    small.frame_size[0] = 300;  // a frame that ends early
    QueuedTri cover = make_tri(-10, -10, 90, -10, -10, 90, 0.01f, none, 1);
    clear_frame();
    FrameCopy before = copy_frame();
    r_fill_tri(&cover, 0xFF);
    EXPECT_TRUE(copy_frame() == before);
    g_rset.r_env_material = 4000;  // no such slot
    cover.material = refl;
    r_fill_tri(&cover, 0xFF);
    EXPECT_TRUE(copy_frame() == before);
    g_rset.r_env_material = 900;   // an empty slot
    r_fill_tri(&cover, 0xFF);
    EXPECT_TRUE(copy_frame() == before);
    // Only texels inside the short frame are drawn.
    cover.material = &small;
    cover.u0 = cover.u1 = cover.u2 = 5;
    cover.v0 = -100; cover.v1 = -100; cover.v2 = 500;
    r_fill_tri(&cover, 0xFF);
    EXPECT_GE(g_fb.object_id[at(0, 0)], 0);
    EXPECT_EQ(g_fb.object_id[at(0, 31)], -1);

    const float nan = NAN, inf = INFINITY;
    const QueuedTri odd[] = {
        make_tri(nan, 0, 10, 0, 0, 10, 0.01f, none, 1),
        make_tri(0, 0, inf, 0, 0, 10, 0.01f, none, 1),
        make_tri(-1e30f, -1e30f, 1e30f, -1e30f, 0, 1e30f, 0.01f, &small, 1),
        make_tri(0, 0, 1e-30f, 30, 1e30f, 31, 0.01f, &small, 1),
        make_tri(0, 0, 10, 0, 0, 10, nan, &small, 1),
    };
    for (QueuedTri t : odd) r_fill_tri(&t, 0xFF);
    // Geometry larger than the buffers: drawing stays within them.
    set_frame(2000, 2000);
    QueuedTri big = make_tri(-10, -10, 3000, -10, -10, 3000, 0.01f, &small, 1);
    big.u0 = big.u1 = big.u2 = 0;
    big.v0 = big.v1 = big.v2 = 0;
    r_fill_tri(&big, 0xFF);
    r_fill_tri_general(&big, 0xFF);
    EXPECT_GE(g_fb.object_id[FRAME_MAX_PIXELS - 1], 0);
}

// --- The depth rules, one table row each ---

struct DepthCase {
    const char *name;
    float O;      // depth already there
    int P;        // id already there
    float D;      // the triangle's depth
    int id;
    int grounded;
    float centre_height, clearance;
    int ground_P, layer_P, layer_id;
    float dist_id, dist_P;
    int tie;
    bool drawn;
};

const DepthCase k_depth_cases[] = {
    // 1. twice as near: drawn whatever the other rules say
    {"twice as near", 0.1f, 3, 0.25f, 4, 0, 0, 60, 0, 1, 1, 0, 0, 1, true},
    // 2. over sky: the plain test
    {"sky, behind", 0.3f, -1, 0.25f, 4, 0, 0, 60, 0, 0, 0, 0, 0, 1, false},
    {"sky, level", 0.25f, -1, 0.25f, 4, 0, 0, 60, 0, 0, 0, 0, 0, 1, true},
    // 3. ground contact: a grounded object's lower pixels show through a
    //    slightly nearer ground piece, not through other objects
    {"ground contact", 0.26f, 3, 0.25f, 4, 1, 10, 100, 1, 0, 0, 5, 5, 1, true},
    {"no ground piece", 0.26f, 3, 0.25f, 4, 1, 10, 100, 0, 0, 0, 5, 5, 1, false},
    {"not grounded", 0.26f, 3, 0.25f, 4, 0, 10, 100, 1, 0, 0, 5, 5, 1, false},
    {"high above the centre", 0.26f, 3, 0.25f, 4, 1, -70, 100, 1, 0, 0, 5, 5, 1, false},
    // b + K at or below zero: no contact (the threshold is unbounded there)
    {"b + K not positive", 0.26f, 3, 0.25f, 4, 1, -61.828125f, 60, 1, 0, 0, 5, 5, 1, false},
    // 4. twice as far: skipped
    {"twice as far", 0.6f, 3, 0.25f, 4, 0, 0, 60, 0, 1, 0, 0, 0, 1, false},
    // 5. tie-break off: the plain test; the later one wins at equal depth
    {"no tie-break", 0.25f, 3, 0.25f, 4, 0, 0, 60, 0, 0, 0, 300, 100, 0, true},
    // 6. layers: layer 0 over layer 1 up to twice as far; layer 1 over 0 only when twice as near
    {"layer 0 over 1, behind", 0.4f, 3, 0.25f, 4, 0, 0, 60, 0, 1, 0, 0, 0, 1, true},
    {"layer 1 over 0, nearer", 0.25f, 3, 0.3f, 4, 0, 0, 60, 0, 0, 1, 0, 0, 1, false},
    {"layer 1 over 0, twice", 0.25f, 3, 0.5f, 4, 0, 0, 60, 0, 0, 1, 0, 0, 1, true},
    // 7. same layer, within 0.01 %: the nearer centre wins
    {"tie, nearer object", 0.25f, 3, 0.2500125f, 4, 0, 0, 60, 0, 0, 0, 100, 200, 1, true},
    {"tie, farther object", 0.25f, 3, 0.2500125f, 4, 0, 0, 60, 0, 0, 0, 300, 200, 1, false},
    {"tie, same distance", 0.25f, 3, 0.2500125f, 4, 0, 0, 60, 0, 0, 0, 200, 200, 1, true},
    {"tie, same object", 0.25f, 4, 0.2499875f, 4, 0, 0, 60, 0, 0, 0, 100, 100, 1, false},
    {"outside the tie band", 0.25f, 3, 0.2499f, 4, 0, 0, 60, 0, 0, 0, 100, 200, 1, false},
    {"tie, no id", 0.25f, 3, 0.2499875f, -1, 0, 0, 60, 0, 0, 0, 0, 200, 1, false},
};

TEST_F(FillerTest, DepthRulesInTheirOrder) {
    Material *m = make_flat_material(1);
    for (const DepthCase &c : k_depth_cases) {
        SCOPED_TRACE(c.name);
        std::memset(&g_rids, 0, sizeof g_rids);
        g_rids.r_id_ground[3] = g_rids.r_id_ground[4] = (uint8_t)c.ground_P;
        if (c.P >= 0) {
            g_rids.r_id_layer[c.P] = (uint8_t)c.layer_P;
            g_rids.r_id_distance[c.P] = c.dist_P;
        }
        if (c.id >= 0 && c.id != c.P) {
            g_rids.r_id_layer[c.id] = (uint8_t)c.layer_id;
            g_rids.r_id_distance[c.id] = c.dist_id;
        }
        g_rids.r_id_layer_any = (uint8_t)(c.layer_P || c.layer_id);
        g_rset.tie_break = c.tie;
        clear_frame();
        g_fb.depth[at(10, 10)] = c.O;
        g_fb.object_id[at(10, 10)] = (int16_t)c.P;
        QueuedTri t = cover_tri(c.D, m, c.id, 9);
        t.grounded = c.grounded;
        t.centre_height = c.centre_height;
        t.clearance = c.clearance;
        r_fill_tri(&t, 0xFF);
        EXPECT_EQ(g_fb.palette_index[at(10, 10)] == 9, c.drawn);
    }
}

TEST_F(FillerTest, CoplanarObjectsTieToTheNearerWhateverTheOrder) {
    Material *m = make_flat_material(1);
    g_rids.r_id_distance[1] = 500;
    g_rids.r_id_distance[2] = 900;
    QueuedTri near = cover_tri(0.02f, m, 1, 11), far = cover_tri(0.02f, m, 2, 22);
    for (int order = 0; order < 2; order++) {
        clear_frame();
        r_fill_tri(order ? &far : &near, 0xFF);
        r_fill_tri(order ? &near : &far, 0xFF);
        EXPECT_EQ(g_fb.palette_index[at(5, 5)], 11) << order;
    }
    // Without the tie-break the later one wins; with the tie mark the
    // decided pixels are magenta.
    g_rset.tie_break = 0;
    clear_frame();
    r_fill_tri(&near, 0xFF);
    r_fill_tri(&far, 0xFF);
    EXPECT_EQ(g_fb.palette_index[at(5, 5)], 22);
    g_rset.tie_break = 1;
    g_rset.tie_mark = 1;
    clear_frame();
    r_fill_tri(&far, 0xFF);
    r_fill_tri(&near, 0xFF);
    EXPECT_EQ(g_fb.colour[at(5, 5)], 0xFFFF00FFu);
    EXPECT_EQ(g_fb.palette_index[at(5, 5)], 11);
}

TEST_F(FillerTest, IdsPastThePerObjectTablesReadAsEmptyEntries) {
    Material *m = make_flat_material(1);
    QueuedTri a = cover_tri(0.02f, m, 20000, 11), b = cover_tri(0.02f, m, 70000, 22);
    clear_frame();
    r_fill_tri(&a, 0xFF);
    r_fill_tri(&b, 0xFF);
    EXPECT_EQ(g_fb.palette_index[at(5, 5)], 22);
    EXPECT_EQ(g_fb.object_id[at(5, 5)], (int16_t)70000);
}

// --- The common-case loop ---

TEST_F(FillerTest, ReducedLoopMatchesTheGeneralLoopBitForBit) {
    Material *solid = plain_texture(this, 1);
    Material *cut = make_material(2, MAT_CUTOUT, 3, [](int f, int u, int v) { return ((u ^ v) + f * 5) % 7 == 0 ? 0 : (u * v + f) & 255; });
    Material *anim = make_material(3, MAT_SOLID, 5, [](int f, int u, int v) { return (u + v * 2 + f * 40) & 255; });
    Material *other = make_material(4, 130, 1, [](int, int u, int v) { return (u * 3 + v) & 255; });
    std::vector<uint8_t> dist_row(256);
    for (int j = 0; j < 256; j++) dist_row[j] = (uint8_t)((j * 5 + 1) & 255);
    set_frame(96, 64);
    std::mt19937 rng(5);
    for (int i = 0; i < 200; i++) {
        g_rids.r_id_distance[i % 12] = (float)(rng() % 4);
        g_rids.r_id_layer[i % 12] = (uint8_t)(rng() % 2);
        g_rids.r_id_ground[i % 12] = (uint8_t)(rng() % 2);
    }
    g_rids.r_id_layer_any = 1;
    for (int round = 0; round < 4; round++) {
        g_rset.tie_break = round != 2;
        g_rset.tie_mark = round == 3;
        TriStream s(100 + round, {solid, cut, anim, other}, W(), H());
        std::vector<QueuedTri> tris;
        for (int i = 0; i < 500; i++) {
            QueuedTri t = s.next();
            if (i % 3 == 0) t.dist_row = dist_row.data();
            tris.push_back(t);
        }
        clear_frame();
        for (const QueuedTri &t : tris) r_fill_tri(&t, 0xFF);
        FrameCopy reduced = copy_frame();
        clear_frame();
        for (const QueuedTri &t : tris) r_fill_tri_general(&t, 0xFF);
        EXPECT_TRUE(copy_frame() == reduced) << "round " << round;
    }
}

TEST_F(FillerTest, DistanceRowIsPickedInStepsOf512Bytes) {
    for (int j = 0; j < R_DISTANCE_TABLE_BYTES; j++) g_dist_table.bytes[j] = (uint8_t)(j >> 9);
    r_pick_dist_row(100, 100, 100);
    EXPECT_EQ(g_rdraw.dist_row, nullptr);  // not loaded
    g_dist_table.loaded = 1;
    g_dist_table.near_distance = 6000;
    g_dist_table.far_distance = 35000;
    struct Case {
        float z;
        int step;
    };
    for (Case c : {Case{6000, 0}, Case{6000 + 29000 / 2, 64}, Case{35000, 127}, Case{900000, 127}, Case{0, 26}}) {
        r_pick_dist_row(c.z, c.z, c.z);
        ASSERT_NE(g_rdraw.dist_row, nullptr);
        EXPECT_EQ(g_rdraw.dist_row - g_dist_table.bytes, c.step * 512) << c.z;
    }
    r_pick_dist_row(NAN, 0, 0);
    EXPECT_TRUE(g_rdraw.dist_row >= g_dist_table.bytes && g_rdraw.dist_row < g_dist_table.bytes + 65536 - 255);
    g_dist_table.far_distance = 6000;  // no span
    r_pick_dist_row(100, 100, 100);
    EXPECT_EQ(g_rdraw.dist_row, nullptr);
}

}  // namespace

// --- The vector paths of the common case against the scalar loop ---

namespace {

// The picture the triangles draw on `path` from a cleared frame.
FrameCopy draw_on_path(int path, const std::vector<QueuedTri> &tris, uint32_t mask) {
    r_fill_set_path(path);
    RenderTest::clear_frame();
    for (const QueuedTri &q : tris) r_fill_tri(&q, mask);
    return RenderTest::copy_frame();
}

}  // namespace

// A binary of these tests built over other loops (test_render_avx512, over
// the emulated AVX-512 ones) names the widest path it must reach, so that it
// cannot quietly hold a narrower one to the scalar loop instead.
TEST(FillerPathTest, TheWidestPathThisBinaryIsBuiltForIsTaken) {
    const char *want = std::getenv("GRAVLIN_TEST_WIDEST_PATH");
    if (!want) GTEST_SKIP() << "no widest path named";
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "the vector paths' set-up needs AVX2";
    EXPECT_EQ(r_fill_set_path(1 << 20), std::atoi(want));
}

// Every path the processor has draws the scalar loop's bits in all four
// buffers: many random triangles over a scene already drawn (so that every
// depth rule is reached), every lane mask, 320 and 640 wide, with layered
// objects and with every layer 0 (where the loops skip the layer test).
// Among them flat-coloured faces (the vector paths' own loop for them),
// with and without a distance row, and a few flat ones on a cut-out
// material, whose index 0 draws nothing.
TEST(FillerPathTest, EveryVectorPathMatchesTheScalarLoopBitForBit) {
    struct PathTest : RenderTest {
        void TestBody() override {}
    } t;
    t.SetUp();
    Material *solid = t.make_material(1, MAT_SOLID, 1, [](int, int u, int v) { return (u * 3 + v * 5) & 255; });
    Material *cut = t.make_material(2, MAT_CUTOUT, 2, [](int f, int u, int v) { return ((u ^ v) + f) % 5 == 0 ? 0 : (u + f) & 255; });
    Material *anim = t.make_material(3, MAT_SOLID, 3, [](int f, int u, int v) { return (u + v * 2 + f * 40) & 255; });
    Material *short_frame = t.make_material(4, MAT_SOLID, 1, [](int, int u, int v) { return (u + v) & 255; });
    short_frame->frame_size[0] = 40000;  // a frame that ends early
    Material *flat = t.make_material(5, MAT_FLAT, 0, [](int, int, int) { return 0; });
    std::vector<uint8_t> dist_row(256);
    for (int j = 0; j < 256; j++) dist_row[j] = (uint8_t)((j * 7 + 3) & 255);
    std::mt19937 rng(9);
    uint8_t layers[24];
    for (int i = 0; i < 24; i++) {
        g_rids.r_id_distance[i] = (float)(rng() % 3);
        layers[i] = (uint8_t)(rng() % 2);
        g_rids.r_id_ground[i] = (uint8_t)(rng() % 2);
    }
    const int best = r_fill_set_path(1 << 20);
    std::vector<int> paths;
    for (int p = R_FILL_SCALAR + 1; p <= best; p++) paths.push_back(p);
    if (paths.empty()) GTEST_SKIP() << "no vector path on this processor";
    const uint32_t masks[] = {0xFF, 0x55, 0xAA, 0x49, 0x92, 0x24, 0x11, 0x22, 0x44, 0x88, 0x01, 0x80, 0x13};
    for (int width : {320, 640}) {
        RenderTest::set_frame(width, width * 5 / 8);
        for (int round = 0; round < 4; round++) {
            g_rset.tie_break = round != 1;
            g_rset.tie_mark = round == 2;
            // Rounds 0 and 2 with layered objects, 3 with every layer 0.
            const bool layered = round == 0 || round == 2;
            for (int i = 0; i < 24; i++) g_rids.r_id_layer[i] = layered ? layers[i] : 0;
            g_rids.r_id_layer_any = layered;
            TriStream s(40 + (uint32_t)round + (uint32_t)width, {solid, cut, anim, short_frame}, RenderTest::W(),
                        RenderTest::H());
            std::vector<QueuedTri> tris;
            for (int i = 0; i < 800; i++) {
                QueuedTri q = s.next();
                q.id = (int)(rng() % 26) - 1;  // the same objects again and again, and no object
                if (i % 4 == 0) q.dist_row = dist_row.data();
                if (i % 9 == 0) q.grounded = 0;
                if (i % 3 == 1) {
                    q.flat = (int)(rng() % 256);
                    q.material = i % 30 == 1 ? cut : flat;
                    if (i % 60 == 1) q.flat = 0;
                }
                tris.push_back(q);
            }
            for (uint32_t mask : masks) {
                const FrameCopy scalar = draw_on_path(R_FILL_SCALAR, tris, mask);
                for (int p : paths) {
                    ASSERT_EQ(r_fill_set_path(p), p);
                    EXPECT_TRUE(draw_on_path(p, tris, mask) == scalar)
                        << "path " << p << ", width " << width << ", round " << round << ", lanes " << mask;
                }
            }
        }
    }
    r_fill_set_path(best);
    t.TearDown();
}

// Texel frames that end early, down to a few bytes: the vector paths read
// only the frame's own bytes (each frame here is exactly its size, for the
// sanitizers) and draw what the scalar loop draws, at both ends of a row.
TEST(FillerPathTest, ShortFramesDrawTheScalarLoopsPixelsOnEveryPath) {
    struct PathTest : RenderTest {
        void TestBody() override {}
    } t;
    t.SetUp();
    const int best = r_fill_set_path(1 << 20);
    RenderTest::set_frame(320, 200);
    std::vector<uint8_t> dist_row(256);
    for (int j = 0; j < 256; j++) dist_row[j] = (uint8_t)(255 - j);
    for (int size : {1, 3, 4, 5, 255, 257, 40001, 65535}) {
        std::vector<uint8_t> texels((size_t)size);
        for (int k = 0; k < size; k++) texels[(size_t)k] = (uint8_t)(k * 37 + 1);
        texels[(size_t)size - 1] = 0;  // a cut-out hole in the last byte
        for (int routine : {MAT_SOLID, MAT_CUTOUT}) {
            Material &m = mat_table[7];
            m = Material{};
            m.routine = routine;
            m.width = m.height = 256;
            m.frame_count = 1;
            m.texels = m.frame[0] = texels.data();
            m.data_size = m.frame_size[0] = size;
            mat_count = 8;
            std::mt19937 rng((uint32_t)size);
            std::vector<QueuedTri> tris;
            for (int i = 0; i < 120; i++) {
                const float x = (float)(rng() % 360) - 20, y = (float)(rng() % 220) - 10, d = 2.0f + (float)(rng() % 60);
                QueuedTri q = make_tri(x, y, x + d, y + (float)(rng() % 9), x + (float)(rng() % 30), y + d, 0.01f, &m, i % 7);
                // Texel coordinates over the whole texture and past it.
                q.u0 = (float)(rng() % 320) - 30; q.v0 = (float)(rng() % 320) - 30;
                q.u1 = (float)(rng() % 320) - 30; q.v1 = (float)(rng() % 320) - 30;
                q.u2 = (float)(rng() % 320) - 30; q.v2 = (float)(rng() % 320) - 30;
                q.w0 = 0.001f * (float)(1 + rng() % 9);
                q.dist_row = i % 2 ? dist_row.data() : nullptr;
                tris.push_back(q);
            }
            const FrameCopy scalar = draw_on_path(R_FILL_SCALAR, tris, 0xFF);
            for (int p = R_FILL_SCALAR + 1; p <= best; p++) {
                EXPECT_TRUE(draw_on_path(p, tris, 0xFF) == scalar) << "path " << p << ", frame of " << size << " bytes";
            }
        }
    }
    r_fill_set_path(best);
    t.TearDown();
}

// Triangles flush with the frame's last column and last row, one pixel wide
// or high, 16 wide and just under, and with
// awkward values (-0, huge corners, a W that reaches 0, infinity or NaN
// across the triangle, texel positions past the 16.16 range), in a frame
// that fills the buffers so that its last pixel is theirs, over short
// frames of texels each exactly its size, and some of them flat-coloured:
// every path stays inside the buffers and the texels (for the sanitizers)
// and draws the scalar loop's bits.
TEST(FillerPathTest, EdgeAndExtremeTrianglesMatchTheScalarLoopAtTheBuffersEnd) {
    struct PathTest : RenderTest {
        void TestBody() override {}
    } t;
    t.SetUp();
    const int best = r_fill_set_path(1 << 20);
    RenderTest::set_frame(FRAME_MAX_WIDTH, FRAME_MAX_HEIGHT);
    ASSERT_EQ(RenderTest::W() * RenderTest::H(), FRAME_MAX_PIXELS);
    const float R = (float)FRAME_MAX_WIDTH, B = (float)FRAME_MAX_HEIGHT, nz = -0.0f;
    struct Corners {
        float x0, y0, x1, y1, x2, y2;
    };
    const Corners shapes[] = {
        {R - 40, B - 10, R, B - 8, R - 20, B},              // the bottom right corner
        {R - 8, B - 40, R, B - 40, R, B},                   // flush with the last column and row
        {R - 50, B, R, B - 50, R, B},                       // over the buffers' last pixel
        {0, B - 1, R, B - 0.1f, R / 2, B},                  // the last row only
        {R - 0.8f, 0, R - 0.2f, 0, R - 0.5f, B},            // the last column only
        {R - 0.5f, B - 30.5f, R + 0.5f, B - 30.5f, R, B},   // edges through the last centres
        {R - 16, 10, R, 10, R - 16, 30},                    // 16 wide, to the right edge
        {R - 15.99f, 40, R, 40, R - 15.99f, 60},            // just under 16 wide
        {R - 17, 70, R + 1, 71, R - 17, 72.5f},             // a few one-span rows past the edge
        {R - 9, B - 3, R + 3, B - 2.6f, R - 9, B + 2},      // one span at the very end
        {nz, nz, 20, nz, nz, 20},                           // -0 corners
        {nz, B - 20, R, B, nz, B},                          // -0 and the last row
        {-1e30f, B - 5, 1e30f, B - 4, 0, 1e30f},            // huge corners
        {-3e38f, -3e38f, 3e38f, -3e38f, R, 3e38f},          // an area past the float range
        {0, B - 0.5f, R, B - 0.5f, R, B - 0.5f + 2e-9f},    // a sliver barely above the least area
        {R - 64, B - 64, R - 1e-3f, B - 32, R - 64, B},     // a long edge just short of the last column
    };
    struct Values {
        float w0, w1, w2, u0, v0, u1, v1, u2, v2;
    };
    const Values values[] = {
        {0.01f, 0.012f, 0.009f, 0, 0, 255, 0, 0, 255},                  // ordinary
        {1e-30f, 1e30f, 0.01f, 10, 20, 200, 30, 40, 250},               // W overflows across it
        {0.01f, -0.01f, 0.01f, 0, 0, 255, 255, 0, 255},                 // W crosses 0
        {nz, 0.0f, 0.01f, 5, 5, 100, 100, 200, 7},                      // W of 0 at two corners
        {0.01f, 0.01f, 0.01f, 32767.9f, -32768, 32767.9f, -32768, 32767, 32767},  // the 16.16 limits
        {0.01f, 0.02f, 0.005f, 1e30f, -1e30f, -1e30f, 1e30f, 3e38f, -3e38f},      // far past them
        {0.02f, 0.02f, 0.02f, nz, nz, nz, 255.99f, 255.99f, nz},        // -0 and the texture's edge
        {3e38f, 3e38f, 1e-38f, 1, 2, 3, 4, 5, 6},                       // the float range's ends
        {nz, nz, nz, 1, 2, 3, 4, 5, 6},                                 // W -0 at the corners
    };
    std::vector<uint8_t> dist_row(256);
    for (int j = 0; j < 256; j++) dist_row[j] = (uint8_t)((j * 11 + 5) & 255);
    const uint32_t masks[] = {0xFF, 0x80, 0x01, 0x13};
    for (int size : {4, 301, 40001, 65536}) {
        std::vector<uint8_t> texels((size_t)size);
        for (int k = 0; k < size; k++) texels[(size_t)k] = (uint8_t)(k % 7 == 3 ? 0 : k * 29 + 1);
        texels[(size_t)size - 1] = 0;  // a cut-out hole in the last byte
        Material *mats[2];
        for (int k = 0; k < 2; k++) {
            Material &m = mat_table[7 + k];
            m = Material{};
            m.routine = k ? MAT_CUTOUT : MAT_SOLID;
            m.width = m.height = 256;
            m.frame_count = 1;
            m.texels = m.frame[0] = texels.data();
            m.data_size = m.frame_size[0] = size;
            mats[k] = &m;
        }
        mat_count = 9;
        std::vector<QueuedTri> tris;
        int n = 0;
        for (const Corners &c : shapes)
            for (const Values &v : values) {
                QueuedTri q = make_tri(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, 0.01f, mats[n % 2], n % 13 - 1);
                q.w0 = v.w0; q.w1 = v.w1; q.w2 = v.w2;
                q.u0 = v.u0; q.v0 = v.v0; q.u1 = v.u1; q.v1 = v.v1; q.u2 = v.u2; q.v2 = v.v2;
                q.dist_row = n % 3 == 0 ? dist_row.data() : nullptr;
                if (n % 5 == 2) q.flat = (n * 37) & 255;
                tris.push_back(q);
                n++;
            }
        // Wide ones over the last row's last k columns, textured and flat:
        // a run of pixels that starts at every column near the buffers' end.
        for (int k = 1; k <= 17; k++) {
            const float l = R - (float)k;
            QueuedTri q = make_tri(l, B - 1, R + 20, B - 1, l, B + 1, 0.01f, mats[k % 2], k % 13 - 1);
            q.dist_row = k % 3 == 0 ? dist_row.data() : nullptr;
            tris.push_back(q);
            q.material = mats[0];
            q.flat = (k * 53) & 255;
            tris.push_back(q);
        }
        // W -0 at every pixel (corner 0 above and left of them all, the area
        // negative), alone on the sky.
        tris.push_back(make_tri(300, 200, 310, 240, 340, 240, nz, mats[0], 3));
        // Small ones about the bottom right corner, their corners on pixel
        // centres and edges, over and under each other.
        std::mt19937 rng((uint32_t)size);
        for (int i = 0; i < 300; i++) {
            auto near_edge = [&](float edge) { return edge - (float)(rng() % 80) * 0.5f + 4.0f; };
            const float x = near_edge(R), y = near_edge(B);
            QueuedTri q = make_tri(x, y, x + (float)(rng() % 40) * 0.5f - 10, y + (float)(rng() % 9) * 0.5f,
                                   x + (float)(rng() % 24) * 0.5f - 6, y + (float)(rng() % 30) * 0.5f - 15, 0.01f,
                                   mats[i % 2], (int)(rng() % 14) - 1);
            q.w0 = 0.001f * (float)(1 + rng() % 20);
            q.w1 = 0.001f * (float)(1 + rng() % 20);
            q.u0 = (float)(rng() % 600) - 150; q.v0 = (float)(rng() % 600) - 150;
            q.u1 = (float)(rng() % 600) - 150; q.v1 = (float)(rng() % 600) - 150;
            q.dist_row = i % 3 == 1 ? dist_row.data() : nullptr;
            if (i % 5 == 4) q.flat = (int)(rng() % 256);
            tris.push_back(q);
        }
        for (uint32_t mask : masks) {
            const FrameCopy scalar = draw_on_path(R_FILL_SCALAR, tris, mask);
            if (size == 65536 && (mask & 0x80)) {
                EXPECT_GE(scalar.index.back(), 0);  // the buffers' last pixel is drawn
            }
            for (int p = R_FILL_SCALAR + 1; p <= best; p++) {
                EXPECT_TRUE(draw_on_path(p, tris, mask) == scalar)
                    << "path " << p << ", frame of " << size << " bytes, lanes " << mask;
            }
        }
    }
    r_fill_set_path(best);
    t.TearDown();
}

// Medium and large triangles as the speed comparison draws them (about 500
// and 5,000 pixels, near one texel a pixel, heaped up so that whole spans
// are hidden beside drawn ones), and fans whose eight consecutive rows run
// from one span to eighty (the vector loops set a batch of rows up span by
// span), textured, cut-out through a distance row and flat, on every lane
// mask and both widths: every path draws the scalar loop's bits.
TEST(FillerPathTest, MediumLargeAndMixedSpanRowsMatchTheScalarLoop) {
    struct PathTest : RenderTest {
        void TestBody() override {}
    } t;
    t.SetUp();
    Material *solid = t.make_material(1, MAT_SOLID, 1, [](int, int u, int v) { return (u * 7 + v * 13) & 255; });
    Material *cut = t.make_material(2, MAT_CUTOUT, 1, [](int, int u, int v) { return (u + v) % 6 == 0 ? 0 : (u ^ v) & 255; });
    Material *flat = t.make_material(3, MAT_FLAT, 0, [](int, int, int) { return 0; });
    std::vector<uint8_t> dist_row(256);
    for (int j = 0; j < 256; j++) dist_row[j] = (uint8_t)((j * 3 + 17) & 255);
    const int best = r_fill_set_path(1 << 20);
    for (int width : {320, 640}) {
        RenderTest::set_frame(width, width * 5 / 8);
        const float fw = (float)RenderTest::W(), fh = (float)RenderTest::H();
        std::mt19937 rng(77u + (uint32_t)width);
        auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        std::vector<QueuedTri> tris;
        for (float area : {500.0f, 5000.0f}) {
            const float R = std::sqrt(area * 4.0f / (3.0f * std::sqrt(3.0f)));
            for (int i = 0; i < 120; i++) {
                const float cx = uni(-R, fw + R), cy = uni(-R, fh + R), a0 = uni(0, 6.2831853f);
                const float u0 = uni(0, 255), v0 = uni(0, 255);
                QueuedTri q = make_tri(0, 0, 0, 0, 0, 0, 0.001f, i % 3 == 1 ? cut : solid, i % 9 - 1);
                float *corner[3][2] = {{&q.x0, &q.y0}, {&q.x1, &q.y1}, {&q.x2, &q.y2}};
                float *tex[3][2] = {{&q.u0, &q.v0}, {&q.u1, &q.v1}, {&q.u2, &q.v2}};
                float *w[3] = {&q.w0, &q.w1, &q.w2};
                for (int k = 0; k < 3; k++) {
                    const float a = a0 + (float)k * 2.0943951f + uni(-0.2f, 0.2f);
                    *corner[k][0] = cx + R * std::cos(a);
                    *corner[k][1] = cy + R * std::sin(a);
                    *tex[k][0] = u0 + R * std::cos(a) * 0.9f;
                    *tex[k][1] = v0 + R * std::sin(a) * 0.9f;
                    *w[k] = 1.0f / uni(1000.0f, 4000.0f);
                }
                if (i % 3 == 1) q.dist_row = dist_row.data();
                if (i % 5 == 3) {
                    q.material = flat;
                    q.flat = (int)(rng() % 256);
                }
                q.grounded = i % 7 == 0;
                tris.push_back(q);
            }
        }
        // Fans from a point on the left to the right edge over eight rows
        // and over three, starting on every row class, each row wider than
        // the one above: one batch holds rows of one span and of many.
        for (int k = 0; k < 8; k++) {
            const float y = 20.0f + 13.0f * (float)k;
            QueuedTri q = make_tri(0.3f, y, fw + 5.0f, y + 8.0f, 0.3f, y + 0.6f, 0.02f, k % 2 ? cut : solid, k);
            q.w1 = 0.03f;
            q.dist_row = k % 2 ? dist_row.data() : nullptr;
            tris.push_back(q);
            q = make_tri(fw - 0.4f, y + 110.0f, -3.0f, y + 113.0f, fw - 0.4f, y + 110.3f, 0.025f, solid, k + 20);
            tris.push_back(q);
        }
        const uint32_t masks[] = {0xFF, 0x55, 0x49, 0x24, 0x11, 0x88, 0x01, 0x13};
        for (uint32_t mask : masks) {
            const FrameCopy scalar = draw_on_path(R_FILL_SCALAR, tris, mask);
            for (int p = R_FILL_SCALAR + 1; p <= best; p++)
                EXPECT_TRUE(draw_on_path(p, tris, mask) == scalar) << "path " << p << ", width " << width << ", lanes " << mask;
        }
    }
    r_fill_set_path(best);
    t.TearDown();
}
