/*
 * Checks how scene_load turns a UNR container of objects and an MMP map of cells into a Scene.
 * SceneTest::load writes both files into the test's folder, loads them and returns what was
 * printed, so a test can compare the pieces, road points and walls in sc as well as the messages.
 * The container comes first: if its header is bad, the load ends without a word about the map.
 * Several tests load into the same Scene repeatedly and rely on each load replacing the result of
 * the one before.
 */
#include <cmath>

#include "platform/env.h"
#include "platform/mem.h"
#include "world/scene.h"
#include "world_fixture.h"

namespace {

using V3 = std::array<int16_t, 3>;

// A flat square centred on the origin that reaches size along x and z. Its stored radius, 2 *
// size, differs from the distance of its corners, sqrt(2) * size, so a test can tell which of the
// two a piece's radius comes from.
Bytes quad_object(int16_t size = 1000) {
    MkBlock b;
    b.name = "TILE";
    b.radius = size * 2;
    b.vertices = {V3{(int16_t)-size, 0, (int16_t)-size}, V3{size, 0, (int16_t)-size}, V3{size, 0, size},
                  V3{(int16_t)-size, 0, size}};
    MkFace f;
    f.refs[0] = 0, f.refs[1] = 1, f.refs[2] = 2, f.refs[3] = 3;
    f.normal[1] = -16384;
    b.faces = {f};
    b.ground = {0};
    Mk3dx o;
    o.blocks = {b};
    return mk_3dx_bytes(o);
}

struct SceneTest : WorldTest {
    Scene *sc = nullptr;
    void SetUp() override {
        WorldTest::SetUp();
        // Zeroed, so the first load starts from counts of 0 and null pointers.
        sc = (Scene *)mem_calloc(1, sizeof(Scene));
    }
    void TearDown() override {
        // This also runs when a failed ASSERT leaves a test early, so the variable set by the
        // snapping test cannot reach later tests in the same process.
        env_unset("GV_NOSNAP");
        WorldTest::TearDown();
    }
    // Writes MAP1.UNR and MAP1.MMP into the folder "t" and loads them.
    Printed load(const std::vector<Bytes> &objects, const std::vector<MkCell> &cells) {
        put("t/MAP1.UNR", mk_unr_bytes(objects));
        put("t/MAP1.MMP", mk_mmp_bytes(cells));
        // The 1 selects MAP1. The result of scene_load is dropped here; tests that check it call
        // scene_load themselves.
        return printed([&] { scene_load(sc, (tmp / "t").c_str(), 1); });
    }
    // The cell stays at MkCell's default position, x 128 and y 128, unless the test changes it.
    static MkCell cell(std::vector<MkPiece> pieces) {
        MkCell c;
        c.pieces = std::move(pieces);
        return c;
    }
};

}  // namespace

TEST_F(SceneTest, ACellOfPiecesRoadPointsAndWalls) {
    // The numbers of a piece are, in order: mesh number, x, height, y, heading, animation, kind
    // and layer.
    MkCell c = cell({{0, 100, 50, 200, 512, -1, 7, 0}, {0, 300, 0, 400, 0, 0, 0, 1}});
    c.x = 129;
    c.y = 127;
    c.road = {{1.5f, 10, 20}};
    c.walls = {{0.25f, 1, 2, 3, 4, 5, 6}};
    Printed p = load({quad_object()}, {c});
    EXPECT_EQ(p.err,
              "scene: UNR 1/1 objects parsed; 2 records (layer0 1, layer1 1), 2 with a mesh; 1 wall segments, 1 "
              "road-direction points\n");
    ASSERT_EQ(sc->piece_count, 2);
    const Drawable &d = sc->pieces[0];
    EXPECT_EQ(d.mesh_number, 0);
    EXPECT_FLOAT_EQ(d.x, 100);
    EXPECT_FLOAT_EQ(d.height, 50);
    EXPECT_FLOAT_EQ(d.y, 200);
    EXPECT_EQ(d.heading_word, 512);
    // A full turn is 2048 heading words, so 512 is a quarter turn.
    EXPECT_NEAR(d.heading, 3.14159265f / 2, 1e-5);
    EXPECT_EQ(d.animation, -1);
    EXPECT_EQ(d.kind, 7);
    // A cell number is y * 256 + x, here 32512 + 129 = 32641.
    EXPECT_EQ(d.cell, 127 * 256 + 129);
    EXPECT_EQ(d.layer, 0);
    EXPECT_EQ(sc->pieces[1].layer, 1);
    // A corner lies sqrt(1000 * 1000 + 1000 * 1000) = 1414.2 from the origin; the 2000 stored in
    // the object is not used.
    EXPECT_NEAR(d.radius, std::sqrt(2.0f) * 1000, 0.01) << "the largest vertex distance";
    ASSERT_NE(d.mesh, nullptr);
    EXPECT_EQ(sc->road[0].cell, 127 * 256 + 129);
    EXPECT_FLOAT_EQ(sc->road[0].direction, 1.5f);
    // A wall's seven numbers begin with its direction and finish with end_y.
    EXPECT_FLOAT_EQ(sc->walls[0].end_y, 6);
    EXPECT_FLOAT_EQ(sc->walls[0].direction, 0.25f);
}

TEST_F(SceneTest, HeadingsNearAMultipleOfFiveDegreesSnap) {
    const float word = 2.0f * 3.14159265358979f / 2048.0f;
    struct Case {
        int32_t heading;
        bool nosnap;
        float expect_words;
    };
    // Five degrees are 2048 * 5 / 360 = 28.44 words. A heading of 30 is 5.27 degrees, close enough
    // to snap to 28.44, and -30 does the same on the other side. 14 is 2.46 degrees, about midway
    // between 0 and 5, and stays. 1024 is 180 degrees, already a multiple.
    for (Case c : {Case{30, false, 28.444445f}, Case{14, false, 14.0f}, Case{30, true, 30.0f},
                   Case{-30, false, -28.444445f}, Case{1024, false, 1024.0f}}) {
        // That the variable is set is what counts, not its value: "0" turns snapping off as well.
        // It outlives a pass of the loop, so the other cases have to remove it.
        if (c.nosnap) env_set("GV_NOSNAP", "0");
        else env_unset("GV_NOSNAP");
        load({quad_object()}, {cell({{0, 0, 0, 0, c.heading, 0, 0, 0}})});
        ASSERT_EQ(sc->piece_count, 1);
        EXPECT_NEAR(sc->pieces[0].heading, c.expect_words * word, 1e-5) << c.heading;
        EXPECT_EQ(sc->pieces[0].heading_word, c.heading) << "the word stays as stored";
    }
}

TEST_F(SceneTest, CellCountsOutsideTheirRangesContributeNothing) {
    MkPiece p{0, 0, 0, 0, 0, 0, 0, 0};
    MkPiece p1 = p;
    p1.layer = 1;
    MkCell five = cell({p, p, p, p1, p1});
    load({quad_object()}, {five});
    ASSERT_EQ(sc->piece_count, 5);
    EXPECT_EQ(sc->layer0_count, 3);
    // Layer 0 pieces come first, so the index layer0_count is that of the first layer 1 piece.
    EXPECT_EQ(sc->pieces[3].layer, 1);

    MkCell many = cell({p});
    // These words replace the counts in the record, which still holds a single piece. The total of
    // 70 is refused as a whole, so not even the piece that is there gets loaded.
    many.layer0_word = 40;
    many.layer1_word = 30;
    load({quad_object()}, {many});
    EXPECT_EQ(sc->piece_count, 0) << "40 + 30 pieces is more than a cell holds";

    // Road counts just outside the accepted range, at either end. Only the road points are lost;
    // the walls and pieces of the same cell must still be found.
    for (int32_t roads : {0, 256}) {
        MkCell c = cell({p});
        c.road = {{0, 1, 1}};
        c.road_word = roads;
        c.walls = {{0, 1, 1, 0, 0, 2, 2}};
        load({quad_object()}, {c});
        EXPECT_EQ(sc->road_count, 0) << roads;
        EXPECT_EQ(sc->wall_count, 1) << roads;
        EXPECT_EQ(sc->piece_count, 1) << roads;
    }
}

TEST_F(SceneTest, ARowOffsetWithBit31SkipsTheRow) {
    MkCell a = cell({{0, 1, 0, 0, 0, 0, 0, 0}});
    a.y = 10;
    MkCell b = cell({{0, 2, 0, 0, 0, 0, 0, 0}});
    b.y = 20;
    b.x = 3;
    put("t/MAP1.UNR", mk_unr_bytes({quad_object()}));
    Bytes map = mk_mmp_bytes({a, b});
    // The map begins with one four-byte offset a row, low byte first, so this is the top byte of
    // row 10's offset and 0x80 sets its bit 31. The other bits stay as they were, and row 20 must
    // load as usual.
    map[4 * 10 + 3] |= 0x80;
    put("t/MAP1.MMP", map);
    printed([&] { scene_load(sc, (tmp / "t").c_str(), 1); });
    ASSERT_EQ(sc->piece_count, 1);
    EXPECT_FLOAT_EQ(sc->pieces[0].x, 2);
    EXPECT_EQ(sc->pieces[0].cell, 20 * 256 + 3);
}

TEST_F(SceneTest, PiecesWithoutAUsableMeshStayWithoutOne) {
    Bytes broken = {1, 2, 3};
    // Mesh 1 is the object that does not parse, 7 is past the end of the container and -1 is below
    // its start. The pieces still count as records, so code that walks them has to expect a null
    // mesh with a radius of 0.
    Printed p = load({quad_object(), broken}, {cell({{1, 0, 0, 0, 0, 0, 0, 0}, {7, 0, 0, 0, 0, 0, 0, 0},
                                                      {-1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}})});
    EXPECT_EQ(p.err,
              "scene: " + tmp / "t/MAP1.UNR" +
                  " is damaged: 1 of its 2 objects did not parse (object 1: it holds 3 bytes, too few for an object)\n"
                  "scene: UNR 1/2 objects parsed; 4 records (layer0 4, layer1 0), 1 with a mesh; 0 wall segments, 0 "
                  "road-direction points\n");
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(sc->pieces[i].mesh, nullptr) << i;
        EXPECT_FLOAT_EQ(sc->pieces[i].radius, 0) << i;
    }
    EXPECT_NE(sc->pieces[3].mesh, nullptr);
}

TEST_F(SceneTest, ContainerHeadersAreChecked) {
    struct Case {
        Bytes file;
        const char *message;  // %s = path
    };
    // The header is the blob size, the object count and one four-byte entry an object, so the blob
    // starts at 8 + 4 * count: 8 for no objects, 12 for one and 20008 for 5000. These are the blob
    // figures in the messages.
    Bytes zero;
    mk_put_u32(zero, 0);
    mk_put_i32(zero, 0);
    Bytes past;
    mk_put_u32(past, 1000);
    mk_put_i32(past, 1);
    mk_put_i32(past, 0);
    Bytes huge;
    mk_put_u32(huge, 0);
    mk_put_i32(huge, 5000);
    // One line a file: where the header has said what is wrong, nothing more.
    for (const Case &c : {Case{zero, "unr: %s: bad header (count 0, blob 8, len 8)\n"},
                          Case{past, "unr: %s: blob 12 + size 1000 > file 12\n"},
                          Case{huge, "unr: %s: bad header (count 5000, blob 20008, len 8)\n"},
                          Case{Bytes{1, 2, 3}, "scene: no UNR at %s\n"}}) {
        std::string path = put("t/MAP1.UNR", c.file);
        // No map is written in this test. A load that went on past the bad container would add a
        // line about the missing MMP, and the comparison would fail.
        Printed p = printed([&] { EXPECT_EQ(scene_load(sc, (tmp / "t").c_str(), 1), 0); });
        char want[2048];
        std::snprintf(want, sizeof want, c.message, path.c_str(), path.c_str());
        EXPECT_EQ(p.err, want);
    }
}

TEST_F(SceneTest, ObjectsOutsideTheBlobAreRefused) {
    Bytes unr = mk_unr_bytes({quad_object(), quad_object()});
    std::string path = put("c.UNR", unr);
    UnrFile u;
    ASSERT_EQ(unr_open(&u, path.c_str()), 0);
    int64_t len = 0;
    EXPECT_NE(unr_object(&u, 1, &len), nullptr);
    EXPECT_EQ(len, (int64_t)quad_object().size());
    EXPECT_EQ(unr_object(&u, 2, &len), nullptr);
    EXPECT_EQ(unr_object(&u, -1, &len), nullptr);
    // Entry 1 is the border between the two objects: object 1 starts there and object 0 ends
    // there. One bad value therefore costs both of them.
    u.ends[1] = -5;
    EXPECT_EQ(unr_object(&u, 1, &len), nullptr) << "a negative start";
    EXPECT_EQ(unr_object(&u, 0, &len), nullptr) << "an end before the start";
    u.ends[1] = 1 << 30;
    EXPECT_EQ(unr_object(&u, 1, &len), nullptr) << "past the file";
}

TEST_F(SceneTest, AMissingMapGivesMeshesButNoPieces) {
    put("t/MAP1.UNR", mk_unr_bytes({quad_object()}));
    // The result is 0 here as it is for a bad container; the summary line shows that the objects
    // were parsed all the same.
    Printed p = printed([&] { EXPECT_EQ(scene_load(sc, (tmp / "t").c_str(), 1), 0); });
    EXPECT_EQ(p.err,
              "scene: no MMP at " + tmp / "t/MAP1.MMP" +
                  "\nscene: UNR 1/1 objects parsed; 0 records (layer0 0, layer1 0), 0 with a mesh; 0 wall segments, 0 "
                  "road-direction points\n");
}

// A container whose objects are damaged, however many, and a map whose
// tables or records run past its end: one line each, naming the file and
// its first fault; what is whole still loads.
TEST_F(SceneTest, DamagedObjectsAndMapsAreSaidOnceAFile) {
    MkFace f;
    f.refs[0] = 0, f.refs[1] = 1, f.refs[2] = 2;
    f.sides = 3;
    MkBlock small, big;
    small.vertices = {V3{0, 0, 0}, V3{100, 0, 0}, V3{0, 0, 100}};
    small.faces = {f};
    big.vertices.assign(3100, V3{0, 0, 0});
    big.faces = {f};
    Mk3dx two;
    two.blocks = {small, big};  // the second past the limits
    const Bytes lost_block = mk_3dx_bytes(two);
    const std::string unr = tmp / "t/MAP1.UNR", mmp = tmp / "t/MAP1.MMP";
    const std::string summary_tail = " wall segments, 0 road-direction points\n";

    // Objects 1 and 3 are too short to parse, object 2 loses its second block, and 0 and 4 are
    // whole. That gives the 2 and the 1 more of the message, with object 1 as the first fault.
    Printed p = load({quad_object(), Bytes{1, 2, 3}, lost_block, Bytes(5, 0), quad_object()},
                     {cell({{0, 0, 0, 0, 0, 0, 0, 0}})});
    EXPECT_EQ(p.err.substr(0, p.err.find('\n') + 1),
              "scene: " + unr +
                  " is damaged: 2 of its 5 objects did not parse and 1 more lost blocks (object 1: it holds 3 bytes, "
                  "too few for an object)\n");
    // No further line for a single object may follow the one that sums them up.
    EXPECT_EQ(p.err.find("scene: UNR object"), std::string::npos);
    EXPECT_EQ(sc->pieces[0].mesh != nullptr, true);

    // The map: a row offset past its end, then pieces cut off.
    put("t/MAP1.UNR", mk_unr_bytes({quad_object()}));
    Bytes map = mk_mmp_bytes({cell({{0, 1, 2, 3, 0, 0, 0, 0}})});
    Bytes far_row = map;
    // This makes 0x7FFFFFFF, the largest offset with bit 31 clear. With the bit set, the row would
    // be skipped instead of being followed past the end.
    far_row[0] = far_row[1] = far_row[2] = 0xFF, far_row[3] = 0x7F;
    Bytes cut = map;
    // The last piece's record begins 64 bytes before the end of the file, so 34 bytes of it
    // remain.
    cut.resize(map.size() - 30);
    const struct {
        const char *what;
        Bytes bytes;
        std::string line;
    } maps[] = {
        {"sound", map, ""},
        {"row 0 far past the end", far_row,
         "scene: " + mmp + " is damaged: 1 of its tables and records run past its end (" + std::to_string(map.size()) +
             " bytes), the first the cell table of row y 0 at x 0; what they hold is left out\n"},
        {"its last piece cut", cut,
         "scene: " + mmp + " is damaged: 1 of its tables and records run past its end (" + std::to_string(cut.size()) +
             " bytes), the first the pieces of cell x 128, y 128; what they hold is left out\n"},
        {"the row table cut", Bytes(map.begin(), map.begin() + 600),
         "scene: " + mmp + " is damaged: 2 of its tables and records run past its end (600 bytes), the first the cell "
                           "table of row y 128 at x 0; what they hold is left out\n"},
    };
    // In the last case, 600 bytes hold the offsets of rows 0 to 149. Row 128's offset, at byte
    // 512, can still be read, and the cell table it leads to is the first thing found past the
    // end.
    for (const auto &c : maps) {
        SCOPED_TRACE(c.what);
        put("t/MAP1.MMP", c.bytes);
        p = printed([&] { scene_load(sc, (tmp / "t").c_str(), 1); });
        // Drops the summary that begins with "scene: UNR ", leaving only the damage line, or
        // nothing for a sound map.
        EXPECT_EQ(p.err.substr(0, p.err.find("scene: UNR ")), c.line);
    }
}

TEST_F(SceneTest, FieldsPastTheEndOfTheMapReadAsMinusOne) {
    MkCell c = cell({{0, 5, 6, 7, 8, 9, 10, 0}});
    put("t/MAP1.UNR", mk_unr_bytes({quad_object()}));
    Bytes map = mk_mmp_bytes({c});
    // Cut the file inside the piece record, after its x.
    size_t piece = map.size() - 64;
    // The first 12 bytes of the record run up to and including x, so the height is the first field
    // to be lost.
    map.resize(piece + 12);
    put("t/MAP1.MMP", map);
    printed([&] { scene_load(sc, (tmp / "t").c_str(), 1); });
    ASSERT_EQ(sc->piece_count, 1);
    EXPECT_FLOAT_EQ(sc->pieces[0].x, 5);
    // A lost field reads as -1, not 0, and the piece is kept, with the fields that were still in
    // the file unchanged.
    EXPECT_FLOAT_EQ(sc->pieces[0].height, -1);
    EXPECT_FLOAT_EQ(sc->pieces[0].y, -1);
    EXPECT_EQ(sc->pieces[0].heading_word, -1);
    EXPECT_EQ(sc->pieces[0].kind, -1);

    // Every cut of a map with pieces, road points and walls loads without reading outside it.
    MkCell full = cell({{0, 5, 6, 7, 8, 9, 10, 0}, {0, 1, 1, 1, 1, 1, 1, 1}});
    full.road = {{0, 1, 2}, {0, 3, 4}};
    full.walls = {{0, 1, 2, 3, 4, 5, 6}};
    Bytes whole = mk_mmp_bytes({full});
    // Steps of 11 keep the loop short and, as 11 is odd, still put cuts at each of the four byte
    // positions within a four-byte field.
    for (size_t n = 0; n <= whole.size(); n += 11) {
        put("t/MAP1.MMP", Bytes(whole.begin(), whole.begin() + (long)n));
        printed([&] { scene_load(sc, (tmp / "t").c_str(), 1); });
        EXPECT_LE(sc->piece_count, 2);
    }
}

TEST_F(SceneTest, AMovingObjectIsReportedAndWidensTheRadius) {
    MkBlock b;
    b.name = "FAN";
    b.vertices = {V3{100, 0, 0}, V3{0, 0, 100}, V3{0, 100, 0}};
    MkFace f;
    f.sides = 3;
    f.refs[0] = 0, f.refs[1] = 1, f.refs[2] = 2;
    f.normal[1] = -16384;
    b.faces = {f};
    b.has_part = true;
    // The second key differs from the first only by a translation of 3000 along x.
    b.keys = {{16384, 0, 0, 0, 16384, 0, 0, 0, 16384, 0, 0, 0}, {16384, 0, 0, 0, 16384, 0, 0, 0, 16384, 3000, 0, 0}};
    Mk3dx o;
    o.frames = 2;
    o.blocks = {b};
    Printed p = load({mk_3dx_bytes(o)}, {cell({{0, 10, 20, 30, 0, 0, 0, 0}})});
    // The record holds x 10, height 20, y 30; the message gives x and y first and the height last.
    EXPECT_NE(p.err.find("scene: moving object V0 (2 frames, 1 parts) at 10, 30, height 20\n"), std::string::npos)
        << p.err;
    // The longest vertex, 100, plus the longest translation, 3000, so the radius takes in the far
    // frame and not just the pose at frame 0.
    EXPECT_FLOAT_EQ(sc->pieces[0].radius, 3100.0f);
}

TEST_F(SceneTest, PieceCountsThatOverflowAnIntAreAnEmptyCell) {
    MkPiece p{0, 0, 0, 0, 0, 0, 0, 0};
    MkCell c = cell({p});
    // The two counts add up to 4294967294, which wraps to -2 in 32 bits. A check of the wrapped
    // sum against an upper limit alone would accept it.
    c.layer0_word = INT32_MAX;
    c.layer1_word = INT32_MAX;
    load({quad_object()}, {c});
    EXPECT_EQ(sc->piece_count, 0);
}
