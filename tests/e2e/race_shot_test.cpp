// A race run of the real binary on the generated folder: the loading and its
// notes, the "--shot" picture, the inspector and the track dumps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dump_fixture.h"
#include "mk_props.h"
#include "test_util.h"

namespace {

// The three helpers split a packed 0xRRGGBB, red in the high byte, into values of 0 to 255. They
// return int because the tests subtract channels, and an unsigned difference below zero would wrap
// to a huge number. For 0x101418 they give 16, 20 and 24.
int red(uint32_t c) { return (int)(c >> 16) & 255; }
int green(uint32_t c) { return (int)(c >> 8) & 255; }
int blue(uint32_t c) { return (int)c & 255; }

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Calls stack up here: shot() builds the command line of a picture run, run() adds the data folder
// and starts the binary, picture() reads the result. Runs of one test share `cwd`, so a second
// shot overwrites p.ppm; keep the bytes first if they are to be compared.
struct RaceShotTest : ::testing::Test {
    TempDir tmp;
    std::string dir, cwd;
    void SetUp() override {
        dir = make_game_folder(tmp, 1, true, true, "g");
        cwd = tmp / "cwd";
        mk_make_dirs(cwd);
    }
    // A folder of our own, made from the generator's with a change.
    template <typename Fn>
    std::string folder(const std::string &name, Fn change) {
        // The game is built in memory and changed before it is written, so the binary meets the
        // change as part of the folder on disk.
        MkGame g = mk_build_game(1, false);
        change(g);
        std::string out = tmp / name;
        std::string error;
        // An EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(mk_write_game(g, out, true, &error)) << error;
        return out;
    }
    RunResult run(std::vector<std::string> args, std::map<std::string, std::string> env = {}, const std::string &data = "") {
        RunOptions opt;
        opt.cwd = cwd;
        opt.env = std::move(env);
        // `args` is a copy, so the switch can go in front of the caller's arguments. An empty
        // `data` means the complete folder made by SetUp.
        args.insert(args.begin(), {"-data", data.empty() ? dir : data});
        return run_gravlin(args, tmp / "home", opt);
    }
    RunResult shot(const std::vector<std::string> &extra = {}, std::map<std::string, std::string> env = {},
                   const std::string &data = "") {
        std::vector<std::string> args = {"build/dec/MAP1", "1", "--shot", "p.ppm"};
        // The extras follow the picture's name and are positional: the first is the lap sample,
        // the third the record run. shot({"12.5", "700"}) ends in "--shot p.ppm 12.5 700"; with no
        // extras the command stops at the name.
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args, std::move(env), data);
    }
    // Reads whatever p.ppm the last successful run left, so a test looks at the run's status
    // before it trusts the picture.
    Ppm picture(const std::string &name = "p.ppm") { return parse_ppm(read_bytes(cwd + "/" + name)); }
};

}  // namespace

TEST_F(RaceShotTest, PicturesOfTheDemoTrack) {
    // The sample is kept as text because it goes to the command line unchanged; "130.5" also
    // covers a sample between two whole ones.
    struct Case {
        const char *t;
        bool high;
    } cases[] = {{"0", false}, {"60", false}, {"0", true}, {"130.5", true}};
    for (const Case &c : cases) {
        std::map<std::string, std::string> env;
        if (c.high) env["GV_RES"] = "high";
        RunResult r = shot({c.t}, env);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(contains(r.out, "display:")) << "no window is opened";
        Ppm p = picture();
        int w = c.high ? 640 : 320, h = c.high ? 400 : 200;
        // The sizes are asserted, not just expected: the pixel positions below are worked out from
        // w and h and must lie inside the picture.
        ASSERT_EQ(p.width, w) << c.t;
        ASSERT_EQ(p.height, h);
        // The top rows are the sky: the backdrop's blues.
        for (int x = 0; x < w; x += w / 8) {
            // Eight columns are tried on row 2: 0, 40, 80 up to 280 in the low picture, and twice
            // those in the high one.
            uint32_t sky = p.rgb(x, 2);
            EXPECT_GT(blue(sky), red(sky) + 20) << "sky at " << x << " of t=" << c.t;
        }
        // Below the camera lies the road: asphalt greys beside its (dashed)
        // centre line.
        uint32_t road = p.rgb(w * 3 / 8, h - 3);
        // The pixel is (120, 197) in the low picture and (240, 397) in the high one, left of the
        // middle column. Grey means the channels lie close together, here less than 16 apart.
        EXPECT_LT(std::abs(red(road) - green(road)), 16) << std::hex << road;
        EXPECT_LT(std::abs(green(road) - blue(road)), 16) << std::hex << road;
        // Black would pass both grey checks as well, so the road must also have some brightness.
        EXPECT_GT(red(road), 20);
    }
}

TEST_F(RaceShotTest, TheSameCommandGivesTheSameBytes) {
    ASSERT_EQ(shot({"12.5", "700"}).status, 0);
    // Copied now because the next run writes to the same path.
    Bytes first = read_bytes(cwd + "/p.ppm");
    ASSERT_EQ(shot({"12.5", "700"}).status, 0);
    EXPECT_EQ(read_bytes(cwd + "/p.ppm"), first);
    ASSERT_EQ(shot({"14.5", "700"}).status, 0);
    EXPECT_NE(read_bytes(cwd + "/p.ppm"), first) << "another sample, another picture";
}

// A lap sample outside the lap is taken round it, as the ride takes it,
// and said.
TEST_F(RaceShotTest, ASampleOutsideTheLapIsTakenRoundItAndSaid) {
    // Sample 5 lies inside the lap and serves as the reference: it must give no note, and its
    // bytes are what the wrapped samples are held to.
    RunResult inside = shot({"5"});
    ASSERT_EQ(inside.status, 0) << inside.err;
    EXPECT_FALSE(contains(inside.err, "lap sample")) << inside.err;
    const Bytes at_5 = read_bytes(cwd + "/p.ppm");
    const size_t at = inside.out.find("camera path: ");
    ASSERT_NE(at, std::string::npos) << inside.out;
    // The 13 skips the text "camera path: " itself; atoi then reads the number and stops at the
    // first character that is no digit.
    const int samples = std::atoi(inside.out.c_str() + at + 13);
    // With five samples or fewer, sample 5 would itself be outside the lap and no reference at
    // all.
    ASSERT_GT(samples, 5);
    const std::string n = std::to_string(samples);
    // Both samples come back to 5 modulo the lap. With 100 samples they would be 105 and -195, and
    // -195 + 200 = 5. The negative one matters because a plain C++ remainder keeps the sign: -195
    // % 100 is -95, not 5.
    struct Case {
        std::string t, where;
    } cases[] = {{std::to_string(samples + 5), "past the lap's " + n + " samples"},
                 {std::to_string(5 - 2 * samples), "below 0"}};
    for (const Case &c : cases) {
        // Without this a run that saved nothing would leave the previous picture in place, and the
        // comparison below would still pass.
        std::remove((cwd + "/p.ppm").c_str());
        RunResult r = shot({c.t});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string note =
            "gravlin: note: the lap sample \"" + c.t + "\" is " + c.where + "; it is taken modulo " + n + "\n";
        EXPECT_TRUE(contains(r.err, note)) << note << r.err;
        // The first and the last place of the note are the same only if it occurs once.
        EXPECT_EQ(r.err.find(note), r.err.rfind(note)) << "said once: " << r.err;
        EXPECT_EQ(read_bytes(cwd + "/p.ppm"), at_5) << c.t;
    }
}

TEST_F(RaceShotTest, TheViewHasNoCarInIt) {
    // Down the road ahead of the camera, where the cars stand at the start,
    // every pixel of the lower half belongs to the track.
    for (const char *at : {"160,199", "160,170", "160,150", "120,190", "200,190"}) {
        // GV_INSPECT takes "x,y" in pixels of the 320 x 200 picture, so "160,199" is the middle of
        // the bottom row.
        RunResult r = shot({"0"}, {{"GV_INSPECT", at}});
        ASSERT_EQ(r.status, 0);
        EXPECT_TRUE(contains(r.out, "\n--- under the crosshair ---\nmesh V")) << at << "\n" << r.out;
        EXPECT_FALSE(contains(r.out, "(this is car model")) << at;
    }
}

TEST_F(RaceShotTest, TheInspectorNamesWhatIsUnderTheCrosshair) {
    RunResult r = shot({"0"}, {{"GV_INSPECT", "1"}});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "\n--- under the crosshair ---\nmesh V")) << r.out;
    EXPECT_TRUE(contains(r.out, "   record run 0   pos (")) << r.out;
    EXPECT_TRUE(contains(r.out, "  material 0: routine 16 (solid), rectangle 256x64 texels\n")) << r.out;
    EXPECT_FALSE(contains(r.out, "(this is car model"));
    // The pixel 5000, -3 is clamped to the top right corner: the sky.
    r = shot({"0"}, {{"GV_INSPECT", "5000,-3"}});
    EXPECT_TRUE(contains(r.out, "nothing under the crosshair (sky)\n")) << r.out;
    // Record run 2 loads no scene.
    r = shot({"0", "600", "2"}, {{"GV_INSPECT", "1"}});
    // The run still succeeds with nothing to draw in the scene; the inspector then reports sky.
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "nothing under the crosshair (sky)\n")) << r.out;
}

TEST_F(RaceShotTest, DetailLines) {
    // A GV_DETAIL of 6 gives the same line as no switch at all, detail 2. GV_DRAWDIST leaves the
    // level at 2 but sets the reach of the pieces to its own value and the depth to 0.
    struct Case {
        std::map<std::string, std::string> env;
        const char *line;
    } cases[] = {
        {{}, "detail 2: drawn to a depth of 43808, pieces within 52000\n"},
        {{{"GV_DETAIL", "6"}}, "detail 2: drawn to a depth of 43808, pieces within 52000\n"},
        {{{"GV_DETAIL", "3"}}, "detail 3: drawn to a depth of 0, pieces within 140000\n"},
        {{{"GV_DETAIL", "1"}}, "detail 1: drawn to a depth of 27808, pieces within 52000\n"},
        {{{"GV_DRAWDIST", "90000"}}, "detail 2: drawn to a depth of 0, pieces within 90000\n"},
    };
    for (const Case &c : cases) {
        RunResult r = shot({"0"}, c.env);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(contains(r.out, c.line)) << r.out;
    }
}

TEST_F(RaceShotTest, NotesForMissingOptionalFiles) {
    // The font and the sprites share one note, so the loss of either file must bring it up.
    struct Case {
        const char *container, *member, *note;
    } cases[] = {
        {"MAP1L", "MAP1.BCK", "note: no backdrop at build/dec/MAP1L/MAP1.BCK\n"},
        {"MAP1L", "MAP1.SMG", "note: no blend table at build/dec/MAP1L/MAP1.SMG\n"},
        {"GEN", "CARS.DTR", "note: no build/dec/GEN/CARS.DTR -- no driving\n"},
        {"GAME", "GAMEL.FNT", "note: no HUD font / sprites in build/dec/GAME\n"},
        {"GAME", "GAMEL.SPR", "note: no HUD font / sprites in build/dec/GAME\n"},
        {"MAP1", "MAP1.MRK", "note: no markers at build/dec/MAP1/MAP1.MRK\n"},
    };
    // The complete folder must give none of the notes; only then does a note further down point to
    // the one file taken away.
    RunResult full = shot({"0"});
    ASSERT_EQ(full.status, 0);
    for (const Case &c : cases) EXPECT_FALSE(contains(full.err, c.note)) << full.err;
    int n = 0;
    for (const Case &c : cases) {
        // Each case gets a folder of its own, g0 to g5, beside the fixture's "g", so that no case
        // inherits the file missing from another.
        std::string d = folder("g" + std::to_string(n++), [&](MkGame &g) { remove_member(g, c.container, c.member); });
        RunResult r = shot({"0"}, {}, d);
        EXPECT_EQ(r.status, 0) << c.member;
        EXPECT_TRUE(contains(r.err, c.note)) << c.member << "\n" << r.err;
        EXPECT_EQ(picture().width, 320) << "the picture is still saved";
    }
}

TEST_F(RaceShotTest, NoLapPathEndsTheRun) {
    std::string d = folder("nospl", [](MkGame &g) { remove_member(g, "MAP1", "MAP1OPP.SPL"); });
    RunResult r = shot({"0"}, {}, d);
    // Unlike the optional files above, the lap path is needed to place the camera, so its loss is
    // an error with status 1 and no picture.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "cannot open build/dec/MAP1/MAP1OPP.SPL\n")) << r.err;
    EXPECT_FALSE(file_exists(cwd + "/p.ppm"));
}

TEST_F(RaceShotTest, APictureThatCannotBeWrittenFailsTheRun) {
    // Uses run() because shot() fixes the picture's name. The path is relative to `cwd`, where no
    // such folder has been made.
    RunResult r = run({"build/dec/MAP1", "1", "--shot", "no/such/folder/p.ppm", "0"});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(contains(r.err, "gravlin: cannot write no/such/folder/p.ppm (no such file or directory)\n")) << r.err;
}

TEST_F(RaceShotTest, ADriveRunOpensTheWindowAndPrintsTheKeysOnce) {
    // There is no "--shot" here, so the run goes through the race loop; the one-frame drive demo
    // makes it end by itself.
    RunResult r = run({"-d", "build/dec/MAP1", "1"}, {{"GV_DRIVE_DEMO", "1"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "display: ")) << r.out;
    EXPECT_TRUE(contains(r.out, "\nCONTROLS\n  ")) << r.out;
    EXPECT_TRUE(contains(r.out, "DEVELOPER KEYS (-d)\n  TAB           change mode:")) << r.out;
    EXPECT_TRUE(contains(r.out, "\ndrive   0.0s  t=")) << "the race ran\n" << r.out;
    r = run({"build/dec/MAP1", "1"}, {{"GV_DRIVE_DEMO", "1"}});
    EXPECT_FALSE(contains(r.out, "DEVELOPER KEYS")) << "only with -d";
}

// Runs the dumps on a track altered by fix_dump_track, whose pieces and heights the expected lines
// are written for.
struct DumpRunTest : RaceShotTest {
    std::string fix;
    void SetUp() override {
        // This override replaces the base's SetUp, so it has to call it; otherwise `cwd` and `dir`
        // would stay empty.
        RaceShotTest::SetUp();
        fix = folder("fix", [](MkGame &g) { fix_dump_track(g); });
    }
    RunResult dump(std::map<std::string, std::string> env) { return shot({"0"}, std::move(env), fix); }
};

TEST_F(DumpRunTest, EveryDumpPrintsItsLines) {
    // `line` is a piece of the output, not always a whole line: several stop before or start after
    // figures that the test does not pin down.
    struct Case {
        const char *sw, *value, *line;
    } cases[] = {
        {"GV_WALLCHECK", "1", "wall check: 2 of 3 segments do not have the track edge on them\n"},
        {"GV_WHATAT", "1000,-8000", "at (1000, -8000): V0  run 0  pos (2000, -8000) height 0  1 faces, first material 0\n"},
        {"GV_MATDUMP", "128", "matdump: V1 run 0 pos (8000, -8000) height 1600 heading 0: 1 of 1 faces, material 2 ("},
        {"GV_FLATDUMP", "1", "flatdump: V2 run 0 pos (0, -4000) height 0+0 heading 0: 1 faces, 2000 x 2000, material 0"},
        {"GV_STACKED", "1", "(more than 60 units apart); furthest +1600\n"},
        {"GV_HOLES", "1", "units from the driving line, "},
        {"GV_TRACKMASK", "0,-8000,4000", "@"},
    };
    for (const Case &c : cases) {
        RunResult r = dump({{c.sw, c.value}});
        EXPECT_EQ(r.status, 0) << c.sw;
        EXPECT_TRUE(contains(r.out, c.line)) << c.sw << "\n" << r.out;
        EXPECT_EQ(picture().width, 320) << "the run goes on to its picture";
    }
}

TEST_F(DumpRunTest, ATrackMaskOfSizeZeroEnds) {
    RunResult r = dump({{"GV_TRACKMASK", "0,-8000,0"}});
    EXPECT_EQ(r.status, 0);
    // The third number is the size. Even at 0 the mask must print a row that ends in 95 marks, and
    // the run must come to its end.
    EXPECT_TRUE(contains(r.out, std::string(95, '@') + "\n")) << r.out;
}

// The props of a race run: the loading line by mode and switch, the prop
// dump, and the missing files.
namespace {
// The count of kinds is fixed at 3, so a run whose table is missing needs its line spelled out
// instead.
std::string props_line(int props) { return "props: " + std::to_string(props) + " of 3 kinds\n"; }
}  // namespace

TEST_F(RaceShotTest, TheLoadingLineByModeAndSwitch) {
    struct Case {
        std::map<std::string, std::string> env;
        int props;
    };
    // The mode picks the prop file and GV_PROPFILE overrides it: cones with "OST" loads as many
    // props as a run with no switches. GV_PROPS and GV_CHEAT change how many props of that file
    // are taken.
    const Case cases[] = {
        {{}, MK_T1_OST_COLUMN0},
        {{{"GV_PROPS", "4"}}, MK_T1_OST_PROPS},
        {{{"GV_PROPS", "-2"}}, MK_T1_OST_PROPS},  // column 1
        {{{"GV_CHEAT", "1"}}, MK_T1_OST_PROPS},
        {{{"GV_MODE", "cones"}}, MK_T1_CONES},
        {{{"GV_MODE", "attack"}, {"GV_LAPS", "3"}}, MK_T1_OST_COLUMN0},  // the race starts at the loading
        {{{"GV_MODE", "slalom"}}, MK_T1_SLALOM_PROPS},
        {{{"GV_MODE", "cones"}, {"GV_PROPFILE", "OST"}}, MK_T1_OST_COLUMN0},
    };
    for (const Case &c : cases) {
        RunResult r = shot({}, c.env);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.out, props_line(c.props))) << r.out;
    }
    RunResult r = shot({}, {{"GV_NOPROPS", "1"}});
    ASSERT_EQ(r.status, 0);
    // Switched off, the props leave no line at all, not a line with a count of 0.
    EXPECT_FALSE(contains(r.out, "props:"));
    // The reversed track has its own splines: the same props.
    r = run({"build/dec/MAP1I", "1", "--shot", "p.ppm"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, props_line(MK_T1_OST_COLUMN0))) << r.out;
}

TEST_F(RaceShotTest, ThePropDump) {
    RunResult r = shot({}, {{"GV_PROPDUMP", "1"}});
    ASSERT_EQ(r.status, 0) << r.err;
    // The first prop of MAP1OST.SPL: a cone beside the bottom row's road.
    EXPECT_TRUE(contains(r.out, props_line(MK_T1_OST_COLUMN0) +
                                    "  prop  0  kind 0  at 4000, -9600, 0  stands on piece V0 (run 0), material 0 256x64\n"))
        << r.out;
    size_t lines = 0;
    // Searching on from p + 1 moves past the match just counted. The space after "prop" keeps the
    // "props:" line out of the count.
    for (size_t p = r.out.find("  prop "); p != std::string::npos; p = r.out.find("  prop ", p + 1)) lines++;
    EXPECT_EQ(lines, (size_t)MK_T1_OST_COLUMN0);
}

TEST_F(RaceShotTest, MissingFilesGiveNoProps) {
    // No table: the spline is read, no kind loads.
    std::string no_table = folder("no_table", [](MkGame &g) { remove_member(g, "MAP1", "MAP1DAT.DTR"); });
    RunResult r = shot({}, {}, no_table);
    ASSERT_EQ(r.status, 0) << r.err;
    // An empty result still has its line here, because the spline was found; the missing and the
    // cut spline below give no line.
    EXPECT_TRUE(contains(r.out, "props: 0 of 0 kinds\n")) << r.out;
    // No spline: no props and no line.
    std::string no_spline = folder("no_spline", [](MkGame &g) { remove_member(g, "MAP1", "MAP1OST.SPL"); });
    r = shot({}, {}, no_spline);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.out, "props:")) << r.out;
    // No model of a kind: its props are left out.
    std::string no_model = folder("no_model", [](MkGame &g) { remove_member(g, "MAP1L", "BARREL.3DX"); });
    r = shot({}, {}, no_model);
    ASSERT_EQ(r.status, 0) << r.err;
    // The model's kind still counts among the 3; only its props are gone, which leaves 2.
    EXPECT_TRUE(contains(r.out, props_line(2))) << r.out;
    // A damaged spline (cut in its first node) is no spline.
    std::string cut = folder("cut", [](MkGame &g) {
        // `b` is a copy, cut to 20 bytes and put back under the same name. The result of get() is
        // dereferenced unchecked, so the member must exist in the generated game.
        Bytes b = *g.get("MAP1", "MAP1OST.SPL");
        b.resize(20);
        g.put("MAP1", "MAP1OST.SPL", b);
    });
    r = shot({}, {}, cut);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.out, "props:")) << r.out;
}
