// The race's track files read into the image: paths, animation paths and
// trackside cameras, written by the generator's writers (and bytes patched
// by hand where no writer would write them).
#include <cstring>
#include <string>
#include <vector>

#include "mk_t2_track.h"
#include "mk_world.h"
#include "sequel/race/race_files.h"
#include "sequel/runtime/guest_map.h"
#include "sequel_fixture.h"

namespace {

// Guest addresses picked for these tests: the table of path records and, well apart from it, the
// camera that the trackside points are read into.
constexpr GuestAddr kTable = 0x300000;
constexpr GuestAddr kCamera = 0x310000;
// The readers are given this game path, while the bytes are written to game/MAP1/TEST.BIN in the
// test's own folder; both name the same file.
const char *const kFile = "build/dec/MAP1/TEST.BIN";

// A closed path of n points on a square of side 1000 x n, point i's value i.
MkSpline square_path(int n, int32_t head = 0) {
    std::vector<std::array<int32_t, 3>> pts;
    // The corners repeat every four points, so point 5 lies on (1000, 0) just like point 1. Only
    // the value, 5 against 1, tells them apart.
    for (int i = 0; i < n; i++) pts.push_back({1000 * (i % 4 == 1 || i % 4 == 2), 1000 * (i % 4 >= 2), i});
    return mk_closed_spline(pts, head);
}

struct RaceFilesTest : SequelFolderTest {
    void file(const Bytes &b) { ASSERT_TRUE(mk_write_file(tmp / "game/MAP1/TEST.BIN", b)); }
    // A count of 0 marks a record that no path was read into.
    int32_t path_count(int i) { return t2_get(t2_spline(kTable, i), T2SPLINE_COUNT); }
};

TEST_F(RaceFilesTest, PathsFillTheirRecords) {
    // The two paths differ in length and in starting point, so values mixed up between the records
    // would show.
    std::vector<MkSpline> paths = {square_path(5, 3), square_path(8, 0)};
    file(mk_spl_bytes(paths));
    ASSERT_EQ(t2r_read_paths(kFile, kTable, 16, true), 2);
    for (int i = 0; i < 2; i++) {
        GuestAddr sp = t2_spline(kTable, i);
        EXPECT_EQ(t2_get(sp, T2SPLINE_COUNT), (int32_t)paths[i].nodes.size());
        EXPECT_EQ(t2_get(sp, T2SPLINE_HEAD), paths[i].start);
        // The record holds only the address of its nodes; the nodes themselves stand in the block
        // area.
        EXPECT_GE(t2_get(sp, T2SPLINE_NODES_WORD), T2_BLOCK_BASE);
        for (size_t k = 0; k < paths[i].nodes.size(); k++) {
            GuestAddr node = t2_spline_node(sp, (int)k);
            EXPECT_EQ(t2_get(node, T2NODE_X), paths[i].nodes[k].x);
            // The second coordinate in the file becomes the node's Z.
            EXPECT_EQ(t2_get(node, T2NODE_Z), paths[i].nodes[k].y);
            EXPECT_EQ(t2_get(node, T2NODE_VALUE), (int32_t)k);
            EXPECT_EQ(t2_get(node, T2NODE_NEXT), paths[i].nodes[k].next);
        }
    }
    // The record after the last path read must stay empty.
    EXPECT_EQ(path_count(2), 0);
}

// Reading ends at the first path that cannot be taken and keeps those before it. In the 1024 case
// two paths stay, and the good path of 4 points behind the long one is not read either.
TEST_F(RaceFilesTest, WhereThePathReadingStops) {
    struct Case {
        const char *what;
        std::vector<int> counts;  // -1 marks a path cut short in its points
        int want;
    } cases[] = {
        {"seventeen paths keep sixteen", std::vector<int>(17, 3), 16},
        {"a path of 1024 points", {4, 4, 1024, 4}, 2},
        {"1023 points are a path", {1023, 4}, 2},
        {"a path of no points", {4, 0, 4}, 1},
        {"a short path", {4, 4, -1}, 2},
    };
    for (const Case &c : cases) {
        std::vector<MkSpline> paths;
        for (int n : c.counts) paths.push_back(square_path(n < 0 ? 6 : n));
        Bytes b = mk_spl_bytes(paths);
        // Ten bytes off the end cut into the points of the last path, which then has to be dropped
        // whole.
        if (c.counts.back() < 0) b.resize(b.size() - 10);
        file(b);
        // Guest memory is cleared for each case; otherwise records left by a longer case would
        // spoil the check for empty ones.
        t2_guest_reset();
        EXPECT_EQ(t2r_read_paths(kFile, kTable, 16, true), c.want) << c.what;
        for (int i = c.want; i < 16; i++) EXPECT_EQ(path_count(i), 0) << c.what;
    }
    // A file that is not there reads as no paths.
    EXPECT_EQ(t2r_read_paths("build/dec/MAP1/NONE.SPL", kTable, 16, true), 0);
}

TEST_F(RaceFilesTest, APointLeadingOutOfItsPathIsRefused) {
    // A path of 4 points allows links 0 to 3, so these are the first number past the end, a
    // negative one and a huge one.
    for (int32_t next : {4, -1, 1 << 30}) {
        std::vector<MkSpline> paths = {square_path(4), square_path(4), square_path(4)};
        // The bad link is in the middle path: path 0 is kept, while path 2 is lost although
        // nothing is wrong with it.
        paths[1].nodes[2].next = next;
        file(mk_spl_bytes(paths));
        t2_guest_reset();
        testing::internal::CaptureStderr();
        EXPECT_EQ(t2r_read_paths(kFile, kTable, 16, true), 1) << next;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "tarvok 2: build/dec/MAP1/TEST.BIN: point 2 of path 1 leads to point " + std::to_string(next) +
                      " of 4; the paths from there are dropped\n");
        // Without the check (the bend points, the obstacle places) the points stand as read.
        t2_guest_reset();
        EXPECT_EQ(t2r_read_paths(kFile, kTable, 16, false), 3);
    }
}

// The limit itself is allowed and one point more is refused: 64 of 64 is read, 65 of 64 is not. A
// refused path gives address 0, and so does one with no points or one that is a single byte short.
TEST_F(RaceFilesTest, OnePath) {
    struct Case {
        int points, max;
        bool cut;
        bool read;
    } cases[] = {{1, 1023, false, true},  {1023, 1023, false, true}, {1024, 1023, false, false}, {64, 64, false, true},
                 {65, 64, false, false},  {0, 64, false, false},      {10, 64, true, false}};
    for (const Case &c : cases) {
        Bytes b = mk_spl_bytes({square_path(c.points)});
        if (c.cut) b.resize(b.size() - 1);
        file(b);
        t2_guest_reset();
        GuestAddr sp = t2r_read_one_path(kFile, c.max);
        EXPECT_EQ(sp != 0, c.read) << c.points << " of " << c.max;
        if (sp) {
            EXPECT_EQ(t2_get(sp, T2SPLINE_COUNT), c.points);
            // The last point's value equals its index, which shows that the points were read
            // through to the end.
            EXPECT_EQ(t2_get(t2_spline_node(sp, c.points - 1), T2NODE_VALUE), c.points - 1);
        }
    }
}

// Digits 1 to 9 give 0 to 8, and letters of either case give 9 to 34. The underscore (code 95)
// gets 39 by the same offset of 56 that takes A (65) to 9; the next code, the backquote, is
// already refused.
TEST_F(RaceFilesTest, AnimationPathNumbers) {
    struct Case {
        uint8_t c;
        int want;
    } cases[] = {{'1', 0},  {'9', 8},  {'a', 9},   {'z', 34},  {'A', 9},  {'Z', 34}, {'0', -1},  {'!', -1},
                 {'/', -1}, {0, -1},   {' ', -1},  {'_', 39},  {'`', -1}, {'{', -1}, {0xFF, -1}, {0x80, -1}};
    for (const Case &c : cases) EXPECT_EQ(t2r_anim_path_number(c.c), c.want) << (int)c.c;
}

// Each value tells where it came from: base + 100 x channel + key. With base 3000, key 1 of
// channel 1 holds 3101, with slopes 1.5 and -1.5. Only channel 0 has a chosen number of keys; the
// other two have two each.
MkAnimNode node(char path, int keys0, float base) {
    MkAnimNode n;
    n.name = std::string("n") + path;
    n.path = path;
    for (int c = 0; c < 3; c++)
        for (int k = 0; k < (c == 0 ? keys0 : 2); k++)
            n.channel[c].push_back({(float)k, base + 100.0f * (float)c + (float)k, 0.5f + (float)k, -0.5f - (float)k});
    return n;
}

TEST_F(RaceFilesTest, AnimationPathsKeptAndDropped) {
    // '0' and '~' (a number of 70) are read through; the keys past 24 too.
    std::vector<MkAnimNode> nodes = {node('0', 3, 1.0f), node('1', 30, 1000.0f), node('~', 2, 2.0f),
                                     node('b', 1, 3000.0f), node('1', 2, 4000.0f)};
    nodes.push_back(node('c', 2, 5000.0f));
    Bytes b = mk_pth_bytes(7, nodes);
    // A key takes 44 bytes, so losing 30 breaks the last key of the last node.
    b.resize(b.size() - 30);  // the last node is cut short
    file(b);
    std::vector<T2AnimPath> paths(T2_ANIM_PATHS);
    // The result counts the nodes kept, not the different paths: both nodes named 1 and the b make
    // three, though only two paths end up loaded.
    EXPECT_EQ(t2r_read_anim_paths(kFile, paths.data()), 3);
    // The second node of path 0 replaced the first.
    EXPECT_EQ(paths[0].loaded, 1);
    // The replaced node had 30 keys; the count of 2 shows that none of the old ones remain in use.
    EXPECT_EQ(paths[0].channel[0].count, 2);
    EXPECT_EQ(paths[0].channel[0].value[1], 4001.0f);
    EXPECT_EQ(paths[0].channel[2].value[0], 4200.0f);
    EXPECT_EQ(paths[10].loaded, 1);  // 'b'
    EXPECT_EQ(paths[10].channel[0].count, 1);
    EXPECT_EQ(paths[10].channel[1].time[1], 1.0f);
    EXPECT_EQ(paths[10].channel[1].start_slope[1], 1.5f);
    EXPECT_EQ(paths[10].channel[1].end_slope[1], -1.5f);
    EXPECT_EQ(paths[11].loaded, 0);  // 'c', cut short
    // Path 0 was checked above. Of the others only 10 may be loaded, so the nodes named 0 and ~
    // have left no trace.
    for (int p = 1; p < T2_ANIM_PATHS; p++) EXPECT_EQ(paths[p].loaded, p == 10 ? 1 : 0) << p;
}

TEST_F(RaceFilesTest, KeyCountsAreCappedAtTwentyFour) {
    file(mk_pth_bytes(0, {node('2', 30, 10.0f)}));
    std::vector<T2AnimPath> paths(T2_ANIM_PATHS);
    ASSERT_EQ(t2r_read_anim_paths(kFile, paths.data()), 1);
    const T2AnimChannel &ch = paths[1].channel[0];
    EXPECT_EQ(ch.count, 24);
    // The first 24 keys are the ones kept: the last is key 23, which holds 10 + 23.
    EXPECT_EQ(ch.value[23], 33.0f);
    // The channel after the 30 keys reads from the right place.
    EXPECT_EQ(paths[1].channel[1].count, 2);
    // The six keys beyond the limit must still be passed over in the file; otherwise this channel
    // would start inside them and not at 10 + 100.
    EXPECT_EQ(paths[1].channel[1].value[0], 110.0f);
}

TEST_F(RaceFilesTest, ANegativeKeyCountEndsTheFile) {
    Bytes b = mk_pth_bytes(0, {node('1', 1, 10.0f), node('2', 1, 20.0f), node('3', 1, 30.0f)});
    // Node 2's first channel: count -1.
    size_t node_bytes = 100 + 3 * 48 + (1 + 2 + 2) * 44;  // node('1', 1, ...)
    // Past the 4 bytes that open the file, the first node and the second node's head, the key
    // count stands 28 bytes into the channel head: 4 + 464 + 100 + 28 = 596.
    size_t at = 4 + node_bytes + 100 + 28;
    // Four bytes of 0xFF read as the 32-bit number -1.
    for (int i = 0; i < 4; i++) b[at + (size_t)i] = 0xFF;
    file(b);
    std::vector<T2AnimPath> paths(T2_ANIM_PATHS);
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2r_read_anim_paths(kFile, paths.data()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tarvok 2: build/dec/MAP1/TEST.BIN: a channel of -1 keys; the animation paths from there are dropped\n");
    EXPECT_EQ(paths[0].loaded, 1);
    EXPECT_EQ(paths[1].loaded, 0);
    // With an unusable count the start of the next node cannot be found, so node 3 is lost as
    // well.
    EXPECT_EQ(paths[2].loaded, 0);
}

TEST_F(RaceFilesTest, TracksideCameras) {
    std::vector<MkCameraPoint> points(3);
    for (int i = 0; i < 3; i++) {
        points[i].x = 100 * i;
        points[i].kind = i;
        points[i].zoom = 0.25f * (float)i;
    }
    struct Case {
        int32_t count_word;
        size_t cut;
        // A count word of -1 has the writer store the real number. A count of 81 is over the limit
        // and gives no points, and a file one byte short gives none instead of two. A count of 2
        // reads two and ignores the third.
        int want;
    } cases[] = {{-1, 0, 3}, {0, 0, 0}, {81, 0, 0}, {-1, 1, 0}, {2, 0, 2}};
    for (const Case &c : cases) {
        Bytes b = mk_mcm_bytes(points, c.count_word);
        b.resize(b.size() - c.cut);
        file(b);
        t2_guest_reset();
        EXPECT_EQ(t2r_read_camera_points(kFile, kCamera), c.want) << c.count_word << " " << c.cut;
        // The count in the camera must agree with the result even when the file is refused, so
        // that no points are taken from a failed read.
        EXPECT_EQ(t2_get(kCamera, T2CAM_POINT_COUNT), c.want);
    }
    // The points stand in the camera as the file holds them.
    file(mk_mcm_bytes(points));
    t2_guest_reset();
    ASSERT_EQ(t2r_read_camera_points(kFile, kCamera), 3);
    EXPECT_EQ(t2_get(t2_camera_point(kCamera, 2), T2CAMPT_X), 200);
    EXPECT_EQ(t2_get(t2_camera_point(kCamera, 2), T2CAMPT_KIND), 2);
    // Exact comparison works here, because 0.25 has an exact float value.
    EXPECT_EQ(t2_get(t2_camera_point(kCamera, 1), T2CAMPT_ZOOM), 0.25);
    // Eighty points fit; the word after them is the count.
    file(mk_mcm_bytes(std::vector<MkCameraPoint>(80)));
    // Eighty is the largest count accepted; 81 was refused above.
    EXPECT_EQ(t2r_read_camera_points(kFile, kCamera), 80);
}

}  // namespace
