// The queue and the filler worker: the worker's picture equals the one
// drawn on one thread, for every lane count and queue length; the claim
// rules on a hand-set record.  Run these under ThreadSanitizer too
// (make tsan TSAN_TESTS="-R Worker").
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>

#include "render_fixture.h"
#include "track_fixture.h"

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

    // Whether the worker's four lanes all reach n while the queue stays open,
    // watched with short naps or without.  Unnapped, a watch that has gone
    // on for a tenth of a millisecond (the worker is not running: a busy
    // machine, or one processor for both) gives the processor up at each
    // look, so that the worker gets it.  The bound is a hang guard, far
    // beyond any machine's load: a batch the worker missed stays unfilled
    // until the flush.
    static bool lanes_reach(FillerWorker *w, int n, bool nap) {
        using clock = std::chrono::steady_clock;
        const auto start = clock::now(), until = start + std::chrono::seconds(HANG_GUARD_S);
        for (auto now = start; now < until; now = clock::now()) {
            bool all = true;
            for (int j = 0; j < 4; j++) all = all && w->progress[j].load() >= n;
            if (all) return true;
            if (nap) std::this_thread::sleep_for(std::chrono::microseconds(100));
            else if (now - start > std::chrono::microseconds(100)) std::this_thread::yield();
        }
        return false;
    }

    // One frame: the sky, then the stream through the queue.
    FrameCopy draw(const std::vector<QueuedTri> &tris, bool threaded, int lanes, int class_rows = 1) {
        r_queue_reset_run();
        void *kept = app_slot_get(SLOT_FILLER);
        if (!threaded) {
            env_set("GV_ONETHREAD", "1");
            app_slot_set(SLOT_FILLER, nullptr);
        }
        g_rset.lanes = lanes;
        g_rset.class_rows = class_rows;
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
    g_rids.r_id_layer_any = 1;
    for (int n : {0, 1, 31, 32, 12288, 30000}) {
        std::vector<QueuedTri> tris = stream(7 + n, n);
        FrameCopy one = draw(tris, false, 4);
        // Row classes of one row, and bands of 5 rows (the frame's eighth).
        for (int class_rows : {1, 5})
            for (int lanes : {2, 3, 4, 8}) {
                r_filler_stats_clear();
                FrameCopy two = draw(tris, true, lanes, class_rows);
                EXPECT_TRUE(two == one) << n << " triangles, " << lanes << " lanes, classes of " << class_rows << " rows";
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

// A batch is posted only to a waiting worker: one published after the
// worker went to wait must still be filled while the queue stays open.  The
// 50 ms pause lets it fall asleep: no walk is open here, so it does not keep
// polling.
TEST_F(WorkerTest, ABatchPublishedWhileTheWorkerWaitsIsFilledBeforeTheFlush) {
    r_queue_reset_run();
    g_rset.lanes = 4;
    FillerWorker *w = r_filler_get();
    ASSERT_NE(w, nullptr);
    std::vector<QueuedTri> tris = stream(21, 3 * R_PUBLISH_EVERY);
    r_filler_start_sky_job(w, 0.3f, 0.05f, 0.02f, &sky);
    r_queue_set_enabled(1);
    bool filled = true;
    for (int batch = 1; batch <= 3 && filled; batch++) {
        for (int i = (batch - 1) * R_PUBLISH_EVERY; i < batch * R_PUBLISH_EVERY; i++) r_queue_tri(&tris[i]);
        filled = lanes_reach(w, batch * R_PUBLISH_EVERY, true);
        EXPECT_TRUE(filled) << "batch " << batch;
        std::this_thread::sleep_for(std::chrono::milliseconds(batch == 2 ? 50 : 0));
    }
    r_filler_flush();
    r_queue_set_enabled(0);
    EXPECT_EQ(r_queue_count(), 0);
}

// Each batch is published just as the worker has finished the one before and
// goes to wait: a batch missed there would stay unfilled until the flush.  A
// race, so it is caught often rather than always (about 9 runs in 10 with
// the re-check after the flag dropped).
TEST_F(WorkerTest, ABatchPublishedAsTheWorkerGoesToWaitIsFilledBeforeTheFlush) {
    r_queue_reset_run();
    g_rset.lanes = 4;
    FillerWorker *w = r_filler_get();
    ASSERT_NE(w, nullptr);
    std::vector<QueuedTri> tris = stream(5, R_QUEUE_SIZE);
    bool lost = false;
    for (int frame = 0; frame < 32 && !lost; frame++) {
        r_filler_start_sky_job(w, 0.3f, 0.05f, 0.02f, &sky);
        r_queue_set_enabled(1);
        for (int b = 0; b + 1 < R_QUEUE_SIZE / R_PUBLISH_EVERY && !lost; b++) {
            for (int i = 0; i < R_PUBLISH_EVERY - 1; i++) r_queue_tri(&tris[b * R_PUBLISH_EVERY + i]);
            // Watched without a pause: the publish must come as the worker finishes.
            lost = !lanes_reach(w, b * R_PUBLISH_EVERY, false);
            // Sweeps the moment of the publish across the worker's way to its wait.
            std::atomic<int> delay{0};
            while (delay.fetch_add(1, std::memory_order_relaxed) < (b * 7) % 23) {
            }
            r_queue_tri(&tris[(b + 1) * R_PUBLISH_EVERY - 1]);
        }
        r_filler_flush();
        r_queue_set_enabled(0);
    }
    EXPECT_FALSE(lost);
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

// The owners' claims, on a hand-set record: a thread fills its own lanes
// whose sky is drawn; with none left it takes over the other's free lane
// with the most entries left, and only one with more than a claim's worth.
TEST_F(WorkerTest, AThreadFillsItsOwnLanesThenTakesTheOthersFullestFreeLane) {
    std::vector<QueuedTri> tris = stream(9, 40);
    FillerWorker w;
    w.queue = tris.data();
    g_rset.lanes = 4;
    w.count.store(40);
    const int owner[4] = {1, 0, 1, 0};
    const int start[4] = {20, 30, 10, 28};
    for (int j = 0; j < 4; j++) {
        w.lane[j].owner.store(owner[j]);
        w.progress[j].store(start[j]);
    }
    w.lane[1].sky.store(1);  // lane 1's sky is still being drawn
    auto progress = [&] {
        std::vector<int> p;
        for (int j = 0; j < 4; j++) p.push_back(w.progress[j].load());
        return p;
    };
    // The main thread's one lane with its sky drawn, a claim at a time.
    EXPECT_EQ(r_filler_claim_own(&w, 0), 1);
    EXPECT_EQ(progress(), (std::vector<int>{20, 30, 10, 36}));
    EXPECT_EQ(r_filler_claim_own(&w, 0), 1);
    EXPECT_EQ(progress(), (std::vector<int>{20, 30, 10, 40}));
    // Then it takes the worker's lane 2 (30 left, lane 0 has 20), held by no one.
    ASSERT_FALSE(w.lock[2].test_and_set());
    EXPECT_EQ(r_filler_claim_own(&w, 0), 1);  // lane 2 is held: lane 0 instead
    EXPECT_EQ(w.lane[0].owner.load(), 0);
    EXPECT_EQ(progress(), (std::vector<int>{20, 30, 10, 40}));
    w.lock[2].clear();
    EXPECT_EQ(r_filler_claim_own(&w, 0), 1);
    EXPECT_EQ(progress(), (std::vector<int>{28, 30, 10, 40}));
    // The worker, its lane 0 gone, fills lane 2; then, the main thread not
    // filling here, takes lane 0 back whatever is left of it.
    for (int i = 0; i < 4; i++) EXPECT_EQ(r_filler_claim_own(&w, 1), 1);
    EXPECT_EQ(progress(), (std::vector<int>{28, 30, 40, 40}));
    EXPECT_EQ(r_filler_claim_own(&w, 1), 1);
    EXPECT_EQ(w.lane[0].owner.load(), 1);
    EXPECT_EQ(r_filler_claim_own(&w, 1), 1);
    EXPECT_EQ(progress(), (std::vector<int>{36, 30, 40, 40}));
    // Four left on lane 0: not worth taking; lane 1 waits for its sky.
    EXPECT_EQ(r_filler_claim_own(&w, 0), 0);
    EXPECT_EQ(w.lane[0].owner.load(), 1);
    w.lane[1].sky.store(2);
    EXPECT_EQ(r_filler_claim_own(&w, 0), 1);
    EXPECT_EQ(r_filler_claim_own(&w, 0), 1);
    EXPECT_EQ(r_filler_claim_own(&w, 0), 0);
    EXPECT_EQ(progress(), (std::vector<int>{36, 40, 40, 40}));
}

// While both threads fill, a claim holds at most two of the thread's lanes,
// so that the other, its own lanes done, finds one free to take over
// instead of waiting for the last claims; alone, a thread takes all of its
// lanes at once (one set-up per triangle).
TEST_F(WorkerTest, WhileBothFillAClaimLeavesTheOthersAFreeLane) {
    std::vector<QueuedTri> tris = stream(13, 40);
    struct Case {
        int main_fills;
        std::vector<int> after_claim;  // progress after one claim of the worker
        int main_takes;                // the lane the main thread then takes, or -1
    };
    const Case cases[] = {
        {0, {8, 40, 8, 40, 8, 40, 8, 40}, -1},
        {1, {8, 40, 8, 40, 0, 40, 0, 40}, 4},
    };
    for (const Case &c : cases) {
        FillerWorker w;
        w.queue = tris.data();
        g_rset.lanes = 8;
        w.count.store(40);
        w.closed.store(1);
        w.main_fills.store(c.main_fills);
        // The worker owns the even lanes, all still to fill; the main
        // thread's odd ones are done.
        for (int j = 0; j < 8; j++) {
            w.lane[j].owner.store(j % 2 == 0);
            w.progress[j].store(j % 2 == 0 ? 0 : 40);
        }
        EXPECT_EQ(r_filler_claim_own(&w, 1), 1);
        std::vector<int> p;
        for (int j = 0; j < 8; j++) p.push_back(w.progress[j].load());
        EXPECT_EQ(p, c.after_claim) << "main fills " << c.main_fills;
        // The main thread fills only from the flush on, with main_fills set.
        if (c.main_takes < 0) continue;
        EXPECT_EQ(r_filler_claim_own(&w, 0), 1);
        for (int j = 0; j < 8; j++)
            EXPECT_EQ(w.lane[j].owner.load(), j == c.main_takes ? 0 : j % 2 == 0) << "lane " << j;
    }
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

// --- The object walk shared with the worker ---

// Every field of two queued triangles, floats bit for bit.
bool same_tri(const QueuedTri &a, const QueuedTri &b) {
    return std::memcmp(&a.x0, &b.x0, 15 * sizeof(float)) == 0 && a.material == b.material && a.id == b.id &&
           a.flat == b.flat && a.grounded == b.grounded && a.phase == b.phase && a.env_phase == b.env_phase &&
           a.dist_row == b.dist_row && std::memcmp(&a.depth_factor, &b.depth_factor, 3 * sizeof(float)) == 0;
}

// A scene of random objects of every kind the walk knows: rigid pieces,
// pieces with a rotation record or pitch and roll, cars with wheels and
// body parts, camera-facing puffs, reflective parts with vertex normals,
// see-through faces, faces with bad material words, objects straddling the
// near plane, grounded and layered ones.
struct WalkScene {
    std::deque<TestMesh> meshes;
    std::deque<PartMotion> motions;
    std::deque<std::array<float, 9>> rotations;
    Scene *scene = nullptr;
    std::mt19937 rng;

    explicit WalkScene(uint32_t seed) : rng(seed) {}
    ~WalkScene() { mem_free(scene); }
    float uni(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // With `shared`, faces take their corners from a few vertices common to
    // faces of every part, and a face now and then repeats one.
    Mesh *random_mesh(int faces, float size, bool shared = false) {
        TestMesh &t = meshes.emplace_back();
        t.mesh.part_count = 4;
        t.mesh.parts[1].pivot_x = 300;
        t.mesh.parts[1].flags = 0x800;
        t.mesh.parts[2].pivot_x = -300;
        t.mesh.parts[2].pivot_z = -400;
        t.mesh.parts[2].flags = 0x200;
        t.mesh.parts[3].has_vertex_normals = pick(2);
        t.mesh.layer_flag = pick(3) == 0;
        static const int words[] = {0, 0, 16, 32, 48, 64, 80, -5, -20, 99 * 16};
        for (int f = 0; f < faces; f++) {
            const float c[3] = {uni(-size, size), uni(-size, size), uni(-size, size)};
            const float a[3] = {uni(-size, size) / 2, uni(-size, size) / 2, uni(-size, size) / 2};
            const float b[3] = {uni(-size, size) / 2, uni(-size, size) / 2, uni(-size, size) / 2};
            const int sides = pick(4) == 0 ? 3 : 4;
            std::vector<int> corners;
            if (shared && faces > 8 && f >= 8) {
                for (int k = 0; k < sides; k++) corners.push_back(pick(4) == 0 && k > 0 ? corners[0] : pick(f));
                const int part = pick(8) == 0 ? 40 : pick(4);
                t.face(corners, words[pick(10)], uni(-1, 1), uni(-1, 1), uni(-1, 1), part, (int16_t)pick(256));
                continue;
            }
            for (int k = 0; k < sides; k++) {
                const float ka = k == 1 || k == 2 ? 1.0f : 0.0f, kb = k >= 2 ? 1.0f : 0.0f;
                corners.push_back(t.vertex(c[0] + ka * a[0] + kb * b[0], c[1] + ka * a[1] + kb * b[1],
                                           c[2] + ka * a[2] + kb * b[2], (int16_t)pick(300), (int16_t)pick(300)));
                for (int i = 0; i < 3; i++) t.vertex_normals[t.vertex_normals.size() - 3 + (size_t)i] = uni(-1, 1);
            }
            const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            const float sign = pick(2) ? 1.0f : -1.0f;
            const int part = pick(8) == 0 ? 40 : pick(4);
            t.face(corners, words[pick(10)], sign * n[0], sign * n[1], sign * n[2], part, (int16_t)pick(256));
        }
        return t.build();
    }

    void random_object(Drawable &d, Mesh *m, bool pool) {
        d = Drawable{};
        d.mesh = m;
        d.x = uni(-1500, 9000);
        d.y = uni(-5000, 5000);
        d.height = uni(-300, 800);
        d.heading = uni(-3.2f, 3.2f);
        d.radius = 1500;
        d.layer = pick(2);
        d.grounded = pick(2);
        d.animation = pick(3) == 0 ? -1 : pick(1 << 16);
        d.depth_factor = pick(3) == 0 ? 1.02f : 0.0f;
        const int kind = pick(6);
        if (kind == 1) {
            d.pitch = uni(-0.5f, 0.5f);
            d.roll = uni(-0.5f, 0.5f);
        } else if (kind == 2) {
            const float s = std::sin(d.heading), c = std::cos(d.heading);
            d.rotation = rotations.emplace_back(std::array<float, 9>{c, 0, -s, s, 0, c, 0, 1, 0}).data();
        }
        if (pool && kind >= 3) {
            PartMotion &pm = motions.emplace_back();
            pm = PartMotion{};
            pm.spin = uni(-3, 3);
            pm.steer = uni(-0.5f, 0.5f);
            pm.body_a = uni(-0.1f, 0.1f);
            pm.body_b = uni(-0.1f, 0.1f);
            pm.body_drop = uni(0, 20);
            pm.env_phase = pick(1 << 16);
            pm.wheel_mode = (float)pick(2);
            for (int k = 0; k < 4; k++) {
                pm.wheel_spin[k] = uni(-3, 3);
                pm.wheel_travel[k] = uni(0, 30);
            }
            const uint8_t flags[] = {0, 1, 0x10, 0x11, 0x20, 0x12};
            for (auto &f : pm.part_flags) f = flags[pick(6)];
            d.motion = &pm;
        }
        if (pool && kind == 5) d.mode = 1;
    }

    void build(int pieces, int pool, bool shared = false) {
        Mesh *kinds[4] = {random_mesh(40, 600, shared), random_mesh(12, 1500, shared), random_mesh(80, 300, shared),
                          random_mesh(25, 900, shared)};
        scene = (Scene *)mem_calloc(1, sizeof(Scene));
        for (int i = 0; i < pieces; i++) random_object(scene->pieces[scene->piece_count++], kinds[pick(4)], false);
        for (int j = 0; j < pool; j++)
            if (Drawable *d = r_pool_take()) random_object(*d, kinds[pick(4)], true);
        scene_current = scene;
        scene_changed();
    }
};

struct SharedWalkTest : WorkerTest {
    void SetUp() override {
        WorkerTest::SetUp();
        materials();
        make_material(0, MAT_SOLID, 3, [](int f, int u, int v) { return (u * 3 + v + f * 40) & 255; });
        for (int r = 0; r < R_BLEND_ROWS; r++)
            for (int d = 0; d < 256; d++) g_blend.rows[r][d] = (uint8_t)((r * 5 + d) & 255);
        g_blend.valid = 1;
    }
    void TearDown() override {
        scene_current = nullptr;
        r_walk_set_scalar(0);
        WorkerTest::TearDown();
    }
    static void use_width(int w) {
        set_frame(w, w * 5 / 8);
        g_geom.horizon = (float)H() * 0.65f;
        r_set_lens_for_run();
        ASSERT_TRUE(r_alloc_frame_buffers());
    }
};

// One frame with what it queued (while that fits the queue) and the
// drawing state it left.
struct WalkFrame {
    FrameCopy frame;
    std::vector<QueuedTri> queued;
    float clearance;
};

WalkFrame render_walk(const CameraPose &pose, const RgbPicture *sky, bool threaded, int all, int stage) {
    r_queue_reset_run();
    void *kept = app_slot_get(SLOT_FILLER);
    if (!threaded) {
        env_set("GV_ONETHREAD", "1");
        app_slot_set(SLOT_FILLER, nullptr);
    }
    r_walk_set_test_mode(all, stage);
    r_filler_stats_clear();
    // The clearance carries over from the frame before.
    g_rdraw = ObjectDrawState{};
    r_render_scene(&pose, sky);
    WalkFrame out;
    out.frame = RenderTest::copy_frame();
    if (r_filler_stats(0).mid_frame_flushes == 0)
        out.queued.assign(r_queue_entries(), r_queue_entries() + r_filler_stats(0).queued);
    out.clearance = g_rdraw.clearance;
    if (!threaded) {
        env_unset("GV_ONETHREAD");
        app_slot_set(SLOT_FILLER, kept);
    }
    return out;
}

void expect_same(const WalkFrame &a, const WalkFrame &b, const std::string &what) {
    EXPECT_TRUE(a.frame == b.frame) << what;
    ASSERT_EQ(a.queued.size(), b.queued.size()) << what;
    for (size_t i = 0; i < a.queued.size(); i++) ASSERT_TRUE(same_tri(a.queued[i], b.queued[i])) << what << " entry " << i;
    EXPECT_EQ(a.clearance, b.clearance) << what;
}

// The worker walking objects ahead, walking all of them, and giving back
// those that overflow a small staging buffer all queue what the serial
// walk queues, in its order.
TEST_F(SharedWalkTest, TheSharedWalkQueuesWhatTheSerialWalkQueuesOnRandomScenes) {
    uint64_t walked = 0, given_back = 0;
    for (int width : {320, 640}) {
        use_width(width);
        for (uint32_t seed = 1; seed <= 12; seed++) {
            r_scene_render_reset_run();
            WalkScene ws(seed * 7919u + (uint32_t)width);
            ws.build(60, 20);
            g_rset.r_draw_depth = seed % 3 == 0 ? 7000.0f : 0.0f;
            g_rset.r_fog_distance = seed % 4 == 1 ? 5000.0f : 0.0f;
            const CameraPose pose{0, 0, 300, ws.uni(-0.4f, 0.4f), ws.uni(-0.2f, 0.1f), ws.uni(-0.1f, 0.1f)};
            WalkFrame one = render_walk(pose, &sky, false, 0, 0);
            ASSERT_GT(one.queued.size(), 100u) << seed;
            const std::string what = std::to_string(width) + " wide, seed " + std::to_string(seed);
            expect_same(render_walk(pose, &sky, true, 0, 0), one, what + ", worker walks ahead");
            expect_same(render_walk(pose, &sky, true, 1, 0), one, what + ", worker walks all");
            walked += r_filler_stats(1).objects_walked;
            expect_same(render_walk(pose, &sky, true, 1, 48), one, what + ", small staging");
            given_back += r_filler_stats(1).walks_given_back;
        }
    }
    EXPECT_GT(walked, 0u);
    EXPECT_GT(given_back, 0u);
}

// The walk places a face's corners four at once; placed one by one they
// give the same bits.  The scenes' meshes share vertices between faces and
// parts (a shared vertex keeps its first placing for the whole draw) and
// straddle the near plane and the far distance.
TEST_F(SharedWalkTest, CornersPlacedFourAtOnceDrawWhatCornersPlacedOneByOneDraw) {
    // Texel coordinates scaled by sizes other than 256, unlike in width and
    // height, so that their products round.
    for (int slot = 0; slot < mat_count; slot++) {
        mat_table[slot].width = 97 + 29 * slot;
        mat_table[slot].height = 213 - 31 * slot;
    }
    for (int width : {320, 640}) {
        use_width(width);
        for (uint32_t seed = 1; seed <= 8; seed++) {
            for (bool shared : {false, true}) {
                r_scene_render_reset_run();
                WalkScene ws(seed * 104729u + (uint32_t)width + (shared ? 1u : 0u));
                ws.build(60, 20, shared);
                g_rset.r_draw_depth = seed % 2 == 0 ? 5000.0f : 0.0f;
                const CameraPose pose{0, 0, 300, ws.uni(-0.4f, 0.4f), ws.uni(-0.2f, 0.1f), ws.uni(-0.1f, 0.1f)};
                r_walk_set_scalar(1);
                const WalkFrame one_by_one = render_walk(pose, &sky, false, 0, 0);
                r_walk_set_scalar(0);
                ASSERT_GT(one_by_one.queued.size(), 100u) << seed;
                const std::string what = std::to_string(width) + " wide, seed " + std::to_string(seed) +
                                         (shared ? ", shared corners" : "");
                expect_same(render_walk(pose, &sky, false, 0, 0), one_by_one, what);
                expect_same(render_walk(pose, &sky, true, 1, 0), one_by_one, what + ", worker walks all");
            }
        }
    }
}

// Many objects of unlike sizes and little to fill: the worker, idle, walks
// objects well ahead of the main thread and passes others over to it, and
// every frame still queues and draws what the serial walk does.  How far
// ahead it gets is the scheduler's business, so each frame is also drawn
// with the worker walking every object, which it always does.
TEST_F(SharedWalkTest, AWorkerWalkingFarAheadPassesObjectsOverInOrder) {
    use_width(320);
    uint64_t walked = 0;
    for (uint32_t seed = 1; seed <= 4; seed++) {
        r_scene_render_reset_run();
        WalkScene ws(seed * 104729u);
        // Small meshes: their triangles cover a few pixels each.
        Mesh *kinds[4] = {ws.random_mesh(40, 60), ws.random_mesh(4, 80), ws.random_mesh(120, 40), ws.random_mesh(10, 60)};
        ws.scene = (Scene *)mem_calloc(1, sizeof(Scene));
        for (int i = 0; i < 400; i++) ws.random_object(ws.scene->pieces[ws.scene->piece_count++], kinds[ws.pick(4)], false);
        scene_current = ws.scene;
        scene_changed();
        g_rset.r_draw_depth = 0.0f;
        g_rset.r_fog_distance = 0.0f;
        for (int f = 0; f < 3; f++) {
            const CameraPose pose{0, 0, 300, ws.uni(-0.4f, 0.4f), ws.uni(-0.2f, 0.1f), 0};
            WalkFrame one = render_walk(pose, &sky, false, 0, 0);
            ASSERT_GT(one.queued.size(), 1000u) << seed;
            expect_same(render_walk(pose, &sky, true, 0, 0), one, "seed " + std::to_string(seed));
            expect_same(render_walk(pose, &sky, true, 1, 0), one, "seed " + std::to_string(seed) + ", worker walks all");
            walked += r_filler_stats(1).objects_walked;
        }
    }
    EXPECT_GT(walked, 0u);
}

// Over 12,288 triangles: the queue fills and is flushed in the middle of
// the walk, the main thread walking on while the worker fills it alone
// (into a ring that, small, runs out), and a worker made idle by it still
// gets the objects.
TEST_F(SharedWalkTest, TheSharedWalkGoesOnPastAFullQueue) {
    use_width(320);
    TestMesh grid;
    for (int i = 0; i < 40; i++)
        for (int k = 0; k < 40; k++) grid.floor((float)i * 100 - 2000, (float)k * 100 - 2000, (float)i * 100 - 1900, (float)k * 100 - 1900, 0, 0);
    Mesh *m = grid.build();
    Scene *scene = (Scene *)mem_calloc(1, sizeof(Scene));
    for (int i = 0; i < 20; i++) {
        Drawable &d = scene->pieces[scene->piece_count++];
        d = Drawable{};
        d.mesh = m;
        d.x = 2500.0f + (float)(i % 4) * 1200;
        d.y = (float)(i / 4 - 2) * 1500;
        d.height = -200.0f - (float)i;
        d.radius = 3000;
    }
    scene_current = scene;
    scene_changed();
    const CameraPose pose{0, 0, 400, 0, -0.3f, 0};
    WalkFrame one = render_walk(pose, &sky, false, 0, 0);
    ASSERT_GE(r_filler_stats(0).queued, (uint64_t)R_QUEUE_SIZE + 1000);
    uint64_t drain_walks = 0;
    for (int all : {0, 1})
        for (int stage : {0, 3300}) {
            WalkFrame two = render_walk(pose, &sky, true, all, stage);
            EXPECT_GE(r_filler_stats(0).mid_frame_flushes, 1u);
            EXPECT_TRUE(two.frame == one.frame) << all << " " << stage;
            drain_walks += r_filler_stats(0).drain_walks;
        }
    EXPECT_GT(drain_walks, 0u);
    scene_current = nullptr;
    mem_free(scene);
}

// The generated track, the worker walking every object or walking ahead.
TEST_F(TrackTest, TheSharedWalkDrawsTheTrackAsTheSerialWalkDoes) {
    for (int size : {320, 640}) {
        use_geometry(size, size * 5 / 8);
        for (CameraPose p : {pose, CameraPose{14000, -9000, 900, 1.7f, -0.1f, 0.05f}}) {
            WalkFrame one = render_walk(p, &sky, false, 0, 0);
            for (int all : {0, 1}) expect_same(render_walk(p, &sky, true, all, 0), one, std::to_string(size));
        }
    }
}

}  // namespace
