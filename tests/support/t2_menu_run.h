// Helpers of the end-to-end runs of the sequel's 3D menu: its key script,
// its saved choices, its log and the pictures it takes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "test_util.h"

// The DOS codes the menu's key script (GV_T2MKEYS) presses.
constexpr int T2_DOS_ESC = 0x01, T2_DOS_ENTER = 0x1C, T2_DOS_UP = 0x48, T2_DOS_DOWN = 0x50, T2_DOS_LEFT = 0x4B,
              T2_DOS_RIGHT = 0x4D;

// One program run of the sequel's 3D menu on the game folder `data`
// (gravlin -data DATA -game 2) in the working folder `cwd` (made when
// missing) with the home folder `home`: without sound, with the menu's log
// (GV_T2MENU3D=1, GV_NOSOUND=1, GV_T2MLOG=1 unless `env` sets them).
RunResult t2_menu_run(const std::string &data, const std::string &cwd, const std::string &home,
                      std::map<std::string, std::string> env, int timeout_s = RUN_TIMEOUT_S);

// A test of menu runs: the generated sequel folder (unpacked, with its
// high-resolution files) and a home folder, in a temporary folder of the
// test's own.
struct T2MenuFolderTest : ::testing::Test {
    TempDir tmp;
    std::string data;
    void SetUp() override {
        data = make_game_folder(tmp, 2, false, true, "g2");
        mk_make_dirs(tmp / "home");
    }
    // One program run in a working folder of its own (the shots land there).
    RunResult run(const std::string &cwd, std::map<std::string, std::string> env) {
        return t2_menu_run(data, tmp / cwd, tmp / "home", std::move(env));
    }
    Ppm shot(const std::string &cwd, const std::string &name) { return read_ppm(tmp / (cwd + "/" + name)); }
};

// GV_T2MKEYS for keys at the given presented frames: "frame:hex,...".
std::string t2_key_script(const std::vector<std::pair<int, int>> &frame_codes);

// Word `offset` of the choices file (each word stored as (W(i) + B + i A)
// XOR i); INT32_MIN past its end.
int32_t choice_word(const Bytes &file, uint32_t offset);
// Every word of the choices file.
std::vector<uint32_t> choice_words(const Bytes &file);

// How often `part` stands in `text`.
int count_of(const std::string &text, const std::string &part);

// The distinct colours of a picture and the share of its pixels that are
// not black.
struct PictureStats {
    int width = 0, colours = 0;
    double lit = 0;
};
PictureStats picture_stats(const Ppm &p);
// The pixels two pictures differ in.
int differing_pixels(const Ppm &a, const Ppm &b);

// A box of a picture in 320 x 200 units (scaled with the picture).
struct PictureBox {
    int x0, y0, x1, y1;
};
// The share of the box's pixels that something drew over the generated page
// picture `name` ("LOGO", "BKG_2", ...): the pixels not of their row's
// colour of the picture's gradient.
double share_over_page_picture(const Ppm &p, const std::string &name, PictureBox box);
// The share of the box's pixels of a room picture taken with GV_SKYMARK
// that are neither the marked sky nor the generated room's floor.
double share_over_marked_room(const Ppm &p, PictureBox box);
