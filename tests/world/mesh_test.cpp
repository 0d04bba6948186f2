/*
 * Checks how the bytes of a 3DX object become a Mesh. Objects are described as MkBlock values,
 * turned into bytes by mk_3dx_bytes, and then either decoded in memory or written to the test's
 * folder for the two loaders. The decoder reports damage through its result and an optional
 * MeshDamage; the loaders turn that into one line on stderr. An animated mesh also joins the
 * global g_moving_meshes, through which mesh_animate_all reaches it. That list and the memory of
 * files already named last for a run, so tests that depend on a fresh run reset them.
 */
#include <cmath>

#include "world/mesh.h"
#include "world/world_reset.h"
#include "world_fixture.h"

using MeshTest = WorldTest;

namespace {

using V3 = std::array<int16_t, 3>;

// A block of one quad (four vertices) per face, faces 0..n-1.
MkBlock quads(int faces, const std::string &name = "PIECE") {
    MkBlock b;
    b.name = name;
    b.radius = 5000;
    // The values tell a test where a decoded number came from: face f spans x from 1000 * f to
    // 1000 * f + 500, has material 16 * f and uses vertices 4 * f to 4 * f + 3. Face 2 thus has
    // material 32 and vertices 8 to 11.
    for (int f = 0; f < faces; f++) {
        // Face 32 ends at 32500, which still fits an int16_t; face 33 would not, so ask for at
        // most 33 faces.
        int16_t x = (int16_t)(1000 * f);
        b.vertices.push_back(V3{x, 0, 0});
        b.vertices.push_back(V3{(int16_t)(x + 500), 0, 0});
        b.vertices.push_back(V3{(int16_t)(x + 500), 0, 500});
        b.vertices.push_back(V3{x, 0, 500});
        MkFace face;
        face.material = (int16_t)(16 * f);
        for (int k = 0; k < 4; k++) face.refs[k] = (int16_t)(4 * f + k);
        // Normals are stored in units of 1/16384, so this decodes to -1.0.
        face.normal[1] = -16384;
        b.faces.push_back(face);
        b.ground.push_back(f);
    }
    return b;
}

// The frame count is what the file states, apart from the keys the block carries, so a test can
// make the two disagree. 0 gives a mesh without animation.
Bytes one_block(const MkBlock &b, int frames = 0) {
    Mk3dx o;
    o.frames = frames;
    o.blocks.push_back(b);
    return mk_3dx_bytes(o);
}

// For tests that need only the result: 0 when at least part of the object could be used, -1 when
// none of it could.
int decode(Mesh *m, const Bytes &b) { return mesh_decode_3dx(m, b.data(), (int64_t)b.size()); }

// A key is a 3 x 3 matrix of nine numbers, in which 16384 stands for 1, followed by the
// translation, whose x is at index 9. The same frame count has to be given to one_block as well,
// or the mesh does not animate.
MkBlock moving_block(int frames, std::array<int16_t, 12> key) {
    MkBlock b = quads(1);
    b.has_part = true;
    b.pivot[0] = 0;
    for (int f = 0; f < frames; f++) {
        auto k = key;
        k[9] = (int16_t)(k[9] + 100 * f);  // each frame moves 100 further along x
        b.keys.push_back(k);
    }
    return b;
}

}  // namespace

TEST_F(MeshTest, AQuadDecodesWithItsFaceAndGroundList) {
    MkBlock b = quads(2, "FLOOR");
    b.uv = {{0, 0}, {255, 0}, {255, 255}, {0, 255}, {1, 2}, {3, 4}, {5, 6}, {7, 8}};
    Mesh m{};
    ASSERT_EQ(decode(&m, one_block(b)), 0);
    EXPECT_EQ(m.vertex_count, 8);
    EXPECT_EQ(m.face_count, 2);
    EXPECT_EQ(m.sides[0], 4);
    // Each face has four slots, so 4 + 2 is corner 2 of face 1, which quads gave vertex 4 * 1 + 2
    // = 6.
    EXPECT_EQ(m.face_vertices[4 + 2], 6);
    EXPECT_FLOAT_EQ(m.face_normals[1], -1.0f);
    EXPECT_EQ(m.face_materials[1], 16);
    // Two values a vertex: vertex 5 has {3, 4}, and the + 1 takes the second.
    EXPECT_EQ(m.uv[2 * 5 + 1], 4);
    // Three floats a vertex: vertex 5 is the second corner of face 1, at 1000 + 500.
    EXPECT_FLOAT_EQ(m.vertices[3 * 5], 1500.0f);
    ASSERT_EQ(m.ground_count, 2);
    EXPECT_EQ(m.ground[0], 0);
    EXPECT_EQ(m.ground[1], 1);
    EXPECT_FLOAT_EQ(m.radius, 5000.0f);
    // The code is the fourth character of the block's name; further down, NEXT gives T and GRAeSS
    // gives e.
    EXPECT_EQ(m.name_code, 'O');
    EXPECT_EQ(m.part_count, 1);
    EXPECT_EQ(m.frame_count, 0);
    // Wheel extents keep their defaults without wheels.
    EXPECT_FLOAT_EQ(m.wheelbase, 0.0f);
    EXPECT_FLOAT_EQ(m.front_axle, 468.0f);
    EXPECT_FLOAT_EQ(m.rear_axle, 468.0f);
    EXPECT_FLOAT_EQ(m.half_track, 0.0f);
}

TEST_F(MeshTest, FacesAreDecodedOnceInAscendingOffsetOrder) {
    MkBlock b = quads(3);
    // Lists name face 2 first and face 1 twice.
    b.lists = {{2, 1}, {1, 0}};
    Mesh m{};
    ASSERT_EQ(decode(&m, one_block(b)), 0);
    ASSERT_EQ(m.face_count, 3);
    for (int f = 0; f < 3; f++) EXPECT_EQ(m.face_materials[f], 16 * f) << "ascending offsets, not list order";
    // The ground list keeps its own order, pointing at the sorted faces.
    ASSERT_EQ(m.ground_count, 3);
    // The first list supplies 2 and 1, and the third entry falls on its terminator. Code that
    // walks the ground list therefore has to expect -1 among the entries.
    EXPECT_EQ(m.ground[0], 2);
    EXPECT_EQ(m.ground[1], 1);
    EXPECT_EQ(m.ground[2], -1) << "the terminator names no face";
}

TEST_F(MeshTest, ABlockNamingMoreFacesThanItsCountIsDroppedAndTheNextLoads) {
    MkBlock over = quads(3);
    // The block states 2 faces while its lists name 3. It is refused as a whole instead of keeping
    // the first two, so what remains is NEXT's one face and four vertices.
    over.face_count = 2;
    MkBlock next = quads(1, "NEXT");
    Mk3dx o;
    o.blocks = {over, next};
    Mesh m{};
    ASSERT_EQ(decode(&m, mk_3dx_bytes(o)), 0);
    EXPECT_EQ(m.face_count, 1);
    EXPECT_EQ(m.vertex_count, 4);
    EXPECT_EQ(m.name_code, 'T') << "the first accepted block names the mesh";
    // NEXT carries a ground list too, but the mesh takes its list from block 0 and does not fall
    // back on another block.
    EXPECT_EQ(m.ground_count, 0) << "block 0 was not accepted";
}

TEST_F(MeshTest, CornersWithoutAVertexAreMinusOne) {
    MkBlock b = quads(3);
    // refs[3] still names vertex 3, which exists, so the -1 expected in the fourth slot comes from
    // the side count alone.
    b.faces[0].sides = 3;
    b.faces[1].refs[2] = -2;
    b.faces[2].refs[3] = 40;  // past the block's 12 vertices
    b.faces[2].sides = 9;     // above 4 reads as 4
    Mesh m{};
    ASSERT_EQ(decode(&m, one_block(b)), 0);
    EXPECT_EQ(m.sides[0], 3);
    EXPECT_EQ(m.face_vertices[3], -1);
    EXPECT_EQ(m.face_vertices[4 + 2], -1);
    EXPECT_EQ(m.sides[2], 4);
    EXPECT_EQ(m.face_vertices[8 + 3], -1);
    // A bad corner spoils only its own slot: corner 2 of the same face still points at vertex 4 *
    // 2 + 2 = 10.
    EXPECT_EQ(m.face_vertices[8 + 2], 10);
}

TEST_F(MeshTest, WheelPartsGiveTheWheelExtents) {
    Mk3dx o;
    o.blocks.push_back(quads(1, "BODY"));
    // Each row is x, y, z. The wheelbase is 1000 - (-800) = 1800, and the axles lie 800 and 1000
    // from the origin, the front one on the negative z side. The half track is the largest
    // sideways distance, 650; the one wheel at 600 does not pull it down.
    const int32_t pivots[4][3] = {{650, 0, 1000}, {-650, 0, 1000}, {650, 0, -800}, {-600, 0, -800}};
    for (const auto &p : pivots) {
        MkBlock w = quads(1, "WHEEL");
        w.has_part = true;
        for (int k = 0; k < 3; k++) w.pivot[k] = p[k];
        // The body went in first, so the wheels are parts 1 to 4, and face 2 belongs to the second
        // wheel.
        o.blocks.push_back(w);
    }
    Mesh m{};
    ASSERT_EQ(decode(&m, mk_3dx_bytes(o)), 0);
    EXPECT_FLOAT_EQ(m.wheelbase, 1800.0f);
    EXPECT_FLOAT_EQ(m.front_axle, 800.0f);
    EXPECT_FLOAT_EQ(m.rear_axle, 1000.0f);
    EXPECT_FLOAT_EQ(m.half_track, 650.0f);
    EXPECT_EQ(m.part_count, 5);
    EXPECT_FLOAT_EQ(m.parts[1].pivot_z, 1000.0f);
    // The body owns vertices 0 to 3, so vertex 4 is the first wheel's first: its own x of 0 plus
    // the pivot's 650.
    EXPECT_FLOAT_EQ(m.vertices[3 * 4 + 0], 650.0f) << "part position added to the vertices";
    EXPECT_EQ(m.face_parts[2], 2);
}

TEST_F(MeshTest, FrameCountsOutsideTheRangeGiveNoAnimation) {
    const std::array<int16_t, 12> identity = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384, 0, 0, 0};
    struct Case {
        int frames;
        int expect;
    };
    for (Case c : {Case{1, 0}, Case{5000, 0}, Case{0, 0}, Case{2, 2}, Case{10, 10}}) {
        Mesh m{};
        // Clears the global list, so the count checked below is of this case's mesh alone. The
        // entry of the pass before stands for a Mesh whose scope has ended.
        mesh_reset_run();
        // When the stated count is out of range the block still carries two keys, so it is the
        // count, not a lack of keys, that turns the animation off.
        int keys = c.frames >= 2 && c.frames <= 4096 ? c.frames : 2;
        ASSERT_EQ(decode(&m, one_block(moving_block(keys, identity), c.frames)), 0) << c.frames;
        EXPECT_EQ(m.frame_count, c.expect) << c.frames;
        EXPECT_EQ(m.moving_count, c.expect ? 1 : 0) << c.frames;
        EXPECT_EQ(g_moving_meshes.count, c.expect ? 1 : 0) << c.frames;
    }
}

TEST_F(MeshTest, AnIdentityKeyframeScalesByTheGamesFactorAndNegatesNormals) {
    // Posing scales by about 1.000061, which is 16384 / 16383, so 1000 becomes 1000.061. The
    // normal of 1.0 comes out as -1.00006, scaled and with its sign turned. The translation is not
    // scaled: frame 1 adds exactly 100 and gives 1100.061.
    MkBlock b = moving_block(2, {16384, 0, 0, 0, 16384, 0, 0, 0, 16384, 0, 0, 0});
    b.vertices[0] = V3{1000, 0, 0};
    b.faces[0].normal[1] = 16384;
    Mesh m{};
    ASSERT_EQ(decode(&m, one_block(b, 2)), 0);
    // Posed at frame 0 by the decoder.
    EXPECT_NEAR(m.vertices[0], 1000.061f, 0.001f);
    EXPECT_FLOAT_EQ(m.vertices[1], 0.0f);
    EXPECT_NEAR(m.face_normals[1], -1.00006f, 0.00001f);
    mesh_pose_frame(&m, 1);
    EXPECT_NEAR(m.vertices[0], 1100.061f, 0.001f);
    mesh_pose_frame(&m, 2);  // out of range: nothing moves
    EXPECT_NEAR(m.vertices[0], 1100.061f, 0.001f);
    // The base vertices count here before scaling: vertex 0 lies 1000 from the origin, the others
    // at most 707. Frame 1 has the longest translation, 100.
    EXPECT_FLOAT_EQ(mesh_moving_radius(&m), 1000.0f + 100.0f) << "longest base vertex + longest translation";
}

TEST_F(MeshTest, ThePhasePicksTheFrame) {
    Mesh m{};
    ASSERT_EQ(decode(&m, one_block(moving_block(10, {16384, 0, 0, 0, 16384, 0, 0, 0, 16384, 0, 0, 0}), 10)), 0);
    struct Case {
        int32_t phase;
        float x;
    };
    // The frame is the low 16 bits of the phase times the frame count, divided by 65536. 0x8000
    // gives 5; 0xFFFF gives 9.9998, cut to 9, so the last frame is not overrun; 0x18000 wraps
    // round to 0x8000. Vertex 0 has a base x of 0, so the x seen is 100 times the frame.
    for (Case c : {Case{0x8000, 500.0f}, Case{0xFFFF, 900.0f}, Case{0, 0.0f}, Case{0x18000, 500.0f}}) {
        mesh_animate_all(c.phase);
        EXPECT_NEAR(m.vertices[0], c.x, 0.01f) << std::hex << c.phase;
    }
}

TEST_F(MeshTest, ABlockPastTheLimitsIsSkippedAndTheDecodeSaysWhy) {
    MkBlock big = quads(1);
    // With the quad's own four this makes the 3104 vertices of the message.
    for (int i = 0; i < 3100; i++) big.vertices.push_back(V3{0, 0, 0});
    Mk3dx o;
    o.blocks = {quads(1), big};
    Mesh m{};
    MeshDamage d;
    const Bytes b = mk_3dx_bytes(o);
    Printed p = printed([&] { EXPECT_EQ(mesh_decode_3dx(&m, b.data(), (int64_t)b.size(), &d), 0); });
    EXPECT_EQ(p.err, "") << "the loaders say it, once for the file";
    EXPECT_EQ(m.vertex_count, 4);
    EXPECT_EQ(d.blocks, 2);
    EXPECT_EQ(d.damaged, 1);
    EXPECT_STREQ(d.first, "block 1 needs 3104/1 verts/faces, array full");
}

// A file that cannot be read whole gets one line from its loader that names
// it and says what is wrong, however many of its blocks are; a missing one
// gets a note from mesh_load_named and nothing from mesh_load_3dx.
TEST_F(MeshTest, TheLoadersSayWhatIsWrongWithAFileInOneLine) {
    MkBlock big = quads(1);
    for (int i = 0; i < 3100; i++) big.vertices.push_back(V3{0, 0, 0});
    Mk3dx full;
    // One block that fits and eight that do not: the loader's line describes the first fault and
    // only counts the others.
    full.blocks = {quads(1), big, big, big, big, big, big, big, big};
    Mk3dx two;
    two.blocks = {quads(1), quads(2)};
    Mk3dxLayout layout;
    const Bytes whole = mk_3dx_bytes(two, &layout);
    Bytes far_block = whole;  // block 1's offset far past the end
    // The block table starts at byte 24 with four bytes an entry, low byte first, so bytes 28 to
    // 31 become 0x7FFFFFFF = 2147483647, the position the message gives.
    for (int k = 0; k < 4; k++) far_block[28 + (size_t)k] = k == 3 ? 0x7F : 0xFF;
    Bytes first_word = whole;  // bytes 0..15 are not read: no damage
    for (int k = 0; k < 4; k++) first_word[(size_t)k] = k == 3 ? 0x7F : 0xFF;
    Bytes big_table = whole;
    // Byte 20 is the low byte of the block count. A table of 200 entries would reach byte 24 + 4 *
    // 200 = 824.
    big_table[20] = 200;
    MkBlock over = quads(3);
    over.face_count = 2;
    Mk3dx over_only;
    over_only.blocks = {over};
    const struct {
        const char *what;
        Bytes bytes;
        int result;
        std::string line;  // after "mesh: PATH is damaged: "
    } cases[] = {
        {"sound", whole, 0, ""},
        {"its first word", first_word, 0, ""},
        {"eight blocks past the limits", mk_3dx_bytes(full), 0,
         "block 1 needs 3104/1 verts/faces, array full; 8 of its 9 blocks are left out or cut short"},
        {"a block past the end", far_block, 0,
         "block 1 lies outside the file (at 2147483647); 1 of its 2 blocks are left out or cut short"},
        {"a block table past the end", big_table, -1,
         "its table of 200 blocks does not fit its " + std::to_string(whole.size()) + " bytes; none of it can be drawn"},
        {"ten bytes", Bytes(10, 1), -1, "it holds 10 bytes, too few for an object; none of it can be drawn"},
        {"too many faces", mk_3dx_bytes(over_only), -1,
         "the face lists of block 0 name more than its 2 faces; none of it can be drawn"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a file name of its own: a path that was already named in this run would
        // stay silent.
        const std::string name = numbered("M", n++);
        const std::string path = put(name + ".3DX", c.bytes);
        Mesh m{};
        // Mind the two conventions: mesh_load_3dx returns 0 for success and -1 for failure, while
        // mesh_load_named returns 1 and 0.
        Printed p = printed([&] { EXPECT_EQ(mesh_load_3dx(&m, path.c_str()), c.result); });
        EXPECT_EQ(p.err, c.line.empty() ? "" : "mesh: " + path + " is damaged: " + c.line + "\n");
        // Loaded again in the run (another object of the same model): the
        // file has been named.
        p = printed([&] { EXPECT_EQ(mesh_load_named(&m, tmp.path.c_str(), name.c_str()), c.result == 0 ? 1 : 0); });
        EXPECT_EQ(p.err, "") << "said once a run";
    }
    Mesh m{};
    Printed p = printed([&] { EXPECT_EQ(mesh_load_3dx(&m, (tmp / "NONE.3DX").c_str()), -1); });
    EXPECT_EQ(p.err, "") << "the callers decide";
    for (int run = 0; run < 2; run++) {
        for (int twice = 0; twice < 2; twice++) {
            p = printed([&] { EXPECT_EQ(mesh_load_named(&m, tmp.path.c_str(), "none"), 0); });
            EXPECT_EQ(p.err, twice ? "" : "note: no mesh at " + tmp.path + "/NONE.3DX\n") << run;
        }
        world_reset_all();  // a new run names it again
    }
}

namespace {

// What a decode made of an object, but for its name (which a file may lack).
uint64_t digest(const Mesh &m) {
    // Each byte is xored in before a multiplication, so its position counts as well as its value.
    // A field that is not mixed in can change without the cut test noticing, so newly decoded data
    // belongs here too.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void *p, size_t n) {
        for (size_t i = 0; i < n; i++) h = (h ^ ((const uint8_t *)p)[i]) * 1099511628211ull;
    };
    mix(&m.vertex_count, 4);
    mix(&m.face_count, 4);
    mix(&m.ground_count, 4);
    mix(&m.moving_count, 4);
    mix(&m.frame_count, 4);
    // After a failed decode there are no faces and the arrays may be null, so they must not be
    // read.
    if (m.face_count > 0) {
        mix(m.vertices, 12 * (size_t)m.vertex_count);
        mix(m.uv, 4 * (size_t)m.vertex_count);
        mix(m.vertex_normals, 12 * (size_t)m.vertex_count);
        mix(m.face_vertices, 16 * (size_t)m.face_count);
        mix(m.face_normals, 12 * (size_t)m.face_count);
        mix(m.face_materials, 4 * (size_t)m.face_count);
        mix(m.ground, 2 * (size_t)m.ground_count);
    }
    // The structs are hashed as raw bytes, so any padding in them has to come out the same on each
    // decode too.
    for (int i = 0; i < m.part_count; i++) mix(&m.parts[i], sizeof m.parts[i]);
    return h;
}

}  // namespace

// Cut anywhere, an object with texture coordinates, vertex normals, a
// moving part and a ground list either decodes to what the whole file gives
// (the bytes cut off were never read) or the decode finds it damaged (and
// its loader says so).
TEST_F(MeshTest, EveryCutThatLosesSomethingIsSaid) {
    MkBlock a = moving_block(2, {16384, 0, 0, 0, 16384, 0, 0, 0, 16384, 0, 0, 0});
    a.uv = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    a.vertex_normals = {{0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    Mk3dx o;
    o.frames = 2;
    o.blocks = {a, quads(2, "SECOND")};
    Mk3dxLayout layout;
    const Bytes whole = mk_3dx_bytes(o, &layout);
    Mesh m{};
    ASSERT_EQ(decode(&m, whole), 0);
    const uint64_t want = digest(m);
    int said = 0;
    for (size_t n = 0; n < whole.size(); n++) {
        MeshDamage d;
        const int r = mesh_decode_3dx(&m, whole.data(), (int64_t)n, &d);
        const bool damaged = r != 0 || d.damaged > 0;
        // This fails both ways: when a cut changes the result without a report, and when damage is
        // reported though nothing was lost.
        EXPECT_EQ(damaged, digest(m) != want) << n << " bytes: " << d.first;
        said += damaged;
    }
    // Without this the loop could also pass if hardly any cut were noticed.
    EXPECT_GT(said, (int)whole.size() / 2);
    // Each of a block's offsets pointed at the file's last three bytes, so
    // that only what it leads to runs past the end.
    for (size_t b = 0; b < layout.block.size(); b++) {
        for (int field : {12, 28, 32, 36, 40, 44}) {
            Bytes bad = whole;
            // The offsets at +40 and +44 count from the block's start, the others from the file's.
            // In a file of 1000 bytes with the block at 400, field +40 gets 597 and field +12 gets
            // 997; both lead to byte 997.
            const int64_t relative = field >= 40 ? layout.block[b] : 0;
            const int32_t v = (int32_t)((int64_t)whole.size() - 3 - relative);
            for (int k = 0; k < 4; k++) bad[(size_t)(layout.block[b] + field + k)] = (uint8_t)(v >> (8 * k));
            MeshDamage d;
            const int r = mesh_decode_3dx(&m, bad.data(), (int64_t)bad.size(), &d);
            EXPECT_TRUE(r != 0 || d.damaged > 0) << "block " << b << ", field +" << field;
        }
    }
}

TEST_F(MeshTest, TheLayerFlagAndNameCode) {
    struct Case {
        const char *name;
        int layer;
    };
    // The flag needs the whole prefix at the very start of the name: XAKKTAP has it one letter
    // late, and AKKTA is one letter short.
    for (Case c : {Case{"AKKTAP01", 1}, Case{"akkSPERx", 1}, Case{"AKK", 0}, Case{"XAKKTAP", 0}, Case{"AKKTA", 0}}) {
        Mesh m{};
        ASSERT_EQ(decode(&m, one_block(quads(1, c.name))), 0);
        EXPECT_EQ(m.layer_flag, c.layer) << c.name;
    }
    Mesh grass{};
    ASSERT_EQ(decode(&grass, one_block(quads(1, "GRAeSS"))), 0);
    EXPECT_EQ(grass.name_code, 'e');
}

TEST_F(MeshTest, BadHeadersFailAndDamagedBlocksAreSkipped) {
    Bytes good = one_block(quads(2));
    Mesh m{};
    // Every truncation either fails or decodes what lies inside.
    for (size_t n = 0; n < good.size(); n++) {
        Bytes cut(good.begin(), good.begin() + (long)n);
        int r = decode(&m, cut);
        if (r == 0) EXPECT_LE(m.face_count, 2) << n;
        else EXPECT_EQ(m.face_count, 0) << n;
    }
    // A block table past the end, a block count of 0, a negative block offset.
    Bytes b = good;
    b[20] = 200;
    EXPECT_EQ(decode(&m, b), -1);
    b = good;
    b[20] = 0;
    EXPECT_EQ(decode(&m, b), -1);
    b = good;
    // Four bytes of 0xFF are an offset of -1. This is the file's only block, so losing it fails
    // the decode, whereas the two-block file with one bad offset still loaded.
    b[24] = b[25] = b[26] = b[27] = 0xFF;
    EXPECT_EQ(decode(&m, b), -1);
    // The same Mesh went through all the decodes above, and a failure must not leave it with
    // arrays from one of them.
    EXPECT_EQ(m.vertices, nullptr);
}

TEST_F(MeshTest, LoadingByNameUpperCasesIt) {
    put("MESHES/SMOKE.3DX", one_block(quads(1)));
    Mesh m{};
    EXPECT_EQ(mesh_load_named(&m, (tmp / "MESHES").c_str(), "smoke"), 1);
    EXPECT_EQ(m.face_count, 1);
    EXPECT_EQ(mesh_load_named(&m, (tmp / "MESHES").c_str(), "missing"), 0);
    EXPECT_EQ(mesh_load_3dx(&m, (tmp / "none.3DX").c_str()), -1);
}
