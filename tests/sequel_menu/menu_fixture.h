// The sequel menu's tests: a generated sequel folder (made once per test
// program, unpacked), a test's own record and home folder, a fresh memory
// image with the menu's pool and the menu live, the frame at 320 x 200.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "../platform/record_fixture.h"
#include "mkgame.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "render/frame.h"
#include "sequel/menu/t2m.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/guest_map.h"
#include "test_util.h"

// The generator's sequel folder, written once (with the high-resolution files).
inline const std::string &menu_test_folder() {
    static TempDir dir;
    static const std::string path = make_game_folder(dir, 2, false, true, "g2");
    return path;
}

struct MenuTest : RecordTest {
    void SetUp() override {
        start_record();
        use_folder(menu_test_folder());
        run_reset_all();
        ASSERT_TRUE(r_alloc_frame_buffers());
        t2_guest_reset();
        t2_pool_setup();
        t2_menu_set_live(1);
        write_tables();
    }
    void TearDown() override {
        t2_menu_set_live(0);
        end_record();
    }
    void use_folder(const std::string &folder) { use_game(folder, 2); }
    // 640 x 400 instead (the frame buffers hold either).
    void high_res() {
        g_geom.width = 640;
        g_geom.height = 400;
        g_geom.scale = 2;
        g_geom.view_height = 400;
    }
    // The static tables the pages read: the resource lists and the track order.
    void write_tables();
    // Runs f inside the menu's entry: the service exits come back here.
    // The error word; *left is 1 when f did not return by itself.
    int in_menu(const std::function<void()> &f, int *left = nullptr, int *quit = nullptr);
    std::string guest_text(GuestAddr a) {
        char buf[1024];
        t2_guest_string(a, buf, sizeof buf);
        return buf;
    }
    GuestAddr str(GuestAddr at, const std::string &s) {
        t2_guest_put_string(at, s.c_str(), 4096);
        return at;
    }
    // A picture record of the pool and the page's picture name.
    GuestAddr picture(const std::string &name);
};

