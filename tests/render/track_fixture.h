// The generated game's track 1 (tools/mkgame, mk_track1.h) loaded as the
// race would load it: scene, materials, palette, backdrop, see-through table.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

#include "mesh_builder.h"
#include "mk_track1.h"
#include "test_util.h"
#include "world/ground.h"
#include "render/scene_render.h"
#include "world/material.h"
#include "world/picture.h"
#include "world/scene.h"

// A CRC-32 of the four buffers, to notice any change of the picture.
inline uint32_t frame_crc(const FrameCopy &f) {
    // Starts from all ones and returns the complement, as the standard reflected CRC-32 does. Each
    // add call carries on from the same crc, so the order of the four buffers below is part of the
    // result.
    uint32_t crc = 0xFFFFFFFFu;
    auto add = [&](const void *p, size_t n) {
        const uint8_t *b = (const uint8_t *)p;
        for (size_t i = 0; i < n; i++) {
            crc ^= b[i];
            // The subtraction makes a mask from the low bit: 1 gives 0xFFFFFFFF and the polynomial
            // is mixed in, 0 gives 0 and the step is a plain shift.
            for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
    };
    add(f.colour.data(), f.colour.size() * 4);
    add(f.depth.data(), f.depth.size() * 4);
    add(f.id.data(), f.id.size() * 2);
    add(f.index.data(), f.index.size() * 2);
    return ~crc;
}

struct TrackTest : RenderTest {
    TempDir tmp;
    Scene *scene = nullptr;
    RgbPicture sky{};
    // On the start line's approach, looking along the bottom row (+x).
    CameraPose pose{-3000, -8000, 300, 0, -0.05f, 0};

    void SetUp() override {
        RenderTest::SetUp();
        MkGame g = mk_build_game(1, false);
        std::string dir = tmp / "MAP1L";
        mk_make_dirs(dir);
        for (const char *name : {"MAP1.UNR", "MAP1.MMP", "MAP1.MLB", "MAP1.COL", "MAP1.SMG", "MAP1.BCK"}) {
            const Bytes *b = g.get("MAP1L", name);
            ASSERT_NE(b, nullptr) << name;
            std::ofstream(dir + "/" + name, std::ios::binary).write((const char *)b->data(), (std::streamsize)b->size());
        }
        // The loaders' stderr output is held from here until the sky is loaded, then dropped.
        testing::internal::CaptureStderr();
        scene = (Scene *)mem_calloc(1, sizeof(Scene));
        ASSERT_EQ(scene_load(scene, dir.c_str(), 1), MK_T1_PIECES);
        std::memset(mat_table, 0, sizeof mat_table);
        mat_count = 0;
        ASSERT_EQ(mat_load_library((dir + "/MAP1.MLB").c_str(), 0), 1);
        trk_load_palette((dir + "/MAP1.COL").c_str());
        ASSERT_EQ(pic_load_pcx_rgb(&sky, (dir + "/MAP1.BCK").c_str()), 0);
        testing::internal::GetCapturedStderr();
        Bytes smg = read_bytes(dir + "/MAP1.SMG");
        // This size, 16384 bytes, is also what bounds the copy into the blend rows, whose length
        // is taken from the file.
        ASSERT_EQ(smg.size(), 64u * 256u);
        std::memcpy(g_blend.rows, smg.data(), smg.size());
        g_blend.valid = 1;
        scene_current = scene;
        g_rset.fog_index = MK_T1_FOG_INDEX;
        use_geometry(320, 200);
    }
    void TearDown() override {
        scene_current = nullptr;
        RenderTest::TearDown();
    }
    static void use_geometry(int w, int h) {
        set_frame(w, h);
        // A height of 200 puts the horizon at 130, one of 400 at 260. The scale turns to 2 at a
        // width of 640.
        g_geom.horizon = (float)h * 0.65f;
        g_geom.scale = w >= 640 ? 2 : 1;
        r_set_lens_for_run();
    }

    // One frame of the view, on one thread or with the worker.
    FrameCopy render(bool threaded, const CameraPose &p) {
        r_queue_reset_run();
        // The filler slot is emptied only for this frame and the kept pointer put back afterwards,
        // so a later threaded render finds the same worker. GV_ONETHREAD is unset afterwards, not
        // restored to an earlier value.
        void *kept = app_slot_get(SLOT_FILLER);
        if (!threaded) {
            env_set("GV_ONETHREAD", "1");
            app_slot_set(SLOT_FILLER, nullptr);
        }
        r_render_scene(&p, &sky);
        if (!threaded) {
            env_unset("GV_ONETHREAD");
            app_slot_set(SLOT_FILLER, kept);
        }
        return copy_frame();
    }
    // Uses the pose member as it stands at the call, so a test can move the camera first; without
    // an argument it draws on one thread.
    FrameCopy render(bool threaded = false) { return render(threaded, pose); }
};
