// The sequel race's presentation under test (HUD, end screens, pause panel,
// attract texts, effects drawing): a test's own application record, a fresh
// image, every module back to the start of a run and the frame buffers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mk_t2_race.h"
#include "mkgame.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "render/frame.h"
#include "sequel/race/host.h"
#include "sequel_fixture.h"
#include "world/font.h"

struct PresentationTest : SequelFolderTest {
    void SetUp() override {
        SequelFolderTest::SetUp();
        run_reset_all();
        t2_guest_reset();
        ASSERT_TRUE(r_alloc_frame_buffers());
    }
    // The generated sequel folder (unpacked; with its 640 x 400 files when
    // `hires`), with its HUD fonts and sprites loaded for the current
    // geometry and its HUD texts in the set-up's slots.
    void use_generated_hud(bool hires = false) {
        std::string err;
        ASSERT_TRUE(mk_write_game(mk_build_game(2, hires), tmp / "g2", false, &err)) << err;
        std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", (tmp / "g2").c_str());
        app_set_data_folders();
        font_set_file_names("build/dec/GAME1/GAMEL.FNT", "build/dec/GAME1/GAMEL.SPR");
        testing::internal::CaptureStdout();
        font_load_assets();
        testing::internal::GetCapturedStdout();
        ASSERT_GE(g_font.sets_loaded, 9);
        ASSERT_EQ(g_font.sprites_loaded, MK_T2_SPRITES);
        int n = 0;
        for (const std::string &line : mk_t2_game_text_lines())
            if (line[0] != '*' && n < T2_HUD_TEXTS) std::snprintf(g_t2_host.hud_text[n++], TXT_SLOT_SIZE, "%s", line.c_str());
        g_t2_host.hud_text_count = n;
    }
    static void clear_frame() {
        for (int i = 0; i < FRAME_MAX_PIXELS; i++) {
            g_fb.colour[i] = 0xFF000000u;
            g_fb.palette_index[i] = -1;
        }
    }
    // Palette indices written in frame rows [y0, y1) and columns [x0, x1).
    static int drawn(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) n += g_fb.palette_index[y * g_geom.width + x] >= 0;
        return n;
    }
};
