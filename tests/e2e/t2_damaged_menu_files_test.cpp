// Damaged files of the sequel's menu through the real binary on the
// generated (unpacked) sequel folder: each one gets a line that names it
// and says what is wrong with it, and the menu goes on where it can or ends
// cleanly where it cannot.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "sequel/runtime/guest_map.h"
#include "t2_menu_run.h"
#include "test_util.h"

namespace {

struct T2DamagedMenuFilesTest : T2MenuFolderTest {
    // The original bytes of a member of the folder.
    Bytes member(const std::string &name) { return read_bytes(data + "/" + name); }
};

Bytes ff64() { return Bytes(64, 0xFF); }
Bytes v652_then_ff() {
    Bytes b = {'V', '6', '5', '2'};
    b.resize(64, 0xFF);
    return b;
}

TEST_F(T2DamagedMenuFilesTest, EachDamagedFileIsNamed) {
    Bytes logo_cut = member("GRAF1/LOGOL.BKK");
    ASSERT_GT(logo_cut.size(), 2000u);
    logo_cut.resize(2000);
    Bytes names_cut = member("SCENE011/SPLINES.TXT");
    names_cut.resize(names_cut.size() / 2);  // the rows of the scene's first objects alone
    const std::string settings = "options", title = std::to_string(T2PAGE_TITLE);
    const std::string flythrough = std::to_string(T2PAGE_FLYTHROUGH), scene = std::to_string(T2PAGE_LEAGUE_SCENE);
    const struct {
        const char *what, *file;
        Bytes bytes;
        std::string page;
        int status;
        std::vector<std::string> lines;
    } cases[] = {
        {"a menu font of 0xFF", "GRAF1/MENUL.FNT", ff64(), settings, 0,
         {"menu: build/dec/GRAF1/MENUL.FNT is cut short: its font headers want 8160 bytes, 63 are left\n",
          "note: build/dec/GRAF1/MENUL.FNT holds 255 font sets, outside 1..12; no text is drawn with it\n",
          "note: no HUD font / sprites in build/dec/GRAF1\n"}},
        {"a sprite sheet of 0xFF", "GRAF1/MENUL.SPR", ff64(), settings, 0,
         {"menu: build/dec/GRAF1/MENUL.SPR is cut short: its sprite headers want 85899345900 bytes, 56 are left\n",
          "note: build/dec/GRAF1/MENUL.SPR holds -1 sprites, outside 1..1023; no sprite is drawn from it\n",
          "note: no HUD font / sprites in build/dec/GRAF1\n"}},
        // Its size word asked the pool for 4 GB.
        {"a picture whose size is 0xFFFFFFFF", "GRAF1/BKG_7L.BKK", v652_then_ff(), settings, 0,
         {"menu: build/dec/GRAF1/BKG_7L.BKK is cut short (64 of 4294968087 bytes); what is missing of its picture "
          "is not drawn\n"}},
        {"a picture of 0xFF", "GRAF1/BKG_7L.BKK", ff64(), settings, 1,
         {"menu: build/dec/GRAF1/BKG_7L.BKK is no V652 picture\n"}},
        {"a title picture cut short", "GRAF1/LOGOL.BKK", logo_cut, title, 0,
         {"menu: build/dec/GRAF1/LOGOL.BKK is cut short (2000 of 64792 bytes); what is missing of its picture is "
          "not drawn\n"}},
        {"the menu's texts of 0xFF", "LOCAL/STRINGS.TXT", ff64(), settings, 0,
         {"menu: build/dec/LOCAL/STRINGS.TXT holds 1 lines of text (its '*' lines apart), fewer than the 161 the "
          "menu's pages show; the texts past them are not drawn\n"}},
        {"the room's camera paths of 0xFF", "GEN/P_1.MCM", ff64(), settings, 0,
         {"menu: build/dec/GEN/P_1.MCM: its camera path 0 claims -1 points, outside 0..15; 0 are read\n"}},
        {"the room's camera paths empty", "GEN/P_1.MCM", {}, settings, 0,
         {"menu: build/dec/GEN/P_1.MCM is cut short before its camera path 0; it and the paths after it are not "
          "read\n"}},
        {"the car table of 0xFF", "GAME/CARS.DTR", ff64(), settings, 0,
         {"tarvok 2: build/dec/GAME/CARS.DTR has no CAR_PARAMS row; that table stays empty\n"}},
        {"a fly-through take of 0xFF", "GEN/SCENE0.PTH", ff64(), flythrough, 0,
         {"menu: build/dec/GEN/SCENE0.PTH holds no whole node record (64 bytes); none of its scene is shown\n"}},
        // Its head, a node record of no kind the take keeps, and 30 bytes.
        {"a fly-through take cut in a node", "GEN/SCENE0.PTH", Bytes(4 + 100 + 30, 0), flythrough, 0,
         {"menu: build/dec/GEN/SCENE0.PTH is cut short in its node record 2 (30 of 100 bytes); it is left out\n"}},
        // The scene's nodes name an object its cut names file no longer has:
        // the game stops, as it does, and the line before says why.
        {"a league scene's names cut short", "SCENE011/SPLINES.TXT", names_cut, scene, 1,
         {"menu: the object \"podium\" of build/dec/SCENE011/SPLINES.PTH is named in no row of "
          "build/dec/SCENE011/SPLINES.TXT\n",
          "menu: the game stopped (0x30e75)\n"}},
        {"a league scene's names of 0xFF", "SCENE011/SPLINES.TXT", ff64(), scene, 0,
         {"menu: build/dec/SCENE011/SPLINES.TXT names no object of its scene\n"}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = data + "/" + c.file, cwd = tmp / ("run" + std::to_string(n++));
        const Bytes kept = read_bytes(path);
        ASSERT_TRUE(mk_write_file(path, c.bytes));
        RunResult r = t2_menu_run(data, cwd, tmp / "home", {{"GV_T2MGOTO", c.page}, {"GV_T2MSHOT", "5,page.ppm"}});
        ASSERT_TRUE(mk_write_file(path, kept));
        EXPECT_EQ(r.status, c.status) << r.err;
        for (const std::string &line : c.lines) EXPECT_EQ(count_of(r.err, line), 1) << line << r.err;
        EXPECT_EQ(r.err.find("out of the block's memory"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("build/dec/GAME\n"), std::string::npos) << r.err;
        // A menu that goes on shows its page.
        EXPECT_EQ(read_ppm(cwd + "/page.ppm").width, c.status == 0 ? 320 : 0);
    }
}

// What a cut title picture holds is drawn: its top rows (1,208 pixel bytes
// of 2,000 are there) show, the rest of the page is left as it was.
TEST_F(T2DamagedMenuFilesTest, ACutPictureShowsWhatItHolds) {
    const std::string path = data + "/GRAF1/LOGOL.BKK";
    Bytes cut = read_bytes(path);
    cut.resize(2000);
    ASSERT_TRUE(mk_write_file(path, cut));
    const std::string title = std::to_string(T2PAGE_TITLE);
    RunResult r = t2_menu_run(data, tmp / "cut", tmp / "home", {{"GV_T2MGOTO", title}, {"GV_T2MSHOT", "5,page.ppm"}});
    ASSERT_EQ(r.status, 0) << r.err;
    const Ppm p = read_ppm(tmp / "cut/page.ppm");
    ASSERT_EQ(p.width, 320);
    int lit_top = 0;
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 320; x++) lit_top += p.rgb(x, y) != 0;
    EXPECT_GT(lit_top, 3 * 320 * 9 / 10) << "the rows the file holds";
}

}  // namespace
