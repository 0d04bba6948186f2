// The draw list, the drawing of the list, the object paths, the small
// vector routines and the room's camera paths.
#include <cmath>

#include "menu_fixture.h"
#include "mk_sequel_menu.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/objects.h"

namespace {

constexpr GuestAddr kNumbers = 0x300000;  // the test's object numbers, 8 bytes each

struct Objects : MenuTest {
    GuestAddr number(int k) { return kNumbers + 8 * (GuestAddr)k; }
    // Registers n objects "o0".."o<n-1>" into the test's numbers.
    void make(int n) {
        // The names share one text address, so each registration overwrites the text of the one
        // before. The 8-byte numbers must stay below 0x301000: 200 of them end at 0x300640.
        for (int k = 0; k < n; k++) ASSERT_EQ(t2_obj_register(str(0x301000, numbered("o", k)), number(k)), 0);
    }
    uint32_t entry(int slot) { return t2_rd_u32(t2_draw_list_entry(slot)); }
    // The number's word holds a row index and the row leads to the record, so number(k) must have
    // been registered first.
    uint32_t record(int k) { return t2_obj_record(t2_rd_i32(number(k))); }
    // The place of object k in the draw list, or -1 while it is not listed.
    int32_t slot(int k) { return t2_get(t2_obj_row(t2_rd_i32(number(k))), T2OBJ_DRAW_SLOT); }
    // A room camera path file as GEN/<name>, in a folder of its own.
    void room_paths(const char *name, const Bytes &bytes) {
        // A failed ASSERT here leaves this helper but not the test that called it.
        ASSERT_TRUE(mk_write_file(tmp / (std::string("paths/GEN/") + name), bytes));
        use_folder(tmp / "paths");
    }
    // The word at byte offset at in path r; a point takes 12 bytes, with x, y and z at 0, 4 and 8.
    int32_t path_word(int r, uint32_t at) { return t2_rd_i32(T2_ROOM_PATHS_ADDR + T2_ROOM_PATH_SIZE * (GuestAddr)r + at); }
};

// A 0 entry ends the list and 0xFFFFFFFF marks a hole that drawing has to step over. Objects 0, 1,
// 2 are listed; taking out 1 and then 2 leaves record 0, a hole, the end. Object 3 then fills slot
// 1, and object 1, listed again, goes to slot 2 with a new end after it.
TEST_F(Objects, HolesAndTheEndOfTheList) {
    make(4);
    for (int k = 0; k < 3; k++) t2m_drawlist_add(number(k));
    EXPECT_EQ(entry(0), record(0));
    EXPECT_EQ(entry(2), record(2));
    EXPECT_EQ(entry(3), 0u) << "the end";
    // Adding a listed object again must change nothing; a second entry would leave one behind when
    // the object is unlisted, since the row remembers a single slot.
    t2m_drawlist_add(number(1));
    EXPECT_EQ(slot(1), 1) << "listed once";
    t2m_obj_unlist(number(1));
    EXPECT_EQ(entry(1), 0xFFFFFFFFu) << "a hole in the middle";
    EXPECT_EQ(slot(1), -1);
    t2m_obj_unlist(number(2));
    EXPECT_EQ(entry(2), 0u) << "the last one becomes the end";
    t2m_drawlist_add(number(3));
    EXPECT_EQ(slot(3), 1) << "the hole is taken first";
    EXPECT_EQ(entry(1), record(3));
    t2m_drawlist_add(number(1));
    EXPECT_EQ(slot(1), 2);
    EXPECT_EQ(entry(3), 0u);
}

TEST_F(Objects, ShowingAndHiding) {
    make(2);
    EXPECT_EQ(t2m_obj_hide(number(0)), T2M_NOT_LISTED);
    EXPECT_EQ(entry(0), 0u) << "nothing changed";
    // Showing does not list an object: with nothing in the list, entry 0 has to stay the end.
    t2m_obj_show(number(0));
    EXPECT_EQ(entry(0), 0u);
    t2m_drawlist_add(number(0));
    EXPECT_EQ(t2m_obj_hide(number(0)), 0);
    // Hiding flips the top two bits of the entry and keeps the object's slot, so showing can
    // restore the same record word in the same place.
    EXPECT_EQ(entry(0), record(0) ^ 0xC0000000u);
    t2m_obj_show(number(0));
    EXPECT_EQ(entry(0), record(0));
    // A number that names no row is no object.
    t2_wr_i32(number(5), 200);
    // Rows run from 0 to 199, so 200 is the first number past them; -3 tests the other side.
    EXPECT_EQ(t2m_obj_hide(number(5)), T2M_NOT_LISTED);
    t2_wr_i32(number(5), -3);
    t2m_drawlist_add(number(5));
    // Object 0 holds slot 0, so a wrongly accepted number would have appeared in slot 1.
    EXPECT_EQ(entry(1), 0u);
}

TEST_F(Objects, ARowWithoutARecordIsNotListed) {
    // Its record word 0 would stand in the list as its end.
    make(3);
    t2m_drawlist_add(number(0));
    const int row = t2_rd_i32(number(1));
    t2_set(t2_obj_row(row), T2OBJ_RECORD_WORD, 0);
    t2m_drawlist_add(number(1));
    EXPECT_EQ(t2_get(t2_obj_row(row), T2OBJ_DRAW_SLOT), -1);
    // The refused row must not use up a place: object 2 lands in slot 1, directly behind object 0.
    t2m_drawlist_add(number(2));
    EXPECT_EQ(slot(2), 1);
    EXPECT_EQ(entry(1), record(2));
    EXPECT_EQ(entry(2), 0u);
}

TEST_F(Objects, TheListNeverRunsPastItsRoom) {
    // Every row listed: 200 entries and no end word past the list.
    const uint32_t name_area = t2_rd_u32(T2_OBJECT_NAME_AREA_ADDR);
    make(T2_OBJECT_ROWS);
    for (int k = 0; k < T2_OBJECT_ROWS; k++) t2m_drawlist_add(number(k));
    EXPECT_EQ(slot(199), 199);
    EXPECT_EQ(t2_rd_u32(T2_OBJECT_NAME_AREA_ADDR), name_area);
    t2m_unlist_all();
    // The first entry had others behind it and becomes a hole; the last one becomes the end.
    EXPECT_EQ(entry(0), 0xFFFFFFFFu);
    EXPECT_EQ(entry(199), 0u);
}

// The list is built to hold one of each kind: o0 shown, a hole, o2 hidden, o3 shown, a record
// without an object, the end. The log must name o0 and o3 and count 2, which also shows that
// neither the hole nor the hidden entry stops the walk.
TEST_F(Objects, TheSceneDrawsWhatIsShown) {
    ScopedEnv log("GV_T2MLOG", "2");
    make(4);
    for (int k = 0; k < 4; k++) t2m_drawlist_add(number(k));
    t2m_obj_unlist(number(1));   // a hole
    t2m_obj_hide(number(2));     // hidden
    t2_set(record(3), T2OBJREC_X, 70);
    t2_set(record(3), T2OBJREC_ANGLES, 1, 512);
    t2_wr_u32(t2_draw_list_entry(4), 0x350000);  // a record of no registered object
    // The foreign record has overwritten the old end at entry 4, so the list needs a new one
    // behind it.
    t2_wr_u32(t2_draw_list_entry(5), 0);
    t2_set(T2_MENU_VIEW_ADDR, T2VIEW_X, 5);
    t2_set(T2_MENU_VIEW_ADDR, T2VIEW_YAW, 9);
    // The view's fields are filled in before this call and come back in the log as camera 5 0 0 /
    // 0 9 0.
    t2m_set_view(T2_MENU_VIEW_ADDR);
    testing::internal::CaptureStdout();
    t2m_draw_scene(0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("menu: draw 2 object(s), camera 5 0 0 / 0 9 0: /o0 at 0 0 0 turned 0 0 0 frame 0 "
                       "/o3 at 70 0 0 turned 0 512 0 frame 0\n"),
              std::string::npos)
        << out;
    // rfind with position 0 matches at the very start of the output, so the step line has to come
    // before the draw line.
    EXPECT_EQ(out.rfind("menu: step 0.", 0), 0u) << out;
}

TEST_F(Objects, TheLogEveryThirtiethDraw) {
    ScopedEnv log("GV_T2MLOG", "1");
    testing::internal::CaptureStdout();
    // Draws 1, 31 and 61 are logged, so 61 is the smallest number of draws that gives three lines.
    for (int i = 0; i < 61; i++) t2m_draw_scene(0);
    const std::string out = testing::internal::GetCapturedStdout();
    size_t n = 0;
    for (size_t at = out.find("menu: draw"); at != std::string::npos; at = out.find("menu: draw", at + 1)) n++;
    EXPECT_EQ(n, 3u);
}

TEST_F(Objects, TheMapsYawFromTheSwitch) {
    for (int k = 0; k < T2_MENU_TRACKS; k++)
        ASSERT_EQ(t2_obj_register(str(0x301000, "map"), T2_MOBJ_MAPS_ADDR + 8 * (GuestAddr)k), 0);
    t2_wr_i32(T2_MOBJ_MAPS_ADDR + 8 * 6, 250);  // a number above 199 is passed over
    ScopedEnv yaw("GV_T2MAPYAW", "300");
    t2m_draw_scene(0);
    EXPECT_EQ(t2_get(t2_obj_record(t2_rd_i32(T2_MOBJ_MAPS_ADDR)), T2OBJREC_ANGLES, 1), 300);
    EXPECT_EQ(t2_get(t2_obj_record(t2_rd_i32(T2_MOBJ_MAPS_ADDR + 8 * 5)), T2OBJREC_ANGLES, 1), 300);
}

TEST_F(Objects, PathsStartOneAfterAnother) {
    for (int k = 0; k < 4; k++) {
        const GuestAddr path = T2_OBJECT_PATHS_ADDR + T2_OBJECT_PATH_SIZE * (GuestAddr)k;
        t2m_view_record_init(path, k);
        // Progress starts at 1.0, 1.6, 2.2 and 2.8, so later slots have further to run. The cast
        // to float is needed because the stored value has float precision, and 1.6 as a double
        // would not compare equal.
        EXPECT_EQ(t2_get(path, T2PATH_PROGRESS), (double)(float)(1.0 + 0.6 * k)) << k;
        EXPECT_EQ(t2_get(path, T2PATH_P, 0), k & 1 ? 2000 : -2000);
        EXPECT_EQ(t2_get(path, T2PATH_P, 1), k & 1 ? 2500 : -2500);
        EXPECT_EQ(t2_get(path, T2PATH_SWING, 2), -2200);
        EXPECT_EQ(t2_get(path, T2PATH_ANGLES1, 2), 512);
    }
}

// Progress falls by 0.5 x 0.55 = 0.275 a step, and a step places the plate before it lowers the
// progress. Leg 0 thus draws at 1.6, 1.325, 1.05, 0.775, 0.5 and 0.225. At t = 0.5, e is 0.2929,
// so x = 586 + 1100 = 1686, height = 732, z = 586 and the third angle is 256.
TEST_F(Objects, ThePathsTwoLegs) {
    for (int k = 0; k < 7; k++) ASSERT_EQ(t2_obj_register(str(0x301000, "plate"), T2_MOBJ_PLATES_ADDR + 8 * (GuestAddr)k), 0);
    const GuestAddr path = T2_OBJECT_PATHS_ADDR + T2_OBJECT_PATH_SIZE;
    const GuestAddr rec = t2_obj_record(t2_rd_i32(T2_MOBJ_PLATES_ADDR + 8));
    t2m_view_record_init(path, 1);  // P (2000, 2500, 2000), swings -2200
    t2_wr_f32(T2_STEP_SMOOTH_ADDR, 0.5);
    // Leg 0 at t = 1.6, then 1.325, ...: positions worked out from the path's formula.
    double t = (float)1.6;
    for (int step = 0; step < 6; step++) {
        t2m_object_path_step(path);
        const double e = 1 - std::cos(t * T2_PI_2);  // the routines' own f32 pi
        EXPECT_EQ(t2_get(rec, T2OBJREC_X), (int32_t)std::nearbyint(e * 2000 + t * -2200 * std::cos(T2_2PI * t))) << t;
        EXPECT_EQ(t2_get(rec, T2OBJREC_HEIGHT), (int32_t)std::nearbyint(e * 2500 + t * -2200 * std::sin(T2_2PI * t)))
            << t;
        EXPECT_EQ(t2_get(rec, T2OBJREC_Z), (int32_t)std::nearbyint(e * 2000)) << t;
        EXPECT_EQ(t2_get(rec, T2OBJREC_ANGLES, 2), (int32_t)std::nearbyint(t * 512)) << t;
        // Rounded to float again after the subtraction, as the path's own progress is; a double
        // carried along would drift away from it.
        t = (float)(t - 0.5 * 0.55);
        if (t < 0.05) break;
    }
    // t = 0.225 then -0.05: the second leg starts at 1 - 0 from where the plate stands.
    ASSERT_EQ(t2_get(path, T2PATH_LEG), 1);
    // The new leg starts at exactly 1.0; the overshoot of -0.05 is not carried over.
    EXPECT_EQ(t2_get(path, T2PATH_PROGRESS), 1.0);
    const int32_t px = t2_get(rec, T2OBJREC_X);
    EXPECT_EQ(t2_get(path, T2PATH_P, 0), px);
    EXPECT_EQ(t2_get(path, T2PATH_Q, 0), -6500) << "an odd slot goes left";
    EXPECT_EQ(t2_get(path, T2PATH_SWING, 0), 1500);
    t2_set(rec, T2OBJREC_ANGLES, 0, 0);
    t2m_object_path_step(path);  // t = 1: e = 0, the plate at P
    EXPECT_EQ(t2_get(rec, T2OBJREC_X), px);
    EXPECT_EQ(t2_get(rec, T2OBJREC_ANGLES, 0), 0);
    // More steps than the second leg needs, so the path is sure to have reached its finished state
    // of -1.
    for (int i = 0; i < 10; i++) t2m_object_path_step(path);
    EXPECT_EQ(t2_get(path, T2PATH_STATE), -1.0) << "finished";
    const int32_t x = t2_get(rec, T2OBJREC_X);
    t2m_object_path_step(path);
    EXPECT_EQ(t2_get(rec, T2OBJREC_X), x) << "a finished path stays";
}

// The four values are multiples of 1/1024, exact in a float, so 512 t is exactly 0.5, 1.5, 2.5 and
// 3.5. Half to even gives 0, 2, 2, 4, where rounding half up would give 1, 2, 3, 4.
TEST_F(Objects, PathPositionsRoundHalfToEven) {
    ASSERT_EQ(t2_obj_register(str(0x301000, "plate"), T2_MOBJ_PLATES_ADDR), 0);
    const GuestAddr path = T2_OBJECT_PATHS_ADDR, rec = t2_obj_record(t2_rd_i32(T2_MOBJ_PLATES_ADDR));
    struct Case {
        float t;
        int32_t c;  // angle c = round(512 t)
    } cases[] = {{1.0f / 1024, 0}, {3.0f / 1024, 2}, {5.0f / 1024, 2}, {7.0f / 1024, 4}};
    for (const Case &c : cases) {
        t2m_view_record_init(path, 0);
        // Set after the init, which would put the progress back to 1.0.
        t2_set(path, T2PATH_PROGRESS, c.t);
        t2m_object_path_step(path);
        EXPECT_EQ(t2_get(rec, T2OBJREC_ANGLES, 2), c.c) << c.t * 1024 << "/1024";
    }
}

TEST_F(Objects, SmallVectorRoutines) {
    const GuestAddr a = 0x300000, b = 0x300010, d = 0x300020;
    const int32_t av[3] = {100, -50, 7}, bv[3] = {0, 50, 3};
    for (int k = 0; k < 3; k++) {
        t2_wr_i32(a + 4 * (GuestAddr)k, av[k]);
        t2_wr_i32(b + 4 * (GuestAddr)k, bv[k]);
    }
    // The weight belongs to the first source: d = b + (a - b) x 0.25, so the second value is 50 -
    // 100 x 0.25 = 25.
    t2g_lerp_int_array(d, a, b, 0.25);
    EXPECT_EQ(t2_rd_i32(d), 25);
    EXPECT_EQ(t2_rd_i32(d + 4), 25);
    EXPECT_EQ(t2_rd_i32(d + 8), 4) << "3 + 4 x 0.25, truncated";
    // Smoothing by the rate row's entry: 0.5 here.
    const GuestAddr row = 0x300100;
    t2_wr_f32(row + 4 * 7, 0.5);
    t2_wr_u32(T2_RATE_ROW_WORD, row);
    // The exact results are 62.5, -12.5 and 5.5. Stored as 62, -12 and 5 they show truncation
    // towards zero: rounding down would give -13, and half to even would give 6.
    t2g_smooth_int_array(d, a, 7);  // d = a + (d - a) / 2
    EXPECT_EQ(t2_rd_i32(d), 62);
    EXPECT_EQ(t2_rd_i32(d + 4), -12);
    EXPECT_EQ(t2_rd_i32(d + 8), 5);
    // Rotating three records each way.
    for (int k = 0; k < 9; k++) t2_wr_i32(0x300200 + 4 * (GuestAddr)k, k);
    // Direction 1 moves the last record to the front, giving 6, 0, 3 as the first words. Direction
    // 0 moves the first to the end, so two such turns lead through 0, 3, 6 to 3, 6, 0.
    t2g_rotate_vec3_array(1, 0x300200, 3);
    EXPECT_EQ(t2_rd_i32(0x300200), 6);
    EXPECT_EQ(t2_rd_i32(0x300200 + 12), 0);
    t2g_rotate_vec3_array(0, 0x300200, 3);
    t2g_rotate_vec3_array(0, 0x300200, 3);
    EXPECT_EQ(t2_rd_i32(0x300200), 3);
    EXPECT_EQ(t2_rd_i32(0x300200 + 24), 0);
    t2g_small_number_text(15, 0x300300);
    EXPECT_EQ(guest_text(0x300300), "15");
    t2g_small_number_text(0, 0x300300);
    EXPECT_EQ(guest_text(0x300300), "0");
}

TEST_F(Objects, TheGeneratorsRoomPathsReadBack) {
    ASSERT_EQ(in_menu([&] { t2m_load_room_paths(str(0x301000, "p_2.mcm")); }), 0);
    const std::vector<MkRoomPath> want = mk_t2_room_paths(2);
    for (int r = 0; r < 3; r++) {
        EXPECT_EQ(path_word(r, T2ROOM_COUNT.off), MK_T2_ROOM_PATH_POINTS);
        // The last point of the second list is the furthest into a path, so a wrong count or list
        // offset in the reader shows here.
        const MkRoomPoint &last = want[(size_t)r].second.back();
        const uint32_t at = T2ROOM_SECOND.off + 12 * (MK_T2_ROOM_PATH_POINTS - 1);
        EXPECT_EQ(path_word(r, at), last.x);
        EXPECT_EQ(path_word(r, at + 8), last.z);
        EXPECT_EQ(path_word(r, T2ROOM_FIRST.off + 4), want[(size_t)r].first[0].y);
    }
}

// The lists carry different values, rising from base in the first and falling from -base in the
// second, so a point read from the wrong list or place is noticed.
TEST_F(Objects, RoomPathCountsAreHeldToTheLists) {
    // Counts 0, 20 (held at 15, the file kept in step) and -3, then 15.
    auto path = [](int n, int32_t base) {
        MkRoomPath p;
        for (int i = 0; i < n; i++) {
            p.first.push_back({base + i, 1, 2});
            p.second.push_back({-base - i, 3, 4});
        }
        return p;
    };
    MkRoomPath negative;
    negative.count_word = -3;
    room_paths("P_1.MCM", mk_room_paths_bytes({path(0, 0), path(20, 100), negative}));
    // Fills the three paths with 77 so that untouched points can be told from points read as 0. It
    // stops short of the station word, which is checked on its own.
    for (GuestAddr i = 0; i < 3 * T2_ROOM_PATH_SIZE; i += 4) t2_wr_i32(T2_ROOM_PATHS_ADDR + i, 77);
    ASSERT_EQ(in_menu([&] { t2m_load_room_paths(str(0x301000, "p_1.mcm")); }), 0);
    EXPECT_EQ(path_word(0, T2ROOM_COUNT.off), 0);
    EXPECT_EQ(path_word(0, T2ROOM_FIRST.off), 77) << "no points read";
    // Of the 20 points in either list 15 are kept, so the last one is 100 + 14 = 114. The reader
    // still has to pass the other five before the second list starts, or -100 would not be its
    // first x.
    EXPECT_EQ(path_word(1, T2ROOM_COUNT.off), 15);
    EXPECT_EQ(path_word(1, T2ROOM_FIRST.off + 12 * 14), 114);
    EXPECT_EQ(path_word(1, T2ROOM_SECOND.off), -100) << "the second list from its own place in the file";
    EXPECT_EQ(path_word(1, T2ROOM_SECOND.off + 12 * 14), -114);
    EXPECT_EQ(path_word(2, T2ROOM_COUNT.off), 0);
    EXPECT_EQ(path_word(2, T2ROOM_FIRST.off), 77);
    EXPECT_EQ(t2_rd_i32(T2_ROOM_PATHS_ADDR + 3 * T2_ROOM_PATH_SIZE), 0) << "the station word after the paths";

    room_paths("P_3.MCM", mk_room_paths_bytes({path(15, 10), path(1, 5), path(2, 6)}));
    ASSERT_EQ(in_menu([&] { t2m_load_room_paths(str(0x301000, "p_3.mcm")); }), 0);
    EXPECT_EQ(path_word(0, T2ROOM_COUNT.off), 15);
    EXPECT_EQ(path_word(0, T2ROOM_SECOND.off + 12 * 14 + 8), 4);
    // The second point of the third path, 6 + 1 = 7; it is right only if the full and the
    // one-point path before it were read to their exact ends.
    EXPECT_EQ(path_word(2, T2ROOM_FIRST.off + 12), 7);
}

// A short file is not an error for the caller: the load returns 0, says where it stopped, and
// keeps what came before the cut. The message counts paths from 0, so path 1 is the second one,
// whose first list is still whole.
TEST_F(Objects, ARoomPathFileCutShortIsSaid) {
    MkRoomPath p;
    for (int i = 0; i < 4; i++) {
        p.first.push_back({i, 1, 2});
        p.second.push_back({-i, 3, 4});
    }
    Bytes b = mk_room_paths_bytes({p, p});
    b.resize(b.size() - 5);  // into the second path's second list
    room_paths("P_4.MCM", b);
    testing::internal::CaptureStderr();
    ASSERT_EQ(in_menu([&] { t2m_load_room_paths(str(0x301000, "p_4.mcm")); }), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "menu: build/dec/GEN/P_4.MCM is cut short in its camera path 1; the paths after it are not read\n");
    EXPECT_EQ(path_word(0, T2ROOM_SECOND.off + 12 * 3), -3);
    EXPECT_EQ(path_word(1, T2ROOM_FIRST.off + 12 * 3), 3);
}

TEST_F(Objects, AMissingRoomPathFileIsSaidAndTheOldPathsStay) {
    t2_wr_i32(T2_ROOM_PATHS_ADDR, 5);
    testing::internal::CaptureStderr();
    ASSERT_EQ(in_menu([&] { t2m_load_room_paths(str(0x301000, "p_9.mcm")); }), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("menu: a file could not be read (record 0x"), std::string::npos) << err;
    EXPECT_EQ(t2_rd_i32(T2_ROOM_PATHS_ADDR), 5);
}

}  // namespace
