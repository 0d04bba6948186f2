// The demo track of the generated game drawn from a camera pose into the
// frame buffers, the pool, the passes and the rear mirror.
#include <cmath>
#include <set>

#include "track_fixture.h"

namespace {

bool is_piece_of(int id, int mesh) {
    return id >= 0 && id < scene_current->piece_count && scene_current->pieces[id].mesh_number == mesh;
}

TEST_F(TrackTest, TheStartLineViewShowsSkyAboveAndTheRoadBelow) {
    FrameCopy f = render();
    // The sky: nothing drawn in the top rows; every sky pixel is the backdrop's.
    FrameCopy sky_only = (r_begin_frame(pose.yaw, pose.pitch, pose.roll, &sky, g_rset.r_focal_y), copy_frame());
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < W(); x++) ASSERT_EQ(f.id[at(x, y)], -1) << x << "," << y;
    int sky_pixels = 0;
    for (size_t i = 0; i < f.id.size(); i++)
        if (f.id[i] < 0 && f.index[i] < 0) {
            ASSERT_EQ(f.colour[i], sky_only.colour[i]) << i;
            sky_pixels++;
        }
    EXPECT_GT(sky_pixels, W() * 40);
    // The road: the bottom centre of the picture is a road tile in asphalt greys.
    for (int y = 170; y < H(); y += 6) {
        size_t i = at(W() / 2 - 50, y);  // beside the centre line
        EXPECT_TRUE(is_piece_of(f.id[i], MK_T1_ROAD)) << y << " id " << f.id[i];
        EXPECT_GE(f.index[i], 16);
        EXPECT_LE(f.index[i], 31);
        EXPECT_EQ(f.colour[i], trk_palette.colour[f.index[i]]);
        EXPECT_GT(f.depth[i], 0.0f);
    }
    // Below the horizon on both sides of the road: walls or grass, never sky.
    EXPECT_GE(f.id[at(5, 190)], 0);
    EXPECT_GE(f.id[at(W() - 5, 190)], 0);
}

TEST_F(TrackTest, TheSeeThroughBannerBlendsWithoutWritingDepthOrIds) {
    FrameCopy with = render();
    std::vector<Mesh *> glass;
    for (int i = 0; i < scene->piece_count; i++)
        if (scene->pieces[i].mesh_number == MK_T1_GLASS) {
            glass.push_back(scene->pieces[i].mesh);
            scene->pieces[i].mesh = nullptr;
        }
    ASSERT_FALSE(glass.empty());
    scene_changed();
    FrameCopy without = render();
    int blended = 0;
    for (size_t i = 0; i < with.colour.size(); i++) {
        EXPECT_EQ(with.id[i], without.id[i]);
        EXPECT_EQ(with.depth[i], without.depth[i]);
        if (with.colour[i] != without.colour[i]) {
            blended++;
            // The table's entry for the glass texel over what lies behind.
            ASSERT_GE(with.index[i], 0);
            EXPECT_EQ(with.colour[i], trk_palette.colour[with.index[i]]);
        }
    }
    EXPECT_GT(blended, 200);
}

// Every pixel shows the nearest surface drawn there (within the 0.01 per
// cent of the tie-break): the depth a piece would leave on its own.
TEST_F(TrackTest, TheNearerFaceWinsEveryPixel) {
    FrameCopy all = render();
    std::vector<float> nearest(all.depth.size(), 0.0f);
    std::vector<Mesh *> meshes;
    for (int i = 0; i < scene->piece_count; i++) meshes.push_back(scene->pieces[i].mesh);
    for (int i = 0; i < scene->piece_count; i++) {
        for (int j = 0; j < scene->piece_count; j++) scene->pieces[j].mesh = j == i ? meshes[j] : nullptr;
        scene_changed();  // the ground grid holds the pieces that have a mesh
        FrameCopy one = render();
        for (size_t p = 0; p < one.depth.size(); p++) nearest[p] = std::max(nearest[p], one.depth[p]);
    }
    for (int j = 0; j < scene->piece_count; j++) scene->pieces[j].mesh = meshes[j];
    scene_changed();
    int drawn = 0;
    for (size_t p = 0; p < all.depth.size(); p++) {
        ASSERT_GE(all.depth[p], nearest[p] * 0.9998f) << p;
        ASSERT_LE(all.depth[p], nearest[p]) << p;
        drawn += all.depth[p] > 0;
    }
    EXPECT_GT(drawn, W() * H() / 3);
}

TEST_F(TrackTest, TheWorkerDrawsTheTrackBitForBitAsOneThreadDoes) {
    for (int size : {320, 640}) {
        use_geometry(size, size * 5 / 8);
        for (CameraPose p : {pose, CameraPose{14000, -9000, 900, 1.7f, -0.1f, 0.05f}}) {
            FrameCopy one = render(false, p);
            for (const char *lanes : {"2", "3", "4", "8"}) {
                env_set("GV_LANES", lanes);
                FrameCopy two = render(true, p);
                EXPECT_TRUE(two == one) << size << " lanes " << lanes;
            }
            env_unset("GV_LANES");
        }
    }
}

// Any change of the picture shows here; the checks above say what it must be.
// RENDER_TEST_PPM=file writes the picture, to look at a change.
TEST_F(TrackTest, TheStartLinePictureIsUnchanged) {
    FrameCopy f = render();
    if (const char *name = std::getenv("RENDER_TEST_PPM")) {
        std::FILE *out = std::fopen(name, "wb");
        ASSERT_NE(out, nullptr);
        std::fprintf(out, "P6\n%d %d\n255\n", W(), H());
        for (uint32_t p : f.colour) {
            const uint8_t rgb[3] = {(uint8_t)(p >> 16), (uint8_t)(p >> 8), (uint8_t)p};
            std::fwrite(rgb, 1, 3, out);
        }
        std::fclose(out);
    }
    EXPECT_EQ(frame_crc(f), 0x04798fb8u) << std::hex << "crc " << frame_crc(f);
}

TEST_F(TrackTest, TheRecordRunFilterPicksLayers) {
    auto ids_of_layer = [&](int layer) {
        std::set<int> seen;
        FrameCopy f = render();
        for (int16_t id : f.id)
            if (id >= 0 && id < scene->piece_count && scene->pieces[id].layer == layer) seen.insert(id);
        return seen.size();
    };
    // The gantry posts (layer 1) are in view from the start line.
    EXPECT_GT(ids_of_layer(1), 0u);
    g_rset.run_filter = 0;
    EXPECT_EQ(ids_of_layer(1), 0u);
    EXPECT_GT(ids_of_layer(0), 0u);
    g_rset.run_filter = 1;
    EXPECT_EQ(ids_of_layer(0), 0u);
    g_rset.run_filter = 3;
    EXPECT_GT(ids_of_layer(1), 0u);
}

struct PoolCase : TrackTest {
    TestMesh box;
    void SetUp() override {
        TrackTest::SetUp();
        // A wall across the road ahead, facing the camera.
        int a = box.vertex(-1500, 0, 0, 0, 0), b = box.vertex(1500, 0, 0, 255, 0), c = box.vertex(1500, 800, 0, 255, 255),
            d = box.vertex(-1500, 800, 0, 0, 255);
        box.face({a, b, c, d}, 0, 0, 0, 1);
        box.build();
    }
    Drawable *place() {
        Drawable *d = r_pool_take();
        if (!d) return nullptr;
        d->mesh = &box.mesh;
        d->x = 0;
        d->y = -8000;
        d->heading = -1.5707963f;
        d->radius = 2000;
        return d;
    }
};

TEST_F(PoolCase, PoolObjectsAreDrawnWithTheirIdsAndTheExcludedOneIsNot) {
    Drawable *d = place();
    ASSERT_NE(d, nullptr);
    FrameCopy f = render();
    const int id = scene->piece_count;
    EXPECT_EQ(f.id[at(W() / 2, 110)], id);
    r_set_excluded_object(d);
    f = render();
    EXPECT_NE(f.id[at(W() / 2, 110)], id);
    r_set_excluded_object(nullptr);
    // Without a scene the frame is sky only, pool or not.
    scene_current = nullptr;
    f = render();
    for (int16_t i : f.id) ASSERT_EQ(i, -1);
}

TEST_F(PoolCase, ThePoolsTwoHundredFiftySeventhTakerGetsNothing) {
    for (int i = 0; i < R_POOL_SIZE; i++) ASSERT_NE(place(), nullptr) << i;
    EXPECT_EQ(place(), nullptr);
    EXPECT_EQ(g_pool.count, R_POOL_SIZE);
    FrameCopy f = render();
    EXPECT_GE(f.id[at(W() / 2, 110)], scene->piece_count);
}

TEST_F(TrackTest, TheSettingsOfEachRender) {
    env_set("GV_LANES", "5");
    render();
    EXPECT_EQ(g_rset.lanes, 4);
    env_set("GV_LANES", "8");
    render();
    EXPECT_EQ(g_rset.lanes, 8);
    env_unset("GV_LANES");
    env_set("GV_NOTIE", "0");
    env_set("GV_NOWHEELBIAS", "");
    render();
    EXPECT_EQ(g_rset.tie_break, 0);
    EXPECT_EQ(g_rset.wheel_bias, 0);
    env_unset("GV_NOTIE");
    env_unset("GV_NOWHEELBIAS");
    env_set("GV_ANIMCLOCK", "0.5");
    render();
    EXPECT_EQ(g_rset.anim_clock, 32767);
    env_unset("GV_ANIMCLOCK");
    // The eye height over the road below; the race's ground answers stay.
    g_ground.last_piece = 12345;
    render();
    EXPECT_FLOAT_EQ(g_rset.eye_height, 300.0f);
    EXPECT_EQ(g_ground.last_piece, 12345);
    CameraPose off{0, 40000, 900, 0, 0, 0};  // no ground below
    render(false, off);
    EXPECT_FLOAT_EQ(g_rset.eye_height, 400.0f);
}

TEST_F(TrackTest, WallPointsAreMarkedInYellow) {
    std::vector<float> pts = {2000, -10000, 150, -4000, -8000, 100};  // the second lies behind the camera
    g_rset.wall_points = pts.data();
    g_rset.wall_point_count = 2;
    g_rset.show_walls = 1;
    FrameCopy f = render();
    float c[3];
    r_world_to_camera(pts.data(), c);
    int col = (int)(c[0] * g_rset.r_focal_x / c[2] + W() * 0.5f), row = (int)(g_geom.horizon - c[1] * g_rset.r_focal_y / c[2]);
    for (int dy = 0; dy < 2; dy++)
        for (int dx = 0; dx < 2; dx++) EXPECT_EQ(f.colour[at(col + dx, row + dy)], 0xFFFFFF00u);
    int yellow = 0;
    for (uint32_t p : f.colour) yellow += p == 0xFFFFFF00u;
    EXPECT_EQ(yellow, 4);
}

// --- The sequel's rear mirror ---

struct MirrorTest : PoolCase {
    static Drawable *s_excluded_seen;
    static float s_shadow_seen;
    static Drawable *s_shadow;
    static int s_calls;
    static void scroll_probe(const CameraPose *) {
        if (s_calls++ == 0) {
            s_excluded_seen = r_excluded_object();
            s_shadow_seen = s_shadow ? s_shadow->height : 0;
        }
    }
    void SetUp() override {
        PoolCase::SetUp();
        rec->game = 2;
        s_calls = 0;
        link.mirror_on = 1;
        link.current_captured = 1;
        // Behind the start line looking back along -x: heading h with
        // atan2(-cos h, sin h) = pi.
        link.current = T2CameraView{3000, 300, -8000, 0.0f, -1.5707963f, 0.0f, 5, -1, 35, 0, 0};
        link.scroll_offsets = scroll_probe;
        r_set_rear_view(&link);
    }
    RearViewLink link = {};  // what the sequel's presentation would hand over
};
Drawable *MirrorTest::s_excluded_seen = nullptr;
float MirrorTest::s_shadow_seen = 0;
Drawable *MirrorTest::s_shadow = nullptr;
int MirrorTest::s_calls = 0;

TEST_F(MirrorTest, TheRearViewIsPastedMirroredAboveTheMainView) {
    CameraPose rear = r_rear_view_pose(r_rear_view_link());
    EXPECT_NEAR(std::fabs(rear.yaw), 3.14159265f, 1e-5f);
    EXPECT_FLOAT_EQ(rear.x, 3000);
    EXPECT_FLOAT_EQ(rear.y, -8000);
    // What the rear view alone draws, at its 35 view lines (the sequel's lens).
    use_geometry(320, 200);
    g_geom.view_height = 35;
    g_geom.horizon = 35 * 0.65f;
    FrameCopy behind = render(false, rear);
    use_geometry(320, 200);
    testing::internal::CaptureStderr();
    r_queue_reset_run();
    r_render_view(&pose, &sky);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("note: no picture at"), std::string::npos);
    for (int r = 0; r < 35; r++)
        for (int k = 0; k < 160; k++)
            ASSERT_EQ(g_fb.colour[at(80 + k, 14 + r)], behind.colour[at(W() - 2 - 2 * k, r)]) << k << "," << r;
    // The main view around it, and the geometry as it was.
    EXPECT_EQ(g_geom.view_height, 200);
    EXPECT_FLOAT_EQ(g_geom.horizon, 130.0f);
    // The mirror's frame picture is looked for once per run.
    testing::internal::CaptureStderr();
    r_render_view(&pose, &sky);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(MirrorTest, TheRearViewLeavesOutThePlayersCarAndTheFirstShadow) {
    Drawable *car = place(), *shadow = place();
    shadow->height = 5;
    s_shadow = shadow;
    link.cars[0] = car;  // the player's car (t2r_player_car answers 0 until the sequel is built)
    link.first_shadow = shadow;
    r_set_rear_view(&link);
    r_set_excluded_object(nullptr);
    testing::internal::CaptureStderr();
    r_render_view(&pose, &sky);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(s_calls, 2);  // once per view
    EXPECT_EQ(s_excluded_seen, car);
    EXPECT_FLOAT_EQ(s_shadow_seen, -1000000.0f);
    EXPECT_EQ(r_excluded_object(), nullptr);
    EXPECT_FLOAT_EQ(shadow->height, 5.0f);
}

TEST_F(MirrorTest, NoMirrorInTheFirstGameOrWithoutACapturedView) {
    FrameCopy plain = render();
    rec->game = 1;
    r_render_view(&pose, &sky);
    EXPECT_TRUE(copy_frame() == plain);
    rec->game = 2;
    link.current_captured = 0;
    r_set_rear_view(&link);
    r_render_view(&pose, &sky);
    EXPECT_TRUE(copy_frame() == plain);
    EXPECT_EQ(s_calls, 1);  // only the main view's texture scroll
}

TEST_F(MirrorTest, TheRearPoseIsInterpolatedTheShortWayRound) {
    RearViewLink *l = &link;
    l->previous_captured = 1;
    l->previous = l->current;
    l->previous.x = 1000;
    l->previous.heading = 3.0f;
    l->current.heading = -3.0f;  // 0.28 apart across the seam
    l->previous.roll = 0.2f;
    l->current.roll = 0.4f;
    l->interpolation = 0.5f;
    CameraPose p = r_rear_view_pose(l);
    EXPECT_FLOAT_EQ(p.x, 2000);
    const float h = 3.0f + 0.5f * (6.2831853f - 6.0f);
    EXPECT_NEAR(p.yaw, std::atan2(-std::cos(h), std::sin(h)), 1e-4f);
    EXPECT_NEAR(p.roll, -0.3f, 1e-5f);
}

}  // namespace
