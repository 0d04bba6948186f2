// The generator's menu files read back by the menu's own readers, in both
// layouts of the folder.
#include <algorithm>
#include <cmath>
#include <vector>

#include "menu_fixture.h"
#include "mk_menu.h"
#include "mk_sequel_menu.h"
#include "mk_t2_faces.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/plain_menu.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/resources.h"
#include "sequel/menu/room.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/objects.h"
#include "sequel/runtime/sound.h"
#include "sequel/race/host_setup.h"
#include "world/font.h"
#include "world/material.h"
#include "world/mesh.h"
#include "world/text.h"

namespace {

// Reads the generated game folder back through the menu's own loaders and compares the result with
// the generator's constants and tables. The suite's parameter picks the folder's layout, so the
// tests run once for each. Most tests write a list of resource codes to guest memory, load it
// inside the menu's environment and then inspect the guest tables or the host's copies. Others
// open the unpacked files directly, after a menu load, to check the geometry and colours on which
// the pages depend.
struct Generated : MenuTest, testing::WithParamInterface<bool> {
    void SetUp() override {
        MenuTest::SetUp();
        // The base class makes its own folder first; with the parameter true, a packed one then
        // takes its place.
        if (GetParam()) use_folder(make_game_folder(tmp, 2, true, true, "packed"));
    }
    // Writes the codes as consecutive 32-bit words and returns their address. Every list goes to
    // the same place, so one is good only until the next is built.
    GuestAddr list(std::initializer_list<int32_t> codes) {
        GuestAddr a = 0x300000;
        for (int32_t c : codes) {
            t2_wr_i32(a, c);
            a += 4;
        }
        // Three end marks follow the codes: {5, 6} is stored as 5, 6, -1, -1, -1.
        for (int k = 0; k < 3; k++, a += 4) t2_wr_i32(a, -1);
        return 0x300000;
    }
    // The first word of an entry is an index into the object registry, where the name is kept.
    std::string name_of(GuestAddr entry) { return t2_obj_registry()->name[t2_rd_i32(entry)]; }
};

TEST_P(Generated, EveryPagePictureInBothResolutions) {
    const MkPalette6 pal = mk_menu_palette();
    const std::vector<std::string> &names = mk_t2_page_pictures();
    for (const char *r : {"L", "H"}) {
        for (const std::string &n : names) {
            const GuestAddr pic = picture(n + r + ".BKK");
            ASSERT_EQ(in_menu([&] { t2_load_picture(pic, str(0x301000, "gfx\\graf1.dat"), T2_PICTURE_NAME_ADDR); }), 0)
                << n << r;
            // The H pictures have twice the size in both directions, 640 x 400 against 320 x 200.
            const int scale = r[0] == 'H' ? 2 : 1;
            EXPECT_EQ(t2_rd_i32(pic + T2PIC_HEADER.off + 8), 320 * scale) << n;
            EXPECT_EQ(t2_rd_i32(pic + T2PIC_HEADER.off + 12), 200 * scale) << n;
            // A palette entry is three bytes, so this is the red component of colour 9, which the
            // picture's first pixel uses.
            EXPECT_EQ(t2_rd_u8(t2_get(pic, T2PIC_PALETTE_WORD) + 3 * 9), pal[3 * 9]);
            EXPECT_EQ(t2_rd_u8(t2_get(pic, T2PIC_PIXELS_WORD)), 9) << "the frame";
            // Each picture is released before the next is loaded, so they do not pile up in guest
            // memory.
            t2m_picture_release(pic);
        }
    }
}

TEST_P(Generated, FontsSpritesTextsAndSounds) {
    // The sound is off, yet the sample's data must still be loaded, as its rate is checked further
    // down.
    ScopedEnv quiet("GV_NOSOUND", "1");
    ASSERT_EQ(in_menu([&] { t2m_load_by_codes(list({12, 1, 2, 3})); }), 0);
    EXPECT_EQ(t2_rd_u8(T2_MFNT_COUNT_ADDR), MK_T2_MENU_FONTS);
    EXPECT_EQ(t2_get(t2_rd_u32(T2_MFNT_HEADERS_WORD), T2MFNT_CHARS), 96);
    EXPECT_EQ(t2_rd_i32(T2_MSPR_COUNT_ADDR), MK_T2_MENU_SPRITES);
    // Headers are 20 bytes each. The fourth sprite is checked instead of the first, so a wrong
    // header size would show.
    EXPECT_EQ(t2_get(t2_rd_u32(T2_MSPR_HEADERS_WORD) + 20 * 3, T2MSPR_WIDTH), mk_t2_menu_sprites(1)[3].width);
    for (int n : {0, 4, MK_T2_STRING_LINES - 1})
        EXPECT_EQ(guest_text(t2_rd_u32(T2_STRINGS_TABLE_ADDR + 4 * (GuestAddr)n)), mk_t2_string_line(n)) << n;
    // The table of text addresses ends with -1 straight after the last line, which also proves
    // that no extra line was read.
    EXPECT_EQ(t2_rd_i32(T2_STRINGS_TABLE_ADDR + 4 * MK_T2_STRING_LINES), -1);
    EXPECT_EQ(t2_snd_sample(4)->rate, 13000);
    // The host's copy of the same font and sprites.
    t2m_menu_font_load();
    EXPECT_EQ(g_font.sets_loaded, MK_T2_MENU_FONTS);
    EXPECT_EQ(g_font.sprites_loaded, MK_T2_MENU_SPRITES);
}

// The menu's texts by the line numbers its pages read, through the menu's
// own string list: the groups the plain menu and the race find by their
// first lines stand where the 3D menu's pages read the same roles, the
// options' values begin with ':' (the page draws it in the label's colour),
// and no page reads a line the folder lacks.
TEST_P(Generated, TheMenusTextsByLineNumber) {
    ASSERT_EQ(in_menu([&] { t2m_load_by_codes(list({3})); }), 0);
    // The table holds one 4-byte guest address for each line, so a line number is turned into a
    // text in two steps.
    auto line = [&](int n) { return guest_text(t2_rd_u32(T2_STRINGS_TABLE_ADDR + 4 * (GuestAddr)n)); };
    EXPECT_EQ(t2_rd_i32(T2_STRINGS_TABLE_ADDR + 4 * MK_T2_STRING_LINES), -1);
    for (int n = 0; n < MK_T2_STRING_LINES; n++) {
        EXPECT_FALSE(line(n).empty()) << n;
        // A line containing the word LINE fails, whatever its number; a real text such as SERIAL
        // LINK passes.
        EXPECT_EQ(line(n).find("LINE"), std::string::npos) << n << " " << line(n);
    }
    // The words each page reads at its line numbers, the first and the last
    // line of every group, so that a group shifted by a line shows; and the
    // words the menus' texts name themselves.
    const struct {
        int n;
        const char *text;
    } named[] = {
        {0, "CHOOSE YOUR TEAM"},  {1, "CONDOR"},          {4, "ZEUS"},                  // title page
        {5, "MAIN MENU"},         {7, "ARCADE"},          {11, "OPTIONS"},              // main room
        {12, "CHOOSE YOUR CAR"},  {14, "CHOOSE A TRACK"}, {15, "ACCELERATE TO CONTINUE"},
        {16, "GEARBOX"},          {18, "MANUAL"},                                       // split screen's gearbox
        {19, "LOADING"},          {20, "RACE RECORD"},    {21, "LAP RECORD"},           // loading page
        {22, "CHOOSE A LEAGUE"},  {23, "LOCKED: WIN"},    {25, "ROOKIE CUP"},     {32, "SIX TO WIN"},
        {33, "Standard"},         {37, "Custom 4"},       {38, "RACE"},           {39, "CUSTOMIZE"},
        {40, "CAR CUSTOMIZATION"}, {41, "HANDLING"},      {46, "REAR SUSPENSIONS"}, {48, "EXIT"},
        {49, "LEAGUE TRACKS"},    {50, "QUIT THE LEAGUE?"}, {52, "YES"},          {53, "NO"},
        {54, "CIRCUIT"},          {55, "WEATHER"},        {56, "1.47 KM"},        {76, "DRY"},
        {77, "SPRINT"},           {81, "CONDOR X"},       {84, "ZEUS X"},
        {85, "STANDINGS"},        {86, "A - Dry"},        {88, "C - Snow"},       {89, "TIME ATTACK"},
        {90, "FREE RUN"},         {91, "ENTER YOUR NAME"}, {92, "MULTI-PLAYER"},  {95, "SERIAL LINK"},
        {97, "WAIT FOR PLAYER"},  {98, "NETWORK GAME"},   {99, "WAITING FOR PLAYERS"}, {101, "NO SERIAL LINK"},
        {104, "CONGRATULATIONS"}, {105, "YOU'VE WON"},    {108, "BETTER LUCK"},   {109, "NEXT TIME !"},
        {112, "GEARBOX"},         {119, "MUSIC"},         {120, "RECORDS"},                // options page
        {121, ":AUTOMATIC"},      {126, ":1 LAP"},        {130, ":ROOKIE"},       {140, ":OFF"},
        {141, "RECORDS"},         {142, "RACE TIMES"},    {144, "SINGLE RACE"},   {147, "1 LAP"},
        {150, "10 LAPS"},         {151, "ENGLAND"},       {157, "ARIZONA"},       {158, "WATCH THE REPLAY"},
        {159, "RACES COMPLETED:"}, {160, "RACES TO GO:"},
    };
    for (const auto &c : named) EXPECT_EQ(line(c.n), c.text) << c.n;
    // The named entries above cover a few of these lines; this covers all twenty, since one
    // without its colon would be drawn in the wrong colour.
    for (int n = 121; n <= 140; n++) EXPECT_EQ(line(n)[0], ':') << n;

    // The same text file is now read by the host's own line reader, whose lines feed the plain
    // menu and the race. Its count must agree before the groups are compared.
    char lines[T2M_PLAIN_LIST][T2M_PLAIN_TEXT] = {};
    const int count = txt_load_lines("build/dec/LOCAL/STRINGS.TXT", lines, T2M_PLAIN_LIST);
    ASSERT_EQ(count, MK_T2_STRING_LINES);
    T2PlainTexts plain{};
    t2m_plain_find_texts(lines, count, &plain);
    for (int t = 0; t < 7; t++) EXPECT_EQ(plain.tracks[t], line(151 + t)) << "the records page's track " << t;
    for (int k = 0; k < 4; k++) EXPECT_EQ(plain.laps[k], line(147 + k)) << "the records page's laps " << k;
    for (int k = 0; k < 3; k++) EXPECT_EQ(plain.levels[k], line(130 + k).substr(1)) << "the options' level " << k;
    for (int k = 0; k < 4; k++) EXPECT_EQ(plain.teams[k], line(1 + k)) << "the title page's team " << k;
    for (int k = 0; k < 5; k++) EXPECT_EQ(plain.setups[k], line(33 + k)) << "the car choice's set-up " << k;
    EXPECT_EQ(plain.customize, line(39));
    EXPECT_EQ(plain.custom_title, line(40));
    for (int k = 0; k < 8; k++) EXPECT_EQ(plain.custom_rows[k], line(41 + k)) << "the set-up view's row " << k;
    for (int k = 0; k < 3; k++) EXPECT_EQ(plain.tyres[k], line(86 + k)) << "the set-up view's tyre " << k;
    EXPECT_EQ(plain.prompt, line(15));
    EXPECT_EQ(plain.won[0], line(104));
    EXPECT_EQ(plain.won[1], line(105));
    EXPECT_EQ(plain.lost[0], line(108));
    EXPECT_EQ(plain.lost[1], line(109));
    char names[4][T2_TEAM_NAME_SIZE] = {};
    // The race finds the team names with a search of its own, so it is checked separately from the
    // plain menu's.
    ASSERT_EQ(t2r_team_names(lines, count, names), 1);
    for (int k = 0; k < 4; k++) EXPECT_EQ(names[k], line(1 + k)) << "the race's team " << k;
}

TEST_P(Generated, TheTeamsRoomsCarsAndPaths) {
    for (int t = 0; t < 4; t++) {
        // The team must be chosen before the load, because the room and car files are picked by
        // it.
        t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM, t);
        ASSERT_EQ(in_menu([&] { t2m_load_by_codes(list({5, 6})); }), 0) << t;
        EXPECT_EQ(t2m_room_pieces(), 3) << t;
        EXPECT_TRUE(t2m_backdrop_loaded());
        // Entries are 8 bytes apart, so this is the fifth car, the last of the row.
        EXPECT_EQ(name_of(T2_MOBJ_CARS_ADDR + 8 * 4), "auto5");
        // Each car's library (three materials) follows the room's and the one before.
        const std::string cars_container = numbered("CARS", t + 1).append("01");
        // A slot above 0 shows that other materials, the room's, were placed first.
        EXPECT_GT(t2m_mlb_slot(cars_container.c_str(), "auto1"), 0) << t;
        // Four cars of three materials each lie between the first library's start and the fifth's,
        // so the distance is 12 slots.
        EXPECT_EQ(t2m_mlb_slot(cars_container.c_str(), "auto5"), t2m_mlb_slot(cars_container.c_str(), "auto1") + 4 * 3) << t;
        EXPECT_GE(t2m_env_slot(), 0) << "the environment map loaded";
        EXPECT_EQ(mat_table[t2m_env_slot()].routine, MAT_REFLECTIVE);
        // This is the blue component of entry 64: three bytes an entry, then two more.
        EXPECT_EQ(t2_rd_u8(T2_ROOM_PALETTE_ADDR + 3 * 64 + 2), mk_menu_palette()[3 * 64 + 2]);
        const std::string container = numbered("MENU", t + 1).append("1"), cars = numbered("CARS", t + 1).append("01");
        Mesh m{};
        EXPECT_EQ(mesh_load_3dx(&m, ("build/dec/" + container + "/ASHADOW.3DX").c_str()), 0);
        for (int k = 1; k <= 5; k++)
            EXPECT_EQ(mesh_load_3dx(&m, ("build/dec/" + cars + "/AUTO" + std::to_string(k) + ".3DX").c_str()), 0) << k;
        ASSERT_EQ(in_menu([&] { t2m_load_room_paths(str(0x301000, numbered("p_", t + 1).append(".mcm"))); }), 0);
        EXPECT_EQ(t2_rd_i32(T2_ROOM_PATHS_ADDR), MK_T2_ROOM_PATH_POINTS);
        // Both resources are released before the next team is loaded, so its room starts from
        // empty tables and slots.
        t2m_release_by_codes(list({5, 6}), 1);
    }
}

// The car choice's camera circles the chosen car 900 from its stand, 180
// to 540 over it (the bob of the car stage, 450 on the later stages),
// looking at the stand: in every team's room, at every point of the
// circle, it stands outside every car of the row (each car's model as the
// reader gives it, at its stand, unturned), and its sight of the stand
// passes through no other car.
TEST_P(Generated, TheCarChoicesCameraCirclesOutsideTheRow) {
    struct Box {
        double lo[3], hi[3];  // guest x, height, z
    };
    // A point on a face counts as outside, because the comparisons include the limits.
    auto inside = [](const Box &b, const double p[3]) {
        for (int a = 0; a < 3; a++)
            if (p[a] <= b.lo[a] || p[a] >= b.hi[a]) return false;
        return true;
    };
    // Whether the segment from p to q enters the box (the slab test).
    auto crosses = [](const Box &b, const double p[3], const double q[3]) {
        double t0 = 0, t1 = 1;
        for (int a = 0; a < 3; a++) {
            const double d = q[a] - p[a];
            // Along an axis on which the segment does not move, the division would be by zero. It
            // then either lies between the limits for its whole length or misses the box.
            if (std::fabs(d) < 1e-9) {
                if (p[a] <= b.lo[a] || p[a] >= b.hi[a]) return false;
                continue;
            }
            double u = (b.lo[a] - p[a]) / d, v = (b.hi[a] - p[a]) / d;
            // A segment running toward lower values meets the high limit first, so the two
            // crossings are put in order.
            if (u > v) std::swap(u, v);
            t0 = std::max(t0, u);
            t1 = std::min(t1, v);
            // An empty or single-point overlap is a touch and does not count as crossing.
            if (t0 >= t1) return false;
        }
        return true;
    };
    for (int t = 0; t < 4; t++) {
        SCOPED_TRACE(testing::Message() << "team " << t);
        ASSERT_EQ(in_menu([&] { t2m_load_room_paths(str(0x301000, numbered("p_", t + 1).append(".mcm"))); }), 0);
        const std::string cars = numbered("CARS", t + 1).append("01");
        Box box[5];
        double stand[5][3];
        for (int k = 0; k < 5; k++) {
            // A stand is three 32-bit words, 12 bytes in all. They are read after the room's paths
            // have been loaded for this team.
            for (int a = 0; a < 3; a++) stand[k][a] = t2_rd_i32(T2_CAR_STANDS_ADDR + 12 * (GuestAddr)k + 4 * (GuestAddr)a);
            Mesh m{};
            ASSERT_EQ(mesh_load_3dx(&m, ("build/dec/" + cars + "/AUTO" + std::to_string(k + 1) + ".3DX").c_str()), 0);
            Box &b = box[k];
            // The box starts inside out, so the first vertex sets both limits on every axis.
            for (int a = 0; a < 3; a++) b.lo[a] = 1e9, b.hi[a] = -1e9;
            for (int v = 0; v < m.vertex_count; v++)
                for (int a = 0; a < 3; a++) {
                    // The model's vertices are relative to its own origin, so the stand is added
                    // to bring them into the room.
                    b.lo[a] = std::min(b.lo[a], stand[k][a] + m.vertices[3 * v + a]);
                    b.hi[a] = std::max(b.hi[a], stand[k][a] + m.vertices[3 * v + a]);
                }
            EXPECT_GT(b.hi[2] - b.lo[2], 1200) << "a car about 1,500 long";
        }
        for (int c = 0; c < 5; c++)
            for (int h : {180, 360, 450, 540})
                for (int q = 0; q < 64; q++) {
                    // 64 steps go once round: step 16 is a quarter turn, which puts the eye 900
                    // along z from the stand. The heights are taken at both ends of the bob and
                    // between them.
                    const double turn = 2 * 3.14159265358979 * q / 64;
                    const double eye[3] = {stand[c][0] + 900 * std::cos(turn), stand[c][1] + h,
                                           stand[c][2] + 900 * std::sin(turn)};
                    for (int k = 0; k < 5; k++) {
                        EXPECT_FALSE(inside(box[k], eye)) << "car " << c << ", " << h << " up, " << q
                                                          << "/64 round: in car " << k;
                        // The line of sight ends at the chosen car's own stand, so that car is
                        // left out here, though the eye must still be outside it.
                        if (k == c) continue;
                        EXPECT_FALSE(crosses(box[k], eye, stand[c]))
                            << "car " << c << ", " << h << " up, " << q << "/64 round: car " << k << " in the way";
                    }
                }
    }
}

TEST_P(Generated, LogosLettersMapsAndPlates) {
    ASSERT_EQ(in_menu([&] { t2m_load_by_codes(list({7, 9, 10})); }), 0);
    EXPECT_EQ(name_of(T2_MOBJ_LOGOS2_ADDR + 8 * 3), "a4log-00");
    EXPECT_EQ(name_of(T2_MOBJ_MAPS_ADDR + 8 * 1), "amap3-vs") << "menu position 1 is track 3";
    EXPECT_EQ(name_of(T2_MOBJ_PLATES_ADDR + 8 * 6), "a7plate");
    // Loading the plates also changes the menu palette in guest memory, so a colour is checked
    // along with the objects.
    EXPECT_EQ(t2_rd_u8(T2_MENU_PALETTE_ADDR + 3 * 20), mk_menu_palette()[3 * 20]) << "PLATES.COL";
    Mesh m{};
    for (const char *path : {"build/dec/LOGO1/ALETTER.3DX", "build/dec/LOGO1/A1LOG-00.3DX", "build/dec/LOGO1/A4LOG-00.3DX",
                             "build/dec/MAPS1/AMAP7-VS.3DX", "build/dec/PLATES1/A7PLATE.3DX"})
        EXPECT_EQ(mesh_load_3dx(&m, path), 0) << path;
    for (const char *lib : {"LOGO1/LOGO", "MAPS1/MAPS", "PLATES1/PLATES"})
        EXPECT_EQ(mat_load_library(("build/dec/" + std::string(lib) + ".MLB").c_str(), 0), 1) << lib;
}

// The teams' logos fly over the title page's picture and the split
// screen's: every face of each stands out from every row of both, and no
// team's logo has another's colours.
TEST_P(Generated, TheTeamsLogosStandOutFromTheirPictures) {
    const MkPalette6 pal = mk_t2_menu_palette();
    // The straight-line distance between two palette entries in 6-bit components. Two greys 12
    // steps apart are about 20.8 apart and pass the limit of 20; 11 steps give about 19.1 and
    // fail.
    auto distance = [&](int a, int b) {
        double d = 0;
        for (int c = 0; c < 3; c++) d += std::pow((double)pal[3 * (size_t)a + c] - pal[3 * (size_t)b + c], 2);
        return std::sqrt(d);
    };
    const std::vector<std::string> &names = mk_t2_page_pictures();
    std::vector<int> rows;
    for (const char *name : {"LOGO", "BKG_4"}) {
        // The picture's colour function takes its position in the list of names, so the name is
        // looked up first.
        const int k = (int)(std::find(names.begin(), names.end(), name) - names.begin());
        // The two rows at the top and the bottom are left out; what remains is the colour of each
        // row behind the logos.
        for (int y = 2; y < 198; y++) rows.push_back(mk_t2_page_picture_colour(k, y, 200));
    }
    std::vector<std::vector<int>> faces(4);
    for (int t = 0; t < 4; t++) {
        Mesh m{};
        const std::string path = "build/dec/LOGO1/A" + std::to_string(t + 1) + "LOG-00.3DX";
        ASSERT_EQ(mesh_load_3dx(&m, path.c_str()), 0) << path;
        // The low byte of a face's flags is its palette index; the higher bits are masked away.
        for (int f = 0; f < m.face_count; f++) faces[(size_t)t].push_back(m.face_flags[f] & 0xFF);
        // The check stops at the first bad pair, since one poor colour would otherwise be reported
        // for hundreds of rows.
        for (int c : faces[(size_t)t])
            for (int r : rows) ASSERT_GT(distance(c, r), 20) << "team " << t << "'s colour " << c << " on colour " << r;
    }
    for (int a = 0; a < 4; a++)
        for (int b = a + 1; b < 4; b++)
            for (int c : faces[(size_t)a])
                for (int d : faces[(size_t)b]) EXPECT_GT(distance(c, d), 20) << "teams " << a << " and " << b;
}

// Runs the tests above twice, with the parameter false for the base folder and true for the packed
// one.
INSTANTIATE_TEST_SUITE_P(Layouts, Generated, testing::Bool());

}  // namespace
