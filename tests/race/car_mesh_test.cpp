/*
 * Decodes the generated demo meshes with the game's own mesh reader and checks the measurements
 * the car code depends on, then looks through the generated game folder for the files that go with
 * them. The mesh tests pass bytes straight from the generators to mesh_decode_3dx, while the
 * folder test asks the built container set by folder and file name.
 */
#include <gtest/gtest.h>

#include "../platform/record_fixture.h"
#include "mk_cars.h"
#include "world/mesh.h"

struct CarMeshTest : RecordTest {};

TEST_F(CarMeshTest, DemoCarsHaveFourWheelsAndTheirExtents) {
    for (int model = 0; model < MK_CAR_MODELS; model++) {
        Bytes b = mk_car_mesh(model);
        Mesh m{};
        ASSERT_EQ(mesh_decode_3dx(&m, b.data(), (int64_t)b.size()), 0) << model;
        EXPECT_EQ(m.part_count, 5);
        // Five parts of six faces each, the body and four wheels, and six faces more make 36.
        EXPECT_EQ(m.face_count, 5 * 6 + 6);
        EXPECT_FLOAT_EQ(m.wheelbase, 2 * MK_CAR_AXLE);
        EXPECT_FLOAT_EQ(m.front_axle, MK_CAR_AXLE);
        EXPECT_FLOAT_EQ(m.rear_axle, MK_CAR_AXLE);
        EXPECT_FLOAT_EQ(m.half_track, MK_CAR_HALF_TRACK);
        int wheels = 0;
        // A wheel is told from the body by a pivot off the car's centre line.
        for (int p = 0; p < m.part_count; p++)
            if (m.parts[p].pivot_x != 0) {
                wheels++;
                EXPECT_EQ(m.parts[p].flags & 0x800, 0x800);
            }
        EXPECT_EQ(wheels, 4);
        EXPECT_NE(m.name_code, 'e') << "no grass";
    }
}

TEST_F(CarMeshTest, ShadowAndSmokeDecode) {
    for (const Bytes &b : {mk_shadow_mesh(), mk_smoke_mesh()}) {
        Mesh m{};
        ASSERT_EQ(mesh_decode_3dx(&m, b.data(), (int64_t)b.size()), 0);
        EXPECT_GE(m.face_count, 1);
        EXPECT_FLOAT_EQ(m.wheelbase, 0) << "no wheels";
    }
}

TEST_F(CarMeshTest, TheDemoFolderCarriesThemAndEveryTrack) {
    MkGame g = mk_build_game(1, true);
    for (const char *view : {"MAP1L", "MAP1H"}) {
        for (const char *name : {"AUTO00.3DX", "AUTO06.3DX", "SHADOW.3DX", "SMOKE.3DX"})
            EXPECT_NE(g.get(view, name), nullptr) << view << "/" << name;
    }
    EXPECT_NE(g.get("GEN", "CARS.DTR"), nullptr);
    for (const char *panel : {"IMPLET_L.PKC", "CDFRONTL.PKC", "IMPRES_L.PKC", "IMPLET_H.PKC", "CDFRONTH.PKC"})
        EXPECT_NE(g.get("GAME", panel), nullptr) << panel;
    // Tracks 2 to 6 are track 1 under their own names.
    ASSERT_NE(g.get("MAP6", "MAP6OPP.SPL"), nullptr);
    EXPECT_EQ(*g.get("MAP6", "MAP6OPP.SPL"), *g.get("MAP1", "MAP1OPP.SPL"));
    EXPECT_NE(g.get("MAP3I", "MAP3.MRK"), nullptr);
    EXPECT_NE(g.get("MAP2L", "MAP2.UNR"), nullptr);
    EXPECT_NE(g.get("MAP4L", "AUTO03.3DX"), nullptr);
    EXPECT_NE(g.get("MAP5H", "MAP5.MMP"), nullptr);
    // The second argument decides whether the H containers are built.
    MkGame low = mk_build_game(1, false);
    EXPECT_EQ(low.get("GAME", "GAMEH.FNT"), nullptr) << "no high-resolution fonts without the H containers";
    EXPECT_NE(low.get("GAME", "GAMEL.FNT"), nullptr);
}
