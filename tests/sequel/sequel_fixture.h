// A test's own application record over a temporary game folder, with the
// sequel runtime reset and a fresh image.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/app.h"
#include "platform/mem.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/runtime_reset.h"
#include "test_util.h"

struct SequelFolderTest : testing::Test {
    TempDir tmp;
    AppRecord *rec = nullptr;
    void SetUp() override {
        rec = app_make_record_for_test();
        std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", (tmp / "game").c_str());
        std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", (tmp / "home").c_str());
        mk_make_dirs(tmp / "game");
        mk_make_dirs(tmp / "home");
        rec->game = 2;
        t2_runtime_reset_all();
        t2_guest_reset();
    }
    void TearDown() override {
        t2_menu_set_live(0);
        mem_reset_globals();
        app_free_record_for_test();
    }
    void put(const std::string &rel, const std::string &text) { write_text(tmp / ("game/" + rel), text); }
    // A guest string at a fixed address of the test's own area.
    GuestAddr str(GuestAddr at, const std::string &s) {
        t2_guest_put_string(at, s.c_str(), 4096);
        return at;
    }
    std::string guest_text(GuestAddr a) {
        char buf[1024];
        t2_guest_string(a, buf, sizeof buf);
        return buf;
    }
    // The menu's pool over the free blocks, the menu live.
    void menu_pool() {
        t2_pool_setup();
        t2_menu_set_live(1);
    }
};
