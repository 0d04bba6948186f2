// A small frame, a palette of distinct colours and materials built in the
// test, for filling triangles and comparing the four buffers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/app.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "render/filler.h"
#include "render/frame.h"
#include "render/render.h"
#include "render/tables.h"
#include "render/worker.h"
#include "world/material.h"
#include "world/picture.h"

// All four buffers of a frame, for comparing two pictures.
struct FrameCopy {
    std::vector<uint32_t> colour;
    std::vector<float> depth;
    std::vector<int16_t> id, index;
    bool operator==(const FrameCopy &o) const {
        return colour == o.colour && id == o.id && index == o.index &&
               std::memcmp(depth.data(), o.depth.data(), depth.size() * sizeof(float)) == 0;
    }
};

// A texture of 256 x 256 texels, row stride 256, one frame per vector.
struct TestTexture {
    std::vector<std::vector<uint8_t>> frames;
};

struct RenderTest : ::testing::Test {
    AppRecord *rec = nullptr;
    std::vector<TestTexture> textures;

    void SetUp() override {
        rec = app_make_record_for_test();
        rec->game = 1;
        run_reset_all();
        set_frame(32, 32);
        ASSERT_TRUE(r_alloc_frame_buffers());
        for (int j = 0; j < 256; j++)
            trk_palette.colour[j] = 0xFF000000u | (uint32_t)j << 16 | (uint32_t)(255 - j) << 8 | (uint32_t)((j * 7) & 255);
        g_rset.r_focal_x = 128;
        g_rset.r_focal_y = 128;
        clear_frame();
    }
    void TearDown() override {
        r_queue_set_enabled(0);
        mem_reset_globals();
        // The worker survives in the record's slot for the next test.
        void *keep = app_slot_get(SLOT_FILLER);
        app_free_record_for_test();
        rec = app_make_record_for_test();
        app_slot_set(SLOT_FILLER, keep);
    }

    static void set_frame(int w, int h) {
        g_geom.width = w;
        g_geom.height = h;
        g_geom.view_height = h;
        g_geom.horizon = (float)h / 2;
        g_geom.scale = w >= 640 ? 2 : 1;
        g_geom.vertical_divisor = 1;
    }
    static int W() { return g_geom.width; }
    static int H() { return g_geom.height; }
    static size_t at(int x, int y) { return (size_t)y * W() + x; }

    // Sky colour, depth 0, ids and indices -1.
    static void clear_frame(uint32_t sky = 0xFF102030u) {
        size_t n = (size_t)W() * H();
        for (size_t i = 0; i < n; i++) {
            g_fb.colour[i] = sky;
            g_fb.depth[i] = 0;
            g_fb.object_id[i] = -1;
            g_fb.palette_index[i] = -1;
        }
    }
    static FrameCopy copy_frame() {
        size_t n = (size_t)W() * H();
        FrameCopy c;
        c.colour.assign(g_fb.colour, g_fb.colour + n);
        c.depth.assign(g_fb.depth, g_fb.depth + n);
        c.id.assign(g_fb.object_id, g_fb.object_id + n);
        c.index.assign(g_fb.palette_index, g_fb.palette_index + n);
        return c;
    }

    // Material slot `slot` with a routine and texel frames from `texel(frame, u, v)`.
    template <typename F>
    Material *make_material(int slot, int routine, int frames, F texel) {
        TestTexture t;
        for (int f = 0; f < frames; f++) {
            std::vector<uint8_t> px(65536);
            for (int v = 0; v < 256; v++)
                for (int u = 0; u < 256; u++) px[v * 256 + u] = (uint8_t)texel(f, u, v);
            t.frames.push_back(std::move(px));
        }
        textures.push_back(std::move(t));
        Material &m = mat_table[slot];
        m = Material{};
        m.routine = routine;
        m.width = 256;
        m.height = 256;
        m.frame_count = frames;
        for (int f = 0; f < frames; f++) {
            m.frame[f] = textures.back().frames[f].data();
            m.frame_size[f] = 65536;
        }
        m.texels = frames ? m.frame[0] : nullptr;
        m.data_size = frames ? 65536 : 0;
        if (mat_count <= slot) mat_count = slot + 1;
        return &m;
    }
    // An untextured material (drawn with the face's flat colour).
    Material *make_flat_material(int slot) {
        Material &m = mat_table[slot];
        m = Material{};
        m.routine = MAT_FLAT;
        if (mat_count <= slot) mat_count = slot + 1;
        return &m;
    }
};

// A triangle with one depth and texel coordinates from its corners' columns
// and rows.
inline QueuedTri make_tri(float x0, float y0, float x1, float y1, float x2, float y2, float w,
                          const Material *m, int id) {
    QueuedTri t{};
    t.x0 = x0; t.y0 = y0; t.x1 = x1; t.y1 = y1; t.x2 = x2; t.y2 = y2;
    t.w0 = t.w1 = t.w2 = w;
    t.u0 = x0 * 8; t.v0 = y0 * 8; t.u1 = x1 * 8; t.v1 = y1 * 8; t.u2 = x2 * 8; t.v2 = y2 * 8;
    t.material = m;
    t.id = id;
    t.flat = -1;
    t.depth_factor = 1.0f;
    t.clearance = 60.0f;
    return t;
}

// A flat triangle covering the whole small frame at one depth.
inline QueuedTri cover_tri(float w, const Material *m, int id, int flat) {
    QueuedTri t = make_tri(-40, -40, 200, -40, -40, 200, w, m, id);
    t.flat = flat;
    return t;
}

// Random triangles of every kind over a frame of w x h.
struct TriStream {
    std::mt19937 rng;
    std::vector<const Material *> materials;
    int w, h;
    TriStream(uint32_t seed, std::vector<const Material *> mats, int width, int height)
        : rng(seed), materials(std::move(mats)), w(width), h(height) {}
    float uni(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    QueuedTri next() {
        QueuedTri t{};
        float cx = uni(-20, (float)w + 20), cy = uni(-20, (float)h + 20);
        float size = pick(8) == 0 ? uni(40, 400) : uni(1, 40);
        t.x0 = cx + uni(-size, size); t.y0 = cy + uni(-size, size);
        t.x1 = cx + uni(-size, size); t.y1 = cy + uni(-size, size);
        t.x2 = cx + uni(-size, size); t.y2 = cy + uni(-size, size);
        float base = uni(0.0005f, 0.04f);
        t.w0 = base * uni(0.8f, 1.25f); t.w1 = base * uni(0.8f, 1.25f); t.w2 = base * uni(0.8f, 1.25f);
        // Some triangles coplanar with earlier ones, for the tie-break.
        if (pick(6) == 0) t.w0 = t.w1 = t.w2 = 0.01f;
        t.u0 = uni(-40, 300); t.v0 = uni(-40, 300);
        t.u1 = uni(-40, 300); t.v1 = uni(-40, 300);
        t.u2 = uni(-40, 300); t.v2 = uni(-40, 300);
        t.material = materials[pick((int)materials.size())];
        t.id = pick(12) - 1;
        t.flat = -1;
        t.grounded = pick(3) == 0;
        t.phase = pick(1 << 14);
        t.env_phase = pick(1 << 16);
        t.depth_factor = pick(4) == 0 ? 1.01f : 1.0f;
        t.centre_height = uni(-200, 200);
        t.clearance = uni(60, 400);
        return t;
    }
};
