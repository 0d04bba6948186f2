/*
 * Tests the text reports that name the object and materials behind pixels of the frame's object id
 * buffer. The fixture builds a scene with two pieces and one pool object, so id 0 is the first
 * piece, 1 the second and 2 the pool object. Tests paint ids into the buffer, run a report, and
 * compare the captured standard output or the text file written beside a picture.
 */
#include <gtest/gtest.h>

#include <string>

#include "../platform/record_fixture.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "render/frame.h"
#include "render/inspect.h"
#include "render/scene_render.h"
#include "world/material.h"
#include "world/scene.h"

struct InspectTest : RecordTest {
    Scene *scene = nullptr;
    // The drawables keep pointers to these meshes and face arrays, so they are fixture members
    // that last as long as the test.
    Mesh big{}, small{}, car{};
    // A face's material word is the slot times 16 plus low bits, so 5 * 16 names slot 5. The -40
    // is below -15 and names no slot.
    int32_t big_materials[40], small_materials[2] = {5 * 16, -40}, car_materials[1] = {2 * 16};
    void SetUp() override {
        RecordTest::SetUp();
        ASSERT_TRUE(r_alloc_frame_buffers());
        // An id of -1 marks a pixel with no object, so until a test paints, the whole frame reads
        // as sky.
        for (int i = 0; i < FRAME_MAX_PIXELS; i++) g_fb.object_id[i] = -1;
        // 40 faces over 9 slots: 8, 7, ..., 0, then again.
        for (int f = 0; f < 40; f++) big_materials[f] = (8 - f % 9) * 16 + 3;
        big.face_count = 40;
        big.face_materials = big_materials;
        small.face_count = 2;
        small.face_materials = small_materials;
        car.face_count = 1;
        car.face_materials = car_materials;
        for (int s = 0; s < 9; s++) {
            // Slot 2 is reported as see-through, slot 5 as cut-out and the others as solid.
            mat_table[s].routine = s == 2 ? 224 : s == 5 ? 64 : 16;
            mat_table[s].width = 256;
            // Each slot gets its own height, 8 for slot 0 up to 72 for slot 8, so a line with
            // another slot's data would show.
            mat_table[s].height = 8 * (s + 1);
        }
        mat_count = 9;
        scene = (Scene *)mem_calloc(1, sizeof(Scene));
        scene->piece_count = 2;
        Drawable &a = scene->pieces[0];
        a.mesh = &big;
        a.mesh_number = 4;
        a.layer = 1;
        a.x = 1000;
        a.y = -2000;
        a.height = 50;
        // The crosshair report prints this word, 512/2048 of a turn or 90 degrees, while the
        // picture report prints the radians in heading.
        a.heading_word = 512;
        a.heading = 1.5707963f;
        Drawable &b = scene->pieces[1];
        b.mesh = &small;
        b.mesh_number = 7;
        Drawable *c = r_pool_take();
        ASSERT_NE(c, nullptr);
        c->mesh = &car;
        c->mesh_number = 3;
        c->x = 5;
        scene_current = scene;
    }
    // Both corners are inclusive, so 10, 20 to 19, 29 covers 100 pixels. Nothing is clipped, so
    // the box must lie inside the frame.
    void paint(int id, int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) g_fb.object_id[y * g_geom.width + x] = (int16_t)id;
    }
    std::string inspect() {
        testing::internal::CaptureStdout();
        r_inspect_crosshair();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(InspectTest, CrosshairOverAPiece) {
    paint(0, 160, 130, 160, 130);  // the centre at the horizon row
    // The 40 faces repeat nine slots, yet each slot is listed once, in the order the faces first
    // use it. The word for slot 8 is 131, and its low 3 does not show.
    EXPECT_EQ(inspect(),
              "\n--- under the crosshair ---\nmesh V4   record run 1   pos (1000, -2000)   height 50   heading 512/2048 (90 "
              "deg)   40 faces\n"
              "  material 8: routine 16 (solid), rectangle 256x72 texels\n"
              "  material 7: routine 16 (solid), rectangle 256x64 texels\n"
              "  material 6: routine 16 (solid), rectangle 256x56 texels\n"
              "  material 5: routine 64 (cut-out), rectangle 256x48 texels\n"
              "  material 4: routine 16 (solid), rectangle 256x40 texels\n"
              "  material 3: routine 16 (solid), rectangle 256x32 texels\n"
              "  material 2: routine 224 (see-through), rectangle 256x24 texels\n"
              "  material 1: routine 16 (solid), rectangle 256x16 texels\n"
              "  material 0: routine 16 (solid), rectangle 256x8 texels\n");
}

TEST_F(InspectTest, CrosshairPixelFromTheSwitchIsClamped) {
    paint(2, 319, 0, 319, 0);  // the pool's first object
    // In the 320x200 frame, 5000,-3 becomes pixel 319,0, the only one painted.
    env_set("GV_INSPECT", "5000,-3");
    std::string out = inspect();
    env_unset("GV_INSPECT");
    // Searching backwards from position 0 makes this a prefix test.
    EXPECT_EQ(out.rfind("\n(this is car model AUTO03)\n--- under the crosshair ---\nmesh V3   record run 0", 0), 0u) << out;
    EXPECT_NE(out.find("  material 2: routine 224 (see-through)"), std::string::npos);
}

TEST_F(InspectTest, SkyAndNoScene) {
    EXPECT_EQ(inspect(), "nothing under the crosshair (sky)\n");
    paint(0, 160, 130, 160, 130);
    scene_current = nullptr;
    // The painted id remains, but without a scene it leads to no object.
    EXPECT_EQ(inspect(), "nothing under the crosshair (sky)\n");
}

TEST_F(InspectTest, InvalidMaterialWordsAreLeftOut) {
    paint(1, 160, 130, 160, 130);
    std::string out = inspect();
    EXPECT_NE(out.find("  material 5: routine 64 (cut-out)"), std::string::npos);
    EXPECT_EQ(out.find("material -"), std::string::npos) << "-40 lies below -15";
}

TEST_F(InspectTest, ReportNames) {
    struct Case {
        // Only a trailing .ppm is replaced; any other name, even an empty one or one with another
        // dot, gets .txt appended.
        const char *picture, *report;
    } cases[] = {{"a.ppm", "a.txt"}, {"shot_003.ppm", "shot_003.txt"}, {"abcd", "abcd.txt"}, {"", ".txt"}, {"a.b", "a.b.txt"}};
    for (const Case &c : cases) {
        char name[64];
        r_report_name(c.picture, name, sizeof name);
        EXPECT_STREQ(name, c.report) << c.picture;
    }
}

TEST_F(InspectTest, PictureReport) {
    // Painted in the order 0, 2, 1, but the rows come out by id, not by paint order or pixel
    // count.
    paint(0, 10, 20, 19, 29);
    paint(2, 100, 100, 101, 101);
    paint(1, 300, 5, 300, 5);
    CameraPose pose;
    pose.x = 1;
    pose.y = 2;
    pose.height = 600;
    pose.yaw = 0.5f;
    pose.pitch = -0.1f;
    std::string pic = tmp / "a.ppm";
    r_picture_report(pic.c_str(), &pose);
    std::string text = read_text(tmp / "a.txt");
    // Six materials at most are listed for the first piece, 8 down to 3. Unlike the crosshair
    // report, this one keeps the invalid word: -40 / 16 truncates to -2, shown with routine -1.
    EXPECT_EQ(text, "picture " + pic +
                        ", 320x200; camera at 1 2 height 600, heading 0.500, pitch -0.100\n"
                        "pixels  screen box (x0 y0 x1 y1)  what\n"
                        "   100   10  20  19  29  track piece V4 run 1 at 1000 -2000 height 50, heading 1.571, pitch 0.000, "
                        "roll 0.000; 40 faces, materials 8(routine 16) 7(routine 16) 6(routine 16) 5(routine 64) "
                        "4(routine 16) 3(routine 16)\n"
                        "     1  300   5 300   5  track piece V7 run 0 at 0 0 height 0, heading 0.000, pitch 0.000, roll "
                        "0.000; 2 faces, materials 5(routine 64) -2(routine -1)\n"
                        "     4  100 100 101 101  other (one of the program's own objects) -1 at 5 0 height 0, heading "
                        "0.000, pitch 0.000, roll 0.000; 1 faces, materials 2(routine 224)\n");
}

TEST_F(InspectTest, ReportWithoutASceneIsEmptyAndAnUnwritableOneIsSkipped) {
    scene_current = nullptr;
    CameraPose pose;
    std::string pic = tmp / "b.ppm";
    r_picture_report(pic.c_str(), &pose);
    EXPECT_TRUE(file_exists(tmp / "b.txt"));
    EXPECT_EQ(read_text(tmp / "b.txt"), "");
    // The directory does not exist, so the report cannot be opened and the call must simply
    // return.
    r_picture_report((tmp / "no/such/c.ppm").c_str(), &pose);
    EXPECT_FALSE(file_exists(tmp / "no/such/c.txt"));
}
