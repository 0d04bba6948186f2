// A test's own application record, pointed at a generated game folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/app.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "platform/video.h"
#include "test_util.h"

struct RecordTest : ::testing::Test {
    TempDir tmp;
    AppRecord *rec = nullptr;

    void SetUp() override {
        start_record();
        rec->game = 1;
        run_reset_all();
    }
    void TearDown() override {
        // The window lives in the record's slots: it goes with the record,
        // or the next test's record would find video started and no window.
        vid_close_for_test();
        end_record();
    }
    // The record with its home folder, no game folder yet; and its end.
    void start_record() {
        rec = app_make_record_for_test();
        std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", (tmp / "home").c_str());
        mk_make_dirs(tmp / "home");
    }
    void end_record() {
        app_end_run();
        app_free_record_for_test();
    }
    // Points the record at a folder and finds its DATA, GFX and ANIMS.
    void use_game(const std::string &folder, int game = 1) {
        std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", folder.c_str());
        rec->game = game;
        app_set_data_folders();
    }
};
