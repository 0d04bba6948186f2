/*
 * Writes small path, marker and gate files into a temporary folder and reads them back through the
 * loaders, checking the loaded values together with the exact text printed. Paths go into blocks
 * the caller passes in, while markers and gates land in the shared g_marks, which each load fills
 * anew. Damaged files are made by cutting or altering good bytes, and the tests fix how much of
 * such a file is still kept. A damage note for paths comes once a run for a file, so each damaged
 * case uses its own file name.
 */
#include "platform/env.h"
#include "world/spline.h"
#include "world_fixture.h"

namespace {

// GV_GATEWIDE is cleared after every test, because a value left set would double the gate radii of
// whichever test loads gates next.
struct SplineTest : WorldTest {
    void TearDown() override {
        env_unset("GV_GATEWIDE");
        WorldTest::TearDown();
    }
};

// The nodes lie on a straight line and carry their index in every coordinate: node 2 is (2000,
// -1000, 20). A value read from the wrong node therefore shows at once.
MkSpline square_spline(int n, int32_t start = 0) {
    std::vector<std::array<int32_t, 3>> pts;
    for (int i = 0; i < n; i++) pts.push_back({1000 * i, -500 * i, 10 * i});
    return mk_closed_spline(pts, start);
}

}  // namespace

TEST_F(SplineTest, BlocksReadBackAndStartNodesAreChecked) {
    // Four nodes allow starts 0 to 3, so 2 is kept. Start 5 of five nodes is one past the last
    // index and -1 lies below the first; both read back as 0.
    MkSpline a = square_spline(4, 2), b = square_spline(5, 5), c = square_spline(3, -1);
    std::string path = put("A.SPL", mk_spl_bytes({a, b, c}));
    SplineBlock blocks[4];
    ASSERT_EQ(spl_load_blocks(path.c_str(), blocks, 4), 3);
    EXPECT_EQ(blocks[0].count, 4);
    EXPECT_EQ(blocks[0].start, 2);
    EXPECT_EQ(blocks[1].start, 0) << "start 5 of 5 nodes";
    EXPECT_EQ(blocks[2].start, 0);
    const SplineNode &n = blocks[0].node[1];
    EXPECT_EQ(n.x, 1000);
    EXPECT_EQ(n.y, -500);
    EXPECT_EQ(n.height, 10);
    EXPECT_EQ(n.next, 2);
    EXPECT_EQ(n.out_x, a.nodes[1].out_x);
    EXPECT_EQ(n.in_y, a.nodes[1].in_y);
    EXPECT_EQ(blocks[0].node[3].next, 0);
    // The last argument limits how many blocks are written, so a file of three gives one here.
    EXPECT_EQ(spl_load_blocks(path.c_str(), blocks, 1), 1);
    EXPECT_EQ(spl_load_blocks((tmp / "none").c_str(), blocks, 4), 0);
}

// The blocks before a bad count or a short block are kept, and one line a
// run names the file and where it breaks off.
TEST_F(SplineTest, ABadCountOrAShortBlockEndsTheFile) {
    // 97 is one above the largest count allowed, and the zero count below is one under the
    // smallest.
    MkSpline big = square_spline(97);
    MkSpline zero = square_spline(2);
    zero.count_word = 0;
    SplineBlock blocks[3];
    std::string path = put("B.SPL", mk_spl_bytes({square_spline(3), big, square_spline(3)}));
    Printed p = printed([&] { EXPECT_EQ(spl_load_blocks(path.c_str(), blocks, 3), 1); });
    EXPECT_EQ(p.err, "note: " + path + ": path 1 claims 97 points, outside 1..96; the paths from there are dropped\n");
    EXPECT_EQ(printed([&] { spl_load_blocks(path.c_str(), blocks, 3); }).err, "") << "once a run";
    path = put("Z.SPL", mk_spl_bytes({zero}));
    p = printed([&] { EXPECT_EQ(spl_load_blocks(path.c_str(), blocks, 3), 0); });
    EXPECT_EQ(p.err, "note: " + path + ": path 0 claims 0 points, outside 1..96; the paths from there are dropped\n");
    // Asked for fewer blocks than the file has: nothing is wrong.
    path = put("F.SPL", mk_spl_bytes({square_spline(3), big}));
    EXPECT_EQ(printed([&] { EXPECT_EQ(spl_load_blocks(path.c_str(), blocks, 1), 1); }).err, "");
    const Bytes two = mk_spl_bytes({square_spline(3), square_spline(4)});
    // A block is an 8-byte head followed by 56 bytes a point, so the second block starts at 8 + 3
    // * 56 = 176.
    const size_t second = 8 + 3 * 56;
    for (size_t cut = 0; cut <= two.size(); cut += 9) {
        // The length is part of the name, so a note already given for one cut cannot silence the
        // next.
        path = put(numbered("C", (long long)cut) + ".SPL", Bytes(two.begin(), two.begin() + (long)cut));
        int n = 0;
        p = printed([&] { n = spl_load_blocks(path.c_str(), blocks, 3); });
        EXPECT_EQ(n, cut >= second ? 1 : 0) << cut;
        const int block = cut >= second ? 1 : 0;
        // Bytes are counted from the start of the block that is cut. A file of 180 bytes ends 4
        // bytes into the head of path 1; one of 189 bytes has 189 - 176 - 8 = 5 of that path's 224
        // point bytes.
        const size_t at = block ? second : 0, points = block ? 4 : 3;
        std::string want;
        if (cut == 0) {
            EXPECT_EQ(p.err, "note: " + path + " is empty (0 bytes); no path is read\n");
            continue;
        }
        // A length that ends exactly on a block's edge is a whole file with fewer paths, so no
        // note is expected.
        if (cut == second || cut == two.size()) want = "";
        else if (cut - at < 8) want = "is cut short in the head of path " + std::to_string(block);
        else
            want = "is cut short in path " + std::to_string(block) + " (" + std::to_string(cut - at - 8) + " of the " +
                   std::to_string(56 * points) + " bytes of its " + std::to_string(points) + " points)";
        EXPECT_EQ(p.err, want.empty() ? "" : "note: " + path + " " + want + "; the paths from there are dropped\n")
            << cut;
    }
}

TEST_F(SplineTest, LinksOutOfRangeLeadToNodeZero) {
    MkSpline s = square_spline(10);
    s.nodes[3].next = 99;
    s.nodes[4].next = -7;
    s.nodes[5].next = 5;  // a node that links to itself
    std::string path = put("L.SPL", mk_spl_bytes({s}));
    SplineBlock b;
    ASSERT_EQ(spl_load_blocks(path.c_str(), &b, 1), 1);
    // Loading does not correct links. The range check is made in spl_next_node, so code that
    // follows next by itself would get 99 in a block of ten nodes.
    EXPECT_EQ(b.node[3].next, 99) << "stored as it is";
    EXPECT_EQ(spl_next_node(&b, 3), 0);
    EXPECT_EQ(spl_next_node(&b, 4), 0);
    EXPECT_EQ(spl_next_node(&b, 5), 5);
    EXPECT_EQ(spl_next_node(&b, 2), 3);
    EXPECT_EQ(spl_next_node(&b, 50), 0) << "a node outside the block";
}

TEST_F(SplineTest, MarkersAndTheirSlipLine) {
    std::string path =
        put("M.MRK", mk_mrk_bytes({mk_marker(1500, 1, 0.9f, 1.0f, 2, 100, 200), mk_marker(800, 0, 1.0f, 0.85f, 0, -5, 6)}));
    Printed p = printed([&] { trk_load_markers(path.c_str()); });
    EXPECT_EQ(p.out, "markers: 2  slip 1.00, 0.85\n");
    ASSERT_EQ(g_marks.marker_count, 2);
    const Marker &m = g_marks.marker[0];
    EXPECT_FLOAT_EQ(m.radius, 1500);
    EXPECT_EQ(m.shade, 1);
    EXPECT_FLOAT_EQ(m.speed, 0.9f);
    EXPECT_FLOAT_EQ(m.slip, 1.0f);
    EXPECT_EQ(m.flags & MRK_EXTRA_TIME, 2);
    EXPECT_FLOAT_EQ(m.x, 100);
    EXPECT_FLOAT_EQ(m.y, 200);

    // A count of 65 is one over the limit and the whole file is refused, unlike a gate file, where
    // the surplus is dropped.
    std::vector<MkMarkRecord> many(65, mk_marker(1, 0, 1, 1, 0, 0, 0));
    path = put("N.MRK", mk_mrk_bytes(many));
    p = printed([&] { trk_load_markers(path.c_str()); });
    EXPECT_EQ(p.out, "markers: 0\n");
    EXPECT_EQ(p.err, "note: " + path + " claims 65 markers, outside 0..64; none is read\n");
    Bytes shortened = mk_mrk_bytes({mk_marker(1, 0, 1, 1, 0, 0, 0), mk_marker(2, 0, 1, 0.5f, 0, 0, 0)});
    // Two records take 64 bytes, 32 each. Without the last 4 the second has only 28, so it is
    // dropped whole and the first is kept.
    shortened.resize(shortened.size() - 4);
    path = put("S.MRK", shortened);
    p = printed([&] { trk_load_markers(path.c_str()); });
    EXPECT_EQ(p.out, "markers: 1  slip 1.00\n");
    EXPECT_EQ(p.err, "note: " + path +
                         " is cut short (60 of the 64 bytes of its 2 markers); the markers from there are dropped\n");
    path = put("E.MRK", Bytes{1, 0});
    EXPECT_EQ(printed([&] { trk_load_markers(path.c_str()); }).err,
              "note: " + path + " is cut short before its marker count; none is read\n");
    path = put("O.MRK", mk_mrk_bytes({}));
    EXPECT_EQ(printed([&] { trk_load_markers(path.c_str()); }).err, "") << "no markers is no damage";
    std::string missing = tmp / "none.MRK";
    p = printed([&] { trk_load_markers(missing.c_str()); });
    EXPECT_EQ(p.err, "note: no markers at " + missing + "\n");
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(g_marks.marker_count, 0);
}

TEST_F(SplineTest, GatesFromTheTracksSlalomFile) {
    // The loader builds the file name from the folder and the track number: track 3 in t gives
    // t/MAP3SLA.MRK.
    put("t/MAP3SLA.MRK", mk_mrk_bytes({mk_gate(300, 4, 10, 20), mk_gate(200, 1, 30, 40)}));
    Printed p = printed([&] { trk_load_gates((tmp / "t").c_str(), 3); });
    EXPECT_EQ(p.out, "slalom: 2 gates\n");
    EXPECT_FLOAT_EQ(g_marks.gate[0].radius, 300);
    EXPECT_FLOAT_EQ(g_marks.gate[0].bonus, 4);
    EXPECT_FLOAT_EQ(g_marks.gate[1].y, 40);
    env_set("GV_GATEWIDE", "1");
    // The variable takes effect at the next load: the same file's first radius goes from 300 to
    // 600.
    printed([&] { trk_load_gates((tmp / "t").c_str(), 3); });
    EXPECT_FLOAT_EQ(g_marks.gate[0].radius, 600);
    // More than 64 gates: the first 64.
    put("t/MAP4SLA.MRK", mk_mrk_bytes(std::vector<MkMarkRecord>(70, mk_gate(1, 1, 1, 1))));
    EXPECT_EQ(printed([&] { trk_load_gates((tmp / "t").c_str(), 4); }).out, "slalom: 64 gates\n");
    EXPECT_EQ(printed([&] { trk_load_gates((tmp / "t").c_str(), 5); }).out, "") << "no file: silent";
    // The load before this one left 64 gates, so a missing file must also clear the count.
    EXPECT_EQ(g_marks.gate_count, 0);
    Bytes cut = mk_mrk_bytes({mk_gate(300, 4, 10, 20), mk_gate(200, 1, 30, 40)});
    // One missing byte is enough to lose the second gate, as only complete records count.
    cut.resize(cut.size() - 1);
    const std::string path = put("t/MAP6SLA.MRK", cut);
    p = printed([&] { trk_load_gates((tmp / "t").c_str(), 6); });
    EXPECT_EQ(p.out, "slalom: 1 gates\n");
    EXPECT_EQ(p.err, "note: " + path + " is cut short (63 of the 64 bytes of its 2 gates); the gates from there are "
                                       "dropped\n");
}
