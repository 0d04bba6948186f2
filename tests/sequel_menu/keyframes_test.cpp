// Keyframe animation: the loader's key lists and its bounds, the curve at
// and between keys, the chain of nodes, channels without keys, and the
// safe forms for damaged files (key counts, equal times, empty spans, a
// full pool, an interpolation that is not cubic).
#include <cmath>
#include <filesystem>
#include <fstream>

#include "menu_fixture.h"
#include "mk_sequel_scenes.h"
#include "sequel/menu/keyframes.h"
#include "sequel/runtime/files.h"

namespace {

struct Key {
    float t, v, out, in;
};

// The cubic Bezier through the two keys at local time u, and its slope per
// third of the segment (the value's derivative by x, divided by d / 3).
double bezier(const Key &a, const Key &b, double u, double *slope) {
    const double d = (double)b.t - a.t, h = d / 3.0, x = (u - a.t) / d, y = 1.0 - x;
    const double p1 = a.v + (double)a.out * h, p2 = b.v - (double)b.in * h;
    if (slope) *slope = (3 * y * y * (p1 - a.v) + 6 * y * x * (p2 - p1) + 3 * x * x * (b.v - p2)) / h;
    return y * y * y * a.v + 3 * y * y * x * p1 + 3 * y * x * x * p2 + x * x * x * b.v;
}

std::vector<MkAnimKey> mk_keys(const std::vector<Key> &keys) {
    std::vector<MkAnimKey> out;
    for (const Key &k : keys) out.push_back({k.t, k.v, k.out, k.in});
    return out;
}

struct KeyframeTest : MenuTest {
    // The test's own guest areas, blocks of the pool (so that the loader's
    // blocks never overlap them).
    GuestAddr file = 0, record = 0, names = 0;
    GuestAddr slots = 0;  // node, 3 channels, 3 key arrays per node: 8 words a node

    void SetUp() override {
        MenuTest::SetUp();
        file = t2_pool_alloc(T2_FILE_BLOCK_SIZE);
        record = t2_pool_alloc(100);
        names = t2_pool_alloc(64);
        slots = t2_pool_alloc(8 * 32);
        t2_guest_fill(slots, 8 * 32, 0);
    }
    void TearDown() override {
        t2_file_close(file);
        MenuTest::TearDown();
    }
    // Writes the node file as the member KTEST/K.PTH of the test's folder and opens it after its head.
    void open(const Bytes &bytes) {
        const std::string dir = menu_test_folder() + "/KTEST";
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/K.PTH", std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
        t2_file_close(file);
        ASSERT_EQ(t2_file_open(file, str(names, "x\\ktest.dat"), str(names + 32, "k.pth")), 0);
        t2_file_read(file, record, 4);
    }
    GuestAddr slot(int n) { return slots + 32 * (GuestAddr)n; }
    // Loads the next node of the open file into slot set n; its address.
    GuestAddr load(int n) {
        if (t2_file_read(file, record, 100) != 100) return 0;
        t2g_anim_load(slot(n), slot(n) + 4, slot(n) + 16, record, file);
        return t2_rd_u32(slot(n));
    }
    GuestAddr load_one(const MkKeyNode &node) {
        open(mk_t2_keyframe_bytes({node}));
        return load(0);
    }
    GuestAddr channel(GuestAddr node, int k) { return t2_get(node, T2ANODE_CHANNELS, (GuestAddr)k); }
    float value(GuestAddr node, int k) { return (float)t2_get(node, T2ANODE_VALUE, (GuestAddr)k); }
    float direction(GuestAddr node, int k) { return (float)t2_get(node, T2ANODE_DIRECTION, (GuestAddr)k); }
    // The key indices (by file order) from the first key on.
    std::vector<int> order(GuestAddr c) {
        std::vector<int> out;
        const GuestAddr base = t2_get(c, T2ACHAN_FIRST);
        GuestAddr prev = 0;
        for (GuestAddr k = base; k && out.size() < 20; k = t2_get(k, T2AKEY_NEXT)) {
            EXPECT_EQ(t2_get(k, T2AKEY_PREV), prev);
            prev = k;
            out.push_back((int)k);
        }
        EXPECT_EQ(t2_get(c, T2ACHAN_LAST), prev);
        return out;
    }
};

MkKeyNode one_channel(const std::vector<Key> &keys) {
    MkKeyNode n;
    n.name = "n";
    n.channel[0] = mk_keys(keys);
    return n;
}

const std::vector<Key> kThree = {{0.0f, 0.0f, 30.0f, 30.0f}, {0.5f, 10.0f, 20.0f, -20.0f}, {1.0f, 40.0f, 50.0f, 50.0f}};

TEST_F(KeyframeTest, TheCurveAtBetweenAndAroundTheKeys) {
    const GuestAddr node = load_one(one_channel(kThree));
    ASSERT_NE(node, 0u);
    const GuestAddr c = channel(node, 0);
    EXPECT_EQ(t2_get(c, T2ACHAN_COUNT), 3);
    const Key &k0 = kThree[0], &k1 = kThree[1], &k2 = kThree[2];
    const double end = (double)(float)(1.0 - (double)0.001f);
    struct Case {
        double s;
        Key a, b;
        double u;
    };
    const Case cases[] = {
        {0.0, k0, k1, 0.0},     // at the first key: the segment it starts
        {0.25, k0, k1, 0.25},   // inside the first segment
        {0.5, k1, k2, 0.5},     // exactly at a key: the segment that starts there
        {0.75, k1, k2, 0.75},
        {1.0, k1, k2, end},     // at the last key: 0.001 before it
        {1.7, k1, k2, end},     // after it, the same
        {-0.4, k0, k1, 0.0},    // before the first key: the first key's value
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.s);
        t2g_curve_eval(c, cs.s);
        double slope = 0;
        const double v = bezier(cs.a, cs.b, cs.u, &slope);
        EXPECT_NEAR(t2_get(c, T2ACHAN_VALUE), v, 1e-4 * (1 + std::fabs(v)));
        EXPECT_NEAR(t2_get(c, T2ACHAN_SLOPE), slope, 1e-3 * (1 + std::fabs(slope)));
    }
    // At the middle key the slope is the outgoing tangent's (x 3), not the incoming one's.
    t2g_curve_eval(c, 0.5);
    EXPECT_NEAR(t2_get(c, T2ACHAN_SLOPE), 3 * 20.0, 1e-3);
}

TEST_F(KeyframeTest, KeysAreLinkedInTimeOrderWithEqualTimesInFileOrder) {
    struct Case {
        std::vector<float> times;
        std::vector<int> order;  // file indices from the first key
    };
    const Case cases[] = {
        {{0.0f, 0.5f, 1.0f}, {0, 1, 2}},
        {{1.0f, 0.0f, 0.5f}, {1, 2, 0}},
        {{0.5f, 0.25f, 1.0f}, {1, 0, 2}},        // below the first, not negative: in front
        {{0.0f, 0.5f, 1.0f, 0.0f}, {0, 3, 1, 2}},  // equal to the first: after it
        {{0.5f, 0.5f, 0.5f}, {0, 1, 2}},
        {{-0.5f, -0.2f}, {0, 1}},                 // negative times in order
        {{0.6f, -0.1f, 0.3f, 0.9f}, {1, 2, 0, 3}},
    };
    for (const Case &cs : cases) {
        std::vector<Key> keys;
        for (float t : cs.times) keys.push_back({t, t, 0, 0});
        const GuestAddr node = load_one(one_channel(keys));
        ASSERT_NE(node, 0u);
        const GuestAddr c = channel(node, 0);
        const GuestAddr base = t2_rd_u32(slot(0) + 16);
        std::vector<int> got;
        for (int a : order(c)) got.push_back((int)((GuestAddr)a - base) / (int)T2_ANIM_KEY_SIZE);
        EXPECT_EQ(got, cs.order);
        EXPECT_EQ(t2_get(c, T2ACHAN_COUNT), (int)cs.times.size());
    }
}

TEST_F(KeyframeTest, AChainIsEvaluatedOnTheNodeWhoseSpanHoldsTheTime) {
    MkKeyNode first = one_channel({{0, 100, 0, 0}, {1, 200, 0, 0}}), second = one_channel({{0, 500, 0, 0}, {1, 900, 0, 0}});
    first.end = 0.5f;
    second.start = 0.5f;
    second.next_word = 0x1234;  // a file's next word names nothing here
    open(mk_t2_keyframe_bytes({first, second}));
    const GuestAddr a = load(0), b = load(1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(t2_get(b, T2ANODE_NEXT), 0u);
    t2_set(a, T2ANODE_NEXT, b);
    struct Case {
        double t;
        GuestAddr used;
        float x;
    };
    const Case cases[] = {
        {0.25, a, 150.0f},  // local time 0.5 on the first node (zero tangents: the middle value)
        {0.5, b, 500.0f},   // the split: the second node at its local time 0
        {0.75, b, 700.0f},
        {1.4, b, (float)bezier({0, 500, 0, 0}, {1, 900, 0, 0}, (float)(1.0 - (double)0.001f), nullptr)},
        {-1.0, a, 100.0f},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.t);
        EXPECT_EQ(t2g_anim_node_eval(a, cs.t), cs.used);
        EXPECT_NEAR(value(cs.used, 0), cs.x, 1e-3);
    }
    EXPECT_EQ(t2g_anim_node_eval(0, 0.5), 0u);
}

TEST_F(KeyframeTest, AChannelWithoutKeysKeepsItsValueAndNoSlopeGivesNoDirection) {
    MkKeyNode n;
    n.name = "n";
    n.channel[0] = mk_keys({{0, 0, 6, 6}, {1, 6, 6, 6}});  // straight: slope 3 x 6 all along
    const GuestAddr node = load_one(n);
    ASSERT_NE(node, 0u);
    t2_set(channel(node, 1), T2ACHAN_VALUE, 7.5);
    t2_set(channel(node, 1), T2ACHAN_SLOPE, 0.0);
    t2g_anim_node_eval(node, 0.5);
    EXPECT_NEAR(value(node, 0), 3.0f, 1e-4);
    EXPECT_EQ(value(node, 1), 7.5f);
    EXPECT_EQ(value(node, 2), 0.0f);
    EXPECT_NEAR(direction(node, 0), 1.0f, 1e-6);
    EXPECT_EQ(direction(node, 1), 0.0f);
    // Three slopes of 0: the direction is (0, 0, 0).
    const GuestAddr still = load_one(one_channel({{0, 4, 0, 0}, {1, 4, 0, 0}}));
    t2g_anim_node_eval(still, 0.3);
    for (int k = 0; k < 3; k++) EXPECT_EQ(direction(still, k), 0.0f);
}

TEST_F(KeyframeTest, DamagedCurvesGiveFiniteValues) {
    struct Case {
        const char *what;
        std::vector<Key> keys;
        float start, end;
        double t;
        float expected;
    };
    const Case cases[] = {
        // Two keys at one time: no curve between them, the start key holds.
        {"equal times", {{0.5f, 3, 1, 1}, {0.5f, 9, 1, 1}}, 0, 1, 0.8, 3.0f},
        // One key: it holds.
        {"one key", {{0.2f, 5, 1, 1}}, 0, 1, 0.9, 5.0f},
        // An empty span: before it the start, from its end the end.
        {"empty span before", {{0, 10, 0, 0}, {1, 20, 0, 0}}, 0.5f, 0.5f, 0.3, 10.0f},
        {"empty span after", {{0, 10, 0, 0}, {1, 20, 0, 0}}, 0.5f, 0.5f, 0.7,
         (float)bezier({0, 10, 0, 0}, {1, 20, 0, 0}, (float)(1.0 - (double)0.001f), nullptr)},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.what);
        MkKeyNode n = one_channel(cs.keys);
        n.start = cs.start;
        n.end = cs.end;
        const GuestAddr node = load_one(n);
        ASSERT_NE(node, 0u);
        t2g_anim_node_eval(node, cs.t);
        EXPECT_NEAR(value(node, 0), cs.expected, 1e-3);
        for (int k = 0; k < 3; k++) EXPECT_TRUE(std::isfinite(direction(node, k)));
    }
}

TEST_F(KeyframeTest, KeyCountsAreCutToTheKeysTheFileHolds) {
    for (int32_t count : {0x7FFFFFFF, 1000, -5}) {
        SCOPED_TRACE(count);
        MkKeyNode bad = one_channel({{0, 1, 0, 0}, {1, 2, 0, 0}});
        bad.count_word[2] = count;  // the last channel: nothing follows its keys
        MkKeyNode good = one_channel({{0, 8, 0, 0}, {1, 9, 0, 0}});
        testing::internal::CaptureStderr();
        open(mk_t2_keyframe_bytes({bad}));
        const GuestAddr node = load(0);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(node, 0u);
        EXPECT_NE(err.find("tarvok 2: a keyframe channel claims " + std::to_string(count) + " keys, the file holds 0"),
                  std::string::npos)
            << err;
        EXPECT_EQ(t2_get(channel(node, 2), T2ACHAN_COUNT), 0);
        EXPECT_EQ(t2_get(channel(node, 0), T2ACHAN_COUNT), 2);
    }
    // A count above the keys that are there in the middle of a file takes
    // what follows as keys; the file still ends where the bytes end.
    MkKeyNode mid = one_channel({{0, 1, 0, 0}, {1, 2, 0, 0}});
    mid.count_word[0] = 1000000;
    testing::internal::CaptureStderr();
    open(mk_t2_keyframe_bytes({mid}));
    const GuestAddr node = load(0);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(node, 0u);
    EXPECT_LE(t2_get(channel(node, 0), T2ACHAN_COUNT), 4);
    EXPECT_EQ(t2_file_read(file, record, 1), 0);
}

TEST_F(KeyframeTest, AFullPoolDropsTheNodeAndTheFileGoesOnAfterIt) {
    open(mk_t2_keyframe_bytes({one_channel({{0, 1, 0, 0}, {1, 2, 0, 0}}), one_channel({{0, 7, 0, 0}, {1, 8, 0, 0}})}));
    uint8_t low_before[64], low_after[64];
    t2_guest_read(0, low_before, sizeof low_before);
    // Take the whole pool.
    std::vector<GuestAddr> taken;
    testing::internal::CaptureStderr();
    for (uint32_t n = 1u << 22; n >= 16; n /= 2)
        while (const GuestAddr a = t2_pool_alloc(n)) taken.push_back(a);
    t2_wr_u32(slot(0), 0);
    const GuestAddr dropped = load(0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dropped, 0u);
    for (GuestAddr w = 0; w < 7; w++) EXPECT_EQ(t2_rd_u32(slot(0) + 4 * w), 0u);
    EXPECT_NE(err.find("tarvok 2: no room for a keyframe node; it is left out"), std::string::npos) << err;
    t2_guest_read(0, low_after, sizeof low_after);
    EXPECT_EQ(0, std::memcmp(low_before, low_after, sizeof low_before));
    for (GuestAddr a : taken) t2_pool_free(a);
    const GuestAddr next = load(1);
    ASSERT_NE(next, 0u);
    t2g_anim_node_eval(next, 0.0);
    EXPECT_EQ(value(next, 0), 7.0f);
}

TEST_F(KeyframeTest, AnotherInterpolationStopsTheMenu) {
    MkKeyNode n = one_channel({{0, 1, 0, 0}, {1, 2, 0, 0}});
    n.kind = 1;
    const GuestAddr node = load_one(n);
    ASSERT_NE(node, 0u);
    testing::internal::CaptureStderr();
    int left = 0;
    const int word = in_menu([&] { t2g_anim_node_eval(node, 0.5); }, &left);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nIllegal interpolation");
    EXPECT_EQ(word, 1);
    EXPECT_EQ(left, 1);
}

TEST_F(KeyframeTest, TheNumberInANodesName) {
    struct Case {
        const char *name;
        int32_t number;
    };
    const Case cases[] = {{"eye   1", 1}, {"look  10", 10}, {"car   0", 0}, {"car", -1}, {"camera", -1}, {"", -1}};
    for (const Case &cs : cases) {
        t2_guest_fill(record, 100, 0);
        t2_guest_put_string(record + T2ANODE_NAME.off, cs.name, 32);
        EXPECT_EQ(t2g_anim_node_number(record), cs.number) << cs.name;
    }
}

}  // namespace
