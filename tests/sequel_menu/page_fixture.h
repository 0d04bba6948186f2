// The menu pages' tests: a page runs in the menu's entry on the generated
// sequel folder, driven by a key script (GV_T2MKEYS, DOS scan codes by
// presented frame; the step is then 1/30 s) and ended by its own exit or by
// a shot (GV_T2MSHOT, which closes the window).
#pragma once

#include <string>
#include <vector>

#include "menu_fixture.h"
#include "audio/device.h"
#include "platform/env.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/menu_main.h"
#include "sequel/menu/page_frame.h"
#include "sequel/runtime/blocks.h"

constexpr int kEsc = 0x01, kEnter = 0x1C, kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D;

struct PageTest : MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        t2m_write_static_tables();
        t2_wr_u32(T2_MENU_SCREEN_WORD, t2_pool_alloc(256000));
        picture("");
        t2_wr_i32(T2_MENU_ON_ADDR, 1);
    }
    // The pages' sounds opened the device: closed before the run's memory
    // goes, as the menu's entry does.
    void TearDown() override {
        snd_shutdown();
        MenuTest::TearDown();
    }
    // A key script: each key down on its own frame, from frame `first`,
    // `gap` frames apart (a key held on two frames is one press).
    static std::string keys(std::initializer_list<int> codes, int first = 2, int gap = 2) {
        return keys(std::vector<int>(codes), first, gap);
    }
    static std::string keys(const std::vector<int> &codes, int first = 2, int gap = 2) {
        std::string s;
        char buf[32];
        int f = first;
        for (int c : codes) {
            std::snprintf(buf, sizeof buf, "%s%d:%x", s.empty() ? "" : ",", f, c);
            s += buf;
            f += gap;
        }
        return s;
    }
    // Runs a page in the menu as the first page of a run (the key script
    // and the shot count from its first frame); true when it returned by
    // itself.  A page that never ends is stopped by a shot at frame 5000.
    bool run_page(void (*page)()) {
        t2m_draw_reset_run();
        const bool guard = env_get("GV_T2MSHOT") == nullptr;
        if (guard) env_set("GV_T2MSHOT", ("5000," + tmp / "guard.ppm").c_str());
        int left = 0;
        in_menu([page] { page(); }, &left);
        if (guard) env_unset("GV_T2MSHOT");
        return left == 0;
    }
    // A page that a shot ended kept its resources (the menu ends there);
    // the page loop's next pass starts without any, on a new picture record.
    void next_pass() {
        t2_guest_memset(T2_RESOURCE_FLAGS_ADDR, 4 * T2_MENU_FLAG_WORDS, 0);
        picture("");
    }
    int32_t next() { return t2_rd_i32(T2_PAGE_NEXT_ADDR); }
    int32_t choice(T2Field<int32_t> f) { return t2_get(T2_CHOICE_RECORD_ADDR, f); }
    void set_choice(T2Field<int32_t> f, int32_t v) { t2_set(T2_CHOICE_RECORD_ADDR, f, v); }
    // Row k of the league standings and team t's record in the choices.
    GuestAddr standing_row(int k) {
        return t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_STANDINGS) + T2_STANDING_SIZE * (uint32_t)k;
    }
    GuestAddr team_record(int t) {
        return t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAMS) + T2_TEAM_RECORD_SIZE * (uint32_t)t;
    }
    // The distinct colours of a shot and the share of its pixels that are
    // not black.
    struct ShotStats {
        int width = 0, colours = 0;
        double lit = 0;
    };
    ShotStats shot_stats(const std::string &path);
    // The page's picture at presented frame n (the shot closes the window:
    // the page does not return by itself).
    ShotStats page_shot(void (*page)(), int n, const std::string &name) {
        const std::string path = tmp / name;
        ScopedEnv shot("GV_T2MSHOT", (std::to_string(n) + "," + path).c_str());
        EXPECT_FALSE(run_page(page));
        return shot_stats(path);
    }
};
