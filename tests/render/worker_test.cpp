// The queue and the filler worker: the worker's picture equals the one
// drawn on one thread, for every lane count and queue length; the claim
// rules on a hand-set record.  Run these under ThreadSanitizer too
// (make tsan TSAN_TESTS="-R Worker").
#include "render_fixture.h"

namespace {

struct WorkerTest : RenderTest {
    RgbPicture sky{};
    std::vector<uint8_t> sky_pixels;

    void SetUp() override {
        RenderTest::SetUp();
        set_frame(64, 40);
        sky_pixels.resize(48 * 30 * 3);
        for (size_t i = 0; i < sky_pixels.size(); i++) sky_pixels[i] = (uint8_t)(i * 37 + 11);
        sky.width = 48;
        sky.height = 30;
        sky.pixels = sky_pixels.data();
    }

    std::vector<const Material *> materials() {
        Material *solid = make_material(1, MAT_SOLID, 2, [](int f, int u, int v) { return (u + v * 3 + f) & 255; });
        Material *cut = make_material(2, MAT_CUTOUT, 1, [](int, int u, int v) { return (u ^ v) & 3 ? (u & 255) : 0; });
        Material *see = make_material(3, MAT_SEE_THROUGH, 1, [](int, int u, int) { return u & 127; });
        Material *refl = make_material(4, MAT_REFLECTIVE, 1, [](int, int u, int v) { return (u * v) & 255; });
        Material *flat = make_flat_material(5);
        return {solid, solid, cut, see, refl, flat};
    }

    std::vector<QueuedTri> stream(uint32_t seed, int n) {
        TriStream s(seed, materials(), W(), H());
        std::vector<QueuedTri> out;
        for (int i = 0; i < n; i++) {
            QueuedTri t = s.next();
            if (t.material == &mat_table[5]) t.flat = i & 255;
            out.push_back(t);
        }
        return out;
    }

    // One frame: the sky, then the stream through the queue.
    FrameCopy draw(const std::vector<QueuedTri> &tris, bool threaded, int lanes) {
        r_queue_reset_run();
        void *kept = app_slot_get(SLOT_FILLER);
        if (!threaded) {
            env_set("GV_ONETHREAD", "1");
            app_slot_set(SLOT_FILLER, nullptr);
        }
        g_rset.lanes = lanes;
        FillerWorker *w = r_filler_get();
        EXPECT_EQ(w != nullptr, threaded);
        if (w) r_filler_start_sky_job(w, 0.3f, 0.05f, 0.02f, &sky);
        else r_begin_frame(0.3f, 0.05f, 0.02f, &sky, g_rset.r_focal_y);
        r_queue_set_enabled(1);
        for (const QueuedTri &t : tris) r_queue_tri(&t);
        r_filler_flush();
        r_queue_set_enabled(0);
        EXPECT_EQ(r_queue_count(), 0);
        if (!threaded) {
            env_unset("GV_ONETHREAD");
            app_slot_set(SLOT_FILLER, kept);
        }
        return copy_frame();
    }
};

TEST_F(WorkerTest, WorkerPictureEqualsTheOneThreadPictureForEveryLaneCountAndLength) {
    for (int r = 0; r < R_BLEND_ROWS; r++)
        for (int d = 0; d < 256; d++) g_blend.rows[r][d] = (uint8_t)((r * 3 + d) & 255);
    g_blend.valid = 1;
    g_blend.row_count = 112;
    for (int i = 0; i < 12; i++) {
        g_rids.r_id_distance[i] = (float)(i % 4);
        g_rids.r_id_layer[i] = (uint8_t)(i % 3 == 0);
        g_rids.r_id_ground[i] = (uint8_t)(i % 2);
    }
    for (int n : {0, 1, 31, 32, 12288, 30000}) {
        std::vector<QueuedTri> tris = stream(7 + n, n);
        FrameCopy one = draw(tris, false, 4);
        for (int lanes : {2, 3, 4, 8}) {
            r_filler_stats_clear();
            FrameCopy two = draw(tris, true, lanes);
            EXPECT_TRUE(two == one) << n << " triangles, " << lanes << " lanes";
            if (n > R_QUEUE_SIZE) {
                EXPECT_GE(r_filler_stats(0).mid_frame_flushes, 1u);
            }
        }
    }
}

TEST_F(WorkerTest, FogAndTheTieMarkAgreeBetweenThreads) {
    g_rset.r_fog_distance = 3000;
    g_rset.tie_mark = 1;
    std::vector<QueuedTri> tris = stream(99, 3000);
    FrameCopy one = draw(tris, false, 4);
    EXPECT_TRUE(draw(tris, true, 3) == one);
}

TEST_F(WorkerTest, TheWorkerFillsAShareOfTheLanes) {
    std::vector<QueuedTri> tris = stream(3, 20000);
    r_filler_stats_clear();
    draw(tris, true, 4);
    FillerStats main_thread = r_filler_stats(0), worker = r_filler_stats(1);
    // Every entry is filled once on each of the four lanes, by one thread or the other.
    EXPECT_EQ(main_thread.entry_lanes + worker.entry_lanes, 20000u * 4u);
}

TEST_F(WorkerTest, FlushWithNothingQueuedReturnsAtOnce) {
    r_queue_reset_run();
    ASSERT_NE(r_filler_get(), nullptr);
    r_queue_set_enabled(1);
    r_filler_flush();
    r_filler_flush();
    EXPECT_EQ(r_queue_count(), 0);
}

TEST_F(WorkerTest, WithTheQueueOffATriangleIsFilledAtOnce) {
    Material *m = make_flat_material(1);
    r_queue_set_enabled(0);
    clear_frame();
    QueuedTri t = cover_tri(0.01f, m, 2, 33);
    r_queue_tri(&t);
    EXPECT_EQ(g_fb.palette_index[at(3, 3)], 33);
    EXPECT_EQ(r_queue_count(), 0);
}

// The claim rules, single-threaded on a record that no thread serves.
TEST_F(WorkerTest, ClaimsTakeTheLowestLanesFirstThenAnyFreeOne) {
    std::vector<QueuedTri> tris = stream(5, 16);
    FillerWorker w;
    w.queue = tris.data();
    g_rset.lanes = 4;
    w.count.store(10);
    int start[4] = {5, 3, 3, 7};
    for (int j = 0; j < 4; j++) w.progress[j].store(start[j]);
    auto progress = [&] {
        std::vector<int> p;
        for (int j = 0; j < 4; j++) p.push_back(w.progress[j].load());
        return p;
    };
    // Strict: lanes 1 and 2 at the lowest progress, up to the count.
    EXPECT_EQ(r_filler_claim(&w, 4), 1);
    EXPECT_EQ(progress(), (std::vector<int>{5, 10, 10, 7}));
    // At most one lane per claim; the lowest goes first.
    EXPECT_EQ(r_filler_claim(&w, 1), 1);
    EXPECT_EQ(progress(), (std::vector<int>{10, 10, 10, 7}));
    EXPECT_EQ(r_filler_claim(&w, 1), 1);
    EXPECT_EQ(progress(), (std::vector<int>{10, 10, 10, 10}));
    EXPECT_EQ(r_filler_claim(&w, 4), 0);

    // A claim fills at most 8 entries.
    w.count.store(16);
    for (int j = 0; j < 4; j++) w.progress[j].store(0);
    EXPECT_EQ(r_filler_claim(&w, 2), 1);
    EXPECT_EQ(progress(), (std::vector<int>{8, 8, 0, 0}));

    // Relaxed: the lowest lane is held elsewhere, so the first free lane
    // with work is taken, with the lanes level with it.
    w.count.store(12);
    int relaxed[4] = {3, 6, 6, 9};
    for (int j = 0; j < 4; j++) w.progress[j].store(relaxed[j]);
    ASSERT_FALSE(w.lock[0].test_and_set());
    EXPECT_EQ(r_filler_claim(&w, 4), 1);
    EXPECT_EQ(progress(), (std::vector<int>{3, 12, 12, 9}));
    EXPECT_EQ(r_filler_claim(&w, 4), 1);
    EXPECT_EQ(progress(), (std::vector<int>{3, 12, 12, 12}));
    EXPECT_EQ(r_filler_claim(&w, 4), 0);  // only the held lane is left
    w.lock[0].clear();
    EXPECT_EQ(r_filler_claim(&w, 4), 1);
    EXPECT_EQ(progress(), (std::vector<int>{11, 12, 12, 12}));
}

TEST_F(WorkerTest, ClaimedLanesFillOnlyTheirRows) {
    Material *m = make_flat_material(1);
    std::vector<QueuedTri> tris = {cover_tri(0.01f, m, 1, 50)};
    FillerWorker w;
    w.queue = tris.data();
    g_rset.lanes = 3;
    w.count.store(1);
    w.progress[0].store(1);
    w.progress[2].store(1);
    clear_frame();
    EXPECT_EQ(r_filler_claim(&w, 3), 1);  // lane 1 only: rows of classes 1, 4, 7
    for (int y = 0; y < H(); y++) EXPECT_EQ(g_fb.palette_index[at(0, y)] == 50, ((0x92 >> (y & 7)) & 1) != 0) << y;
}

TEST_F(WorkerTest, LaneMasksAreDisjointAndCoverEveryRowClass) {
    for (int lanes : {1, 2, 3, 4, 8}) {
        uint32_t all = 0;
        for (int j = 0; j < lanes; j++) {
            EXPECT_EQ(all & r_lane_mask(lanes, j), 0u);
            all |= r_lane_mask(lanes, j);
        }
        EXPECT_EQ(all, 0xFFu) << lanes;
    }
}

}  // namespace
