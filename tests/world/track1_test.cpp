// Track 1 of the generated game, read back through the readers from a
// packed folder, and the properties later tests rely on.
#include <cmath>
#include <functional>
#include <set>

#include "mk_track1.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "world/ground.h"
#include "world/material.h"
#include "world/picture.h"
#include "world/spline.h"
#include "world/text.h"
#include "world/walls.h"
#include "world_fixture.h"

namespace {

// SetUp builds the game folder and makes it the current one before any test reads a build/dec
// path. It only allocates an empty scene; a test has to fill it with load_scene or scene_load
// first.
struct Track1Test : WorldTest {
    Scene *sc = nullptr;
    void SetUp() override {
        WorldTest::SetUp();
        use_game(make_game_folder(tmp, 1, true, true));
        sc = (Scene *)mem_calloc(1, sizeof(Scene));
    }
    // The ground and wall queries take no scene argument, so scene_current has to point at the
    // loaded scene before the first of them is made.
    void load_scene() {
        printed([&] { scene_load(sc, "build/dec/MAP1L", 1); });
        scene_current = sc;
    }
    // Names the piece found by the last trk_ground_at call that hit something. Ask for it directly
    // after that call, because the next query may replace it.
    const Drawable *ground_piece() const { return &sc->pieces[g_ground.last_piece]; }
};

bool is_road(int mesh) { return mesh == MK_T1_ROAD || mesh == MK_T1_CORNER || mesh == MK_T1_RAMP; }

}  // namespace

TEST_F(Track1Test, TheSceneLoads) {
    Printed p = printed([&] { scene_load(sc, "build/dec/MAP1L", 1); });
    EXPECT_EQ(p.err,
              "scene: UNR 13/13 objects parsed; 74 records (layer0 41, layer1 33), 74 with a mesh; 88 wall segments, 44 "
              "road-direction points\n");
    EXPECT_EQ(sc->piece_count, MK_T1_PIECES);
    EXPECT_EQ(sc->layer0_count, MK_T1_LAYER0);
    EXPECT_EQ(sc->wall_count, MK_T1_WALLS);
    EXPECT_EQ(sc->road_count, MK_T1_ROAD_POINTS);
    int faces = 0;
    // Faces are summed over placed pieces, so a mesh used by several pieces counts once for each.
    for (int i = 0; i < sc->piece_count; i++) faces += sc->pieces[i].mesh->face_count;
    EXPECT_GT(faces, 200);
    EXPECT_LT(faces, 600);
    // The high-resolution view folder holds the same track.
    Scene *hi = (Scene *)mem_calloc(1, sizeof(Scene));
    // A second scene is used, so the one already checked is not loaded over.
    printed([&] { EXPECT_EQ(scene_load(hi, "build/dec/MAP1H", 1), MK_T1_PIECES); });
}

TEST_F(Track1Test, TheRoadIsGroundAtItsHeightsAndTheDeckIsStackedOverIt) {
    load_scene();
    for (int i = 0; i < sc->road_count; i++) {
        const RoadPoint &r = sc->road[i];
        // Probes the middle of the road and 1800 to each side at every direction point, so that
        // bends and ramps are covered as well as straights.
        for (float across : {-1800.0f, 0.0f, 1800.0f}) {
            // Across the road: perpendicular to the heading's direction (sin, -cos).
            float x = r.x + across * std::cos(r.direction), y = r.y + across * std::sin(r.direction);
            float h = -1;
            ASSERT_EQ(trk_ground_at(x, y, 1, &h), 1) << x << ", " << y;
            EXPECT_TRUE(is_road(ground_piece()->mesh_number)) << x << ", " << y;
            EXPECT_NEAR(h, mk_t1_road_height(x, y), 1.0f) << x << ", " << y;
        }
    }
    float h = 0;
    ASSERT_EQ(trk_ground_at(MK_T1_DECK_X, MK_T1_DECK_Y, 1, &h), 1);
    EXPECT_FLOAT_EQ(h, 0) << "the road comes first in its cell";
    // Where surfaces are stacked, the height passed in decides: from 1700 the deck is found, from
    // 100 the road below it. This query records its piece in height_piece, not in last_piece.
    ASSERT_EQ(trk_ground_height(MK_T1_DECK_X, MK_T1_DECK_Y, 1700, 0, &h), 1);
    EXPECT_FLOAT_EQ(h, MK_T1_DECK_HEIGHT);
    EXPECT_EQ(sc->pieces[g_ground.height_piece].mesh_number, MK_T1_DECK);
    ASSERT_EQ(trk_ground_height(MK_T1_DECK_X, MK_T1_DECK_Y, 100, 0, &h), 1);
    EXPECT_FLOAT_EQ(h, 0);
    EXPECT_EQ(g_ground.height_material, 0) << "the road's material";
    // The pose on the raised section and on the ramp.
    float pitch = 0, roll = 0;
    // The heading is half a turn, which in (sin, -cos) points along growing y. The raised section
    // is level there, so the height is 600 and the pitch 0.
    ASSERT_EQ(trk_ground_pose(800, 1000, 14000, 0, 600, 3.14159265f, &h, &pitch, &roll), 1);
    EXPECT_NEAR(h, 600, 0.5f);
    EXPECT_NEAR(pitch, 0, 1e-3);
    ASSERT_EQ(trk_ground_pose(800, 1000, 14000, -4000, 300, 3.14159265f, &h, &pitch, &roll), 1);
    // The expected height is the mean of a point 800 ahead and one 1000 behind on a slope of 0.15:
    // 300 + 120 = 420 and 300 - 150 = 150, which gives 285.
    EXPECT_NEAR(h, 300 + 0.15f * (800 - 1000) / 2, 1.0f);
    EXPECT_NEAR(pitch, std::atan(0.15f), 2e-3) << "nose up the ramp";
}

TEST_F(Track1Test, TheInfieldIsGrassAndOutsideIsNothing) {
    load_scene();
    float h = -1;
    ASSERT_EQ(trk_ground_at(0, 0, 1, &h), 1);
    EXPECT_EQ(ground_piece()->mesh->name_code, 'e');
    EXPECT_FLOAT_EQ(h, 0);
    // This point is on the road, so its mesh must differ from the infield's.
    ASSERT_EQ(trk_ground_at(0, -8000, 1, &h), 1);
    EXPECT_NE(ground_piece()->mesh->name_code, 'e');
    // These calls only ask whether there is ground at all, so they pass a null height pointer.
    for (auto p : {std::array<float, 2>{0, -12000}, {20000, 0}, {0, 12000}, {-17000, 9000}})
        EXPECT_EQ(trk_ground_at(p[0], p[1], 0, nullptr), 0) << p[0] << ", " << p[1];
}

TEST_F(Track1Test, WallSidesComeFromBothRules) {
    load_scene();
    // The sides are worked out from the loaded scene and stored by wall index, so this must run
    // before trk_wall_side is read. The two rules together cover every segment: 52 + 36 = 88.
    Printed p = printed(trk_wall_sides);
    EXPECT_EQ(p.out, "walls: 88 segments, inside found from the track surface for 52, from the centre line for 36\n");
    for (int i = 0; i < sc->wall_count; i++) {
        const WallSegment &w = sc->walls[i];
        // True for walls whose x is -12000 or -16000 and whose y is within 6000 of the middle:
        // both walls of the straight at negative x. Their side is -1, all others have 1.
        bool turned = std::fabs(std::fabs(w.ref_x) - 14000) == 2000 && w.ref_x < 0 && std::fabs(w.ref_y) < 6000;
        EXPECT_FLOAT_EQ(trk_wall_side[i], turned ? -1.0f : 1.0f) << w.ref_x << ", " << w.ref_y;
        // The side points at the road, 300 in from the wall.
        float k = std::cos(w.direction), s = std::sin(w.direction), side = trk_wall_side[i];
        EXPECT_EQ(trk_ground_at(w.ref_x + 300 * k * side, w.ref_y - 300 * s * side, 0, nullptr), 1);
        EXPECT_TRUE(is_road(sc->pieces[g_ground.last_piece].mesh_number));
        float len = std::hypot(w.end_x - w.start_x, w.end_y - w.start_y);
        EXPECT_FLOAT_EQ(len, 2000);
        EXPECT_NEAR((w.end_x - w.start_x) * k - (w.end_y - w.start_y) * s, 0, 1e-2) << "the normal is across";
    }
}

TEST_F(Track1Test, FacesAreSeenFromTheSideTheirNormalPointsAwayFrom) {
    load_scene();
    // The renderer draws a face when (first corner - camera) . normal >= 0,
    // in the object's axes.  From 300 above the middle of every road tile the
    // road and the inner wall faces are drawn, the walls' outer faces not.
    for (int i = 0; i < sc->piece_count; i++) {
        const Drawable &d = sc->pieces[i];
        const Mesh *m = d.mesh;
        if (!is_road(d.mesh_number)) continue;
        // The second axis is height. The ramp's middle lies 300 above the object's origin, so the
        // camera is put at 600 there and at 300 for the other tiles.
        float cam[3] = {0, (d.mesh_number == MK_T1_RAMP ? 300.0f : 0.0f) + 300.0f, 0};
        for (int f = 0; f < m->face_count; f++) {
            // A face has four corner indexes and a vertex three floats, so this finds the first
            // corner of face f.
            const float *v = m->vertices + 3 * m->face_vertices[4 * f];
            const float *n = m->face_normals + 3 * f;
            float dot = (v[0] - cam[0]) * n[0] + (v[1] - cam[1]) * n[1] + (v[2] - cam[2]) * n[2];
            // Sixteen material numbers share a slot: 32 to 47 all give 2, the outer wall faces.
            int slot = m->face_materials[f] / 16;
            if (slot == 2) EXPECT_LT(dot, 0) << "an outer wall face, piece " << i << " face " << f;
            else EXPECT_GT(dot, 0) << "piece " << i << " face " << f;
        }
    }
    // Ground faces are seen from above: their normals point down.
    for (int i = 0; i < sc->piece_count; i++) {
        const Mesh *m = sc->pieces[i].mesh;
        for (int g = 0; g < m->ground_count; g++) {
            // A negative entry stands for no face and must be skipped before it is used as an
            // index.
            if (m->ground[g] < 0) continue;
            // The limit is -0.9 and not -1 because ramps lean: a slope of 0.15 gives a normal of
            // about -0.989 on this axis.
            EXPECT_LT(m->face_normals[3 * m->ground[g] + 1], -0.9f) << "piece " << i;
        }
    }
}

TEST_F(Track1Test, MaterialsOfEveryRoutine) {
    Printed p = printed([&] { mat_load_library("build/dec/MAP1L/MAP1.MLB", 0); });
    EXPECT_EQ(p.err, "materials: 7 records, 6 with a texture\n");
    const int routines[7] = {MAT_SOLID, MAT_SOLID, MAT_FLAT, MAT_CUTOUT, MAT_SEE_THROUGH, MAT_REFLECTIVE, MAT_SOLID};
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(mat_table[i].routine, routines[i]) << i;
        // Record 2 is the flat one. It has no texture, so its width is not checked and its texels
        // must be null.
        if (i != 2) {
            EXPECT_EQ(mat_table[i].width, 256) << i;
        }
    }
    EXPECT_EQ(mat_table[2].texels, nullptr);
    EXPECT_EQ(mat_table[6].frame_count, 4);
    EXPECT_NE(mat_table[6].frame[1], mat_table[6].frame[0]);
    EXPECT_EQ(mat_table[3].texels[0], 0) << "cut-out texels of 0 are transparent";
    // See-through texels name rows of the 64-row table, never 0 (which skips).
    for (int t = 0; t < 256 * 16; t++) {
        ASSERT_GT(mat_table[4].texels[t], 0);
        ASSERT_LT(mat_table[4].texels[t], 64);
    }
}

TEST_F(Track1Test, PaletteBackdropAndSeeThroughTable) {
    trk_load_palette("build/dec/MAP1L/MAP1.COL");
    std::set<uint32_t> colours(std::begin(trk_palette.colour), std::end(trk_palette.colour));
    EXPECT_EQ(colours.size(), 256u) << "every entry distinct";
    RgbPicture sky{};
    // This reader returns 0 on success, while path_read_all below returns 1.
    ASSERT_EQ(pic_load_pcx_rgb(&sky, "build/dec/MAP1L/MAP1.BCK"), 0);
    EXPECT_EQ(sky.width, 1024);
    EXPECT_EQ(sky.height, 128);
    // Packs the first pixel's three bytes under a full top byte, the layout of the palette's
    // entries, so the two can be compared as numbers.
    uint32_t top = 0xFF000000u | sky.pixels[0] << 16 | sky.pixels[1] << 8 | sky.pixels[2];
    EXPECT_EQ(top, trk_palette.colour[64]) << "the sky's top row is the first sky blue";
    std::vector<uint8_t> smg;
    ASSERT_EQ(path_read_all("build/dec/MAP1L/MAP1.SMG", &smg), 1);
    // 64 rows of 256 colours make 16384 bytes.
    ASSERT_EQ(smg.size(), 16384u);
    for (int d = 0; d < 256; d++) EXPECT_EQ(smg[(size_t)d], d) << "row 0 leaves the colour behind";
    text_reset_run();
    dtr_track_data("build/dec/MAP1/MAP1B.DTR");
    EXPECT_EQ(g_track_data.fog_index, MK_T1_FOG_INDEX);
    EXPECT_FLOAT_EQ(g_track_data.eye_height, 300);
}

TEST_F(Track1Test, SplinesFollowTheRoadAndMarkersLieOnIt) {
    load_scene();
    SplineBlock lanes[10];
    ASSERT_EQ(spl_load_blocks("build/dec/MAP1/MAP1OPP.SPL", lanes, 10), 4);
    EXPECT_EQ(lanes[0].node[0].x, 0);
    EXPECT_EQ(lanes[0].node[0].y, -8000);
    EXPECT_EQ(lanes[0].node[lanes[0].start].x, -2000);
    for (int l = 0; l < 4; l++) {
        const SplineBlock &b = lanes[l];
        ASSERT_GE(b.count, 40);
        int node = 0;
        // Follows the links for as many steps as there are nodes, starting at node 0. Only a path
        // whose links lead back to the start ends at 0 again.
        for (int k = 0; k < b.count; k++) {
            const SplineNode &n = b.node[node];
            float h = 0;
            ASSERT_EQ(trk_ground_at((float)n.x, (float)n.y, 1, &h), 1) << l << " node " << node;
            EXPECT_TRUE(is_road(ground_piece()->mesh_number));
            EXPECT_NEAR(h, n.height, 1.0f);
            // The handles lie on the road too.
            EXPECT_EQ(trk_ground_at((float)n.in_x, (float)n.in_y, 0, nullptr), 1);
            EXPECT_EQ(trk_ground_at((float)n.out_x, (float)n.out_y, 0, nullptr), 1);
            node = spl_next_node(&b, node);
        }
        EXPECT_EQ(node, 0) << "a closed loop";
    }
    SplineBlock rev;
    ASSERT_EQ(spl_load_blocks("build/dec/MAP1I/MAP1OPP.SPL", &rev, 1), 1);
    // Node 0 of the forward lane is at x 0 and its start node at -2000. In the reversed file the
    // node after 0 is already the one at -2000.
    EXPECT_EQ(rev.node[1].x, -2000) << "the reversed track runs the other way";
    SplineBlock posts;
    ASSERT_EQ(spl_load_blocks("build/dec/MAP1/MAP1RPL.SPL", &posts, 1), 1);
    EXPECT_EQ(posts.count, (int)mk_t1_posts(false).size());

    Printed p = printed([&] { trk_load_markers("build/dec/MAP1/MAP1.MRK"); });
    EXPECT_EQ(p.out, "markers: 6  slip 1.00, 1.00, 1.00, 1.00, 0.85, 1.00\n");
    // Loading keeps marker positions as they are, so each one is checked against the ground here;
    // the gates below get the same check.
    for (int i = 0; i < g_marks.marker_count; i++)
        EXPECT_EQ(trk_ground_at(g_marks.marker[i].x, g_marks.marker[i].y, 0, nullptr), 1) << i;
    EXPECT_EQ(printed([&] { trk_load_gates("build/dec/MAP1", 1); }).out, "slalom: 6 gates\n");
    for (int i = 0; i < g_marks.gate_count; i++)
        EXPECT_EQ(trk_ground_at(g_marks.gate[i].x, g_marks.gate[i].y, 0, nullptr), 1) << i;
}

TEST_F(Track1Test, TheLapPathLiesOnTheTrackSurface) {
    load_scene();
    SplineBlock lane;
    ASSERT_EQ(spl_load_blocks("build/dec/MAP1/MAP1OPP.SPL", &lane, 1), 1);
    LapPath *path = (LapPath *)mem_calloc(1, sizeof(LapPath));
    for (int i = 0; i < lane.count; i++) {
        // Only x and y are filled in. The heights are left at zero from the allocation, and
        // trk_path_heights writes them.
        path->point[i][0] = (float)lane.node[i].x;
        path->point[i][1] = (float)lane.node[i].y;
    }
    path->count = lane.count;
    Printed p = printed([&] { trk_path_heights(path); });
    EXPECT_EQ(p.out, "camera path: 44 samples, 44 of them over a track surface\n");
    // Node 11 on the raised section: 0, 300, 600, 600, 600, 300, 0 around it, smoothed (1, 6, 15, 20, 15, 6, 1) / 64.
    EXPECT_FLOAT_EQ(path->point[11][2], 525);
    // The nodes around the start are on level road at height 0, so smoothing leaves 0.
    EXPECT_FLOAT_EQ(path->point[0][2], 0);
}

TEST_F(Track1Test, EveryFileCutShortIsReadWithoutReadingOutsideIt) {
    MkGame g = mk_build_game(1, false);
    struct Case {
        const char *container, *member;
        std::function<void(const std::string &)> read;
    };
    DtrRows rows;
    SplineBlock blocks[4];
    std::vector<uint8_t> screen(320 * 200);
    uint32_t pal[256];
    const std::vector<Case> cases = {
        {"MAP1L", "MAP1.UNR", [&](const std::string &d) {
             // A scene needs both files. The other one is written whole, so that only the file
             // under test is short.
             put("cut/MAP1.MMP", *g.get("MAP1L", "MAP1.MMP"));
             scene_load(sc, d.c_str(), 1);
         }},
        {"MAP1L", "MAP1.MMP", [&](const std::string &d) {
             // The case before left its last cut MAP1.UNR in this folder. Without writing it whole
             // again, both files would be damaged at once.
             put("cut/MAP1.UNR", *g.get("MAP1L", "MAP1.UNR"));
             scene_load(sc, d.c_str(), 1);
         }},
        {"MAP1L", "MAP1.MLB", [&](const std::string &d) { mat_load_library((d + "/MAP1.MLB").c_str(), 0); }},
        {"MAP1L", "MAP1.COL", [&](const std::string &d) { trk_load_palette((d + "/MAP1.COL").c_str()); }},
        {"MAP1L", "MAP1.BCK", [&](const std::string &d) {
             RgbPicture pic{};
             pic_load_pcx_rgb(&pic, (d + "/MAP1.BCK").c_str());
             pic_load_pcx_indexed((d + "/MAP1.BCK").c_str(), screen.data(), pal);
         }},
        {"MAP1", "MAP1OPP.SPL", [&](const std::string &d) { spl_load_blocks((d + "/MAP1OPP.SPL").c_str(), blocks, 4); }},
        {"MAP1", "MAP1.MRK", [&](const std::string &d) { trk_load_markers((d + "/MAP1.MRK").c_str()); }},
        {"MAP1", "MAP1SLA.MRK", [&](const std::string &d) { trk_load_gates(d.c_str(), 1); }},
        {"MAP1", "MAP1B.DTR", [&](const std::string &d) {
             dtr_track_data((d + "/MAP1B.DTR").c_str());
             dtr_read_rows((d + "/MAP1B.DTR").c_str(), "TRACK_DATA", &rows);
         }},
    };
    for (const Case &c : cases) {
        const Bytes &whole = *g.get(c.container, c.member);
        // The lengths cover an empty file, cuts in the first few bytes, cuts in the middle and a
        // file that lacks only its last byte.
        for (size_t n : {size_t(0), size_t(1), size_t(7), whole.size() / 3, whole.size() / 2, whole.size() - 1}) {
            put(std::string("cut/") + c.member, Bytes(whole.begin(), whole.begin() + (long)n));
            // The notes are captured and not compared, since their text has its own tests; here
            // each reader only has to get through the shortened file.
            printed([&] { c.read(tmp / "cut"); });
        }
    }
    // The scene is loaded over again for each cut, and even the longest of them must not give more
    // pieces than the whole track has.
    EXPECT_LE(sc->piece_count, MK_T1_PIECES);
}
