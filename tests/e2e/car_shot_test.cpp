// The player's car in a race run of the real binary: the car line of the
// loading, the cockpit picture it reads, and damaged cockpit files.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mk_cars.h"
#include "mk_world.h"
#include "test_util.h"

namespace {

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

struct CarShotTest : ::testing::Test {
    TempDir tmp;
    std::string cwd = tmp / "cwd";
    void SetUp() override { mk_make_dirs(cwd); }
    // A folder of the generator's with a change; unpacked, so members are plain files.
    std::string folder(const std::string &name, const std::function<void(MkGame &)> &change = {}) {
        MkGame g = mk_build_game(1, false);
        if (change) change(g);
        std::string out = tmp / name;
        std::string error;
        EXPECT_TRUE(mk_write_game(g, out, false, &error)) << error;
        return out;
    }
    RunResult shot(const std::string &data, std::map<std::string, std::string> env = {}) {
        RunOptions opt;
        opt.cwd = cwd;
        opt.env = std::move(env);
        return run_gravlin({"-data", data, "build/dec/MAP1", "1", "--shot", "p.ppm"}, tmp / "home", opt);
    }
};

}  // namespace

TEST_F(CarShotTest, TheCarLineAndItsCockpit) {
    // Every car of the generated folder finds its cockpit (its model's, the
    // letter its variant names); a folder without one says so.
    std::string data = folder("g");
    std::string without = folder("no-cockpit", [](MkGame &g) {
        auto &ms = g.containers.at("GAME").members;
        for (size_t i = ms.size(); i-- > 0;)
            if (ms[i].name == "COCK01BL.PKC") ms.erase(ms.begin() + (long)i);
    });
    struct Case {
        const char *car;
        const char *line;
        const char *cockpit;  // the picture, and whether the folder has it
        bool present;
    } cases[] = {
        {"0", "car 0: AUTO00  top speed 275 km/h, 4 gears, automatic, grip 1.00\n", "COCK00AL.PKC", true},
        {"1", "car 1: AUTO01  top speed 291 km/h, 5 gears, manual (A / Z), grip 1.05\n", "COCK01BL.PKC", true},
        {"2", "car 2: AUTO02  top speed 308 km/h, 5 gears, automatic, grip 1.10\n", "COCK02AL.PKC", true},
        {"8", "car 1: AUTO01  top speed 291 km/h, 5 gears, manual (A / Z), grip 1.05\n", "COCK01BL.PKC", true},
        {"-1", "car 6: AUTO06  top speed 356 km/h, 6 gears, manual (A / Z), grip 1.25\n", "COCK06AL.PKC", true},
        {"1", "car 1: AUTO01  top speed 291 km/h, 5 gears, manual (A / Z), grip 1.05\n", "COCK01BL.PKC", false},
    };
    for (const Case &c : cases) {
        RunResult r = shot(c.present ? data : without, {{"GV_CAR", c.car}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.out, c.line)) << c.car << "\n" << r.out;
        std::string note = std::string("note: no picture at build/dec/GAME/") + c.cockpit + "\n";
        EXPECT_EQ(contains(r.err, note), !c.present) << c.car << "\n" << r.err;
    }
}

TEST_F(CarShotTest, TheGeneratorsCockpitsCoverTheRowsBelowTheView) {
    for (int variant : {0, 1})
        for (int scale : {1, 2}) {
            std::vector<int16_t> px = mk_cockpit_picture(variant, scale);
            ASSERT_EQ(px.size(), (size_t)64000 * scale * scale);
            int w = 320 * scale;
            EXPECT_EQ(px[(size_t)(160 * scale) * w + 160 * scale] >= 0, true) << "the dashboard";
            EXPECT_EQ(px[(size_t)(60 * scale) * w + 160 * scale], -1) << "the view through the screen";
        }
}

TEST_F(CarShotTest, DamagedCockpitFilesLeaveTheRaceRunning) {
    // The picture cut short, with a run longer than the file, a skip past the
    // screen; the layout section with too few numbers.
    Bytes cut = mk_pkc_bytes(mk_cockpit_picture(0, 1));
    cut.resize(7);
    Bytes long_run;
    mk_put_i32(long_run, 1000000);
    mk_put_u8(long_run, 5);
    Bytes huge_skip;
    mk_put_i32(huge_skip, -2147483647 - 1);
    mk_put_i32(huge_skip, 3);
    struct Case {
        const char *name;
        Bytes picture;
        std::string cars;  // empty: the generator's CARS.DTR
    } cases[] = {
        {"cut", cut, ""},
        {"long", long_run, ""},
        {"skip", huge_skip, ""},
        {"empty", Bytes{}, ""},
        {"layout", mk_pkc_bytes(mk_cockpit_picture(0, 1)),
         "CARS_DATA\r\n  sAUTO00 d0 f17000.0 f9000.0 f1.00 f2600.0 d1 d4\r\n f70 f50 f40 f30 f0 f0\r\nEND_LIST\r\n"
         "COCK00L\r\n  d1 d2 sword d3\r\n"},
    };
    for (const Case &c : cases) {
        std::string data = folder(c.name, [&](MkGame &g) {
            g.put("GAME", "COCK00AL.PKC", c.picture);
            if (!c.cars.empty()) g.put("GEN", "CARS.DTR", mk_bytes(c.cars));
        });
        RunResult r = shot(data);
        EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
        EXPECT_TRUE(contains(r.out, "car 0: AUTO00  top speed 275 km/h")) << c.name << "\n" << r.out;
        EXPECT_FALSE(contains(r.err, "note: no picture at build/dec/GAME/COCK00AL.PKC")) << c.name;
    }
}

TEST_F(CarShotTest, WithoutTheShadowAndSmokeModelsTheCarStillComes) {
    std::string data = folder("no-models", [](MkGame &g) {
        auto &ms = g.containers.at("MAP1L").members;
        for (size_t i = ms.size(); i-- > 0;)
            if (ms[i].name == "SHADOW.3DX" || ms[i].name == "SMOKE.3DX") ms.erase(ms.begin() + (long)i);
    });
    for (const std::string &d : {data, folder("g")}) {
        RunResult r = shot(d, {{"GV_NOSHADOWS", "1"}});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.out, "car 0: AUTO00  top speed 275 km/h")) << r.out;
        // Each missing model is named once; where they are there, nothing is said.
        const bool gone = d == data;
        for (const char *name : {"SHADOW", "SMOKE"}) {
            const std::string line = std::string("note: no mesh at build/dec/MAP1L/") + name + ".3DX\n";
            EXPECT_EQ(r.err.find(line) != std::string::npos, gone) << line << r.err;
            EXPECT_EQ(r.err.find(line), r.err.rfind(line)) << "said once\n" << r.err;
        }
    }
}
