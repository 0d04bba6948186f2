// One menu frame of each game at 320 x 200 and 640 x 400, measured side by
// side: the first game's with every letter of the options page in flight
// and both rows turning (the backdrop, 7 items of letters, five cars and
// three track models), and the sequel's drawing its team room with five
// cars and their shadows under a 2D overlay (the page picture, a shaded
// band, texts and sprites) and presenting it through the screen palette,
// on the main thread alone and with the filler worker.  Then two of the
// sequel's pages as the menu runs them (the main room and the car choice:
// the room, the cars and shadows, the camera's flight, the 2D panel, the
// keys and the fades), a frame's time taken from two runs of the page that
// differ by a number of frames, so that the page's entry and end cancel.
#include <benchmark/benchmark.h>

#include <chrono>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "../bench_fill_path.h"
#include "../bench_threads.h"
#include "frontend/menu3d.h"
#include "mk_cars.h"
#include "mk_menu.h"
#include "mkgame.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "render/draw2d.h"
#include "render/frame.h"
#include "render/render.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/fades.h"
#include "sequel/menu/menu_main.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_car_choice.h"
#include "sequel/menu/page_main_room.h"
#include "sequel/menu/resources.h"
#include "sequel/menu/room.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/objects.h"
#include "world/material.h"
#include "world/mesh.h"
#include "world/scene.h"

namespace {

struct MenuWorld {
    Mesh letter{}, cars[7]{}, maps[6]{};
    MenuRowModels rows{};
    MenuTexts texts{};
    MenuItem items[7]{};
    int32_t values[7]{};
    Bytes backdrop;
};

bool decode(Mesh *m, const Bytes &b) { return mesh_decode_3dx(m, b.data(), (int64_t)b.size()) == 0; }

bool set_up(MenuWorld &w, int width) {
    app_free_record_for_test();
    AppRecord *rec = app_make_record_for_test();
    rec->game = 1;
    mem_reset_globals();
    g_geom.width = width;
    g_geom.height = width * 5 / 8;
    g_geom.view_height = g_geom.height;
    g_geom.scale = width >= 640 ? 2 : 1;
    g_geom.horizon = (float)g_geom.height / 2.0f;
    g_rset.r_focal_x = g_rset.r_focal_y = 128.0f * (float)g_geom.scale;
    if (!r_alloc_frame_buffers()) return false;
    std::memset(mat_table, 0, sizeof mat_table);
    mat_count = 0;
    const std::string path = std::filesystem::temp_directory_path() / ("menu_bench_" + std::to_string(getpid()) + ".mlb");
    if (!mk_write_file(path, mk_menu_mlb_bytes())) return false;
    const bool loaded = mat_load_library(path.c_str(), 0);
    std::filesystem::remove(path);
    MkPalette8 pal = mk_palette8(mk_menu_palette());
    for (int i = 0; i < 256; i++)
        trk_palette.colour[i] = 0xFF000000u | (uint32_t)pal[3 * (size_t)i] << 16 | (uint32_t)pal[3 * (size_t)i + 1] << 8 |
                                pal[3 * (size_t)i + 2];
    bool ok = loaded && decode(&w.letter, mk_aletter_bytes());
    for (int m = 0; m < 7; m++) ok = ok && decode(&w.cars[m], mk_car_mesh(m));
    for (int t = 0; t < 6; t++) ok = ok && decode(&w.maps[t], mk_amap_bytes(t + 1));
    w.rows.car_count = 7;
    for (int k = 0; k < 7; k++) {
        w.rows.car_mesh[k] = &w.cars[k];
        w.rows.car_word[k] = 0x6000;
    }
    for (int t = 0; t < 6; t++) w.rows.map_mesh[t] = &w.maps[t];
    const std::vector<std::string> texts = mk_menu_texts();
    for (size_t i = 0; i < texts.size(); i++) std::snprintf(w.texts[i], TXT_SLOT_SIZE, "%s", texts[i].c_str());
    std::snprintf(w.texts[60], TXT_SLOT_SIZE, "LOW RESOLUTION");
    std::snprintf(w.texts[64], TXT_SLOT_SIZE, "%s", w.texts[7]);
    const int lines[7] = {62, 60, 8, 13, 17, 19, 21};
    const int values[7] = {2, 0, 1, 0, 1, 1, 0};
    for (int i = 0; i < 7; i++) {
        w.values[i] = values[i];
        w.items[i] = MenuItem{lines[i], 1, i < 6 ? &w.values[i] : nullptr, 3};
    }
    // The backdrop's indices (the picture's own bytes are a PCX: a gradient here).
    const int s = g_geom.scale;
    w.backdrop.assign((size_t)320 * s * 200 * s, 0);
    for (size_t i = 0; i < w.backdrop.size(); i++) w.backdrop[i] = (uint8_t)(64 + (i / (320 * s)) * 32 / (200 * s));
    scene_current = nullptr;
    menu3d_reset_run();
    return ok;
}

void BM_MenuFrame(benchmark::State &state) {
    static MenuWorld w;
    w = MenuWorld{};
    if (!set_up(w, (int)state.range(0))) {
        state.SkipWithError("the menu's models did not load");
        return;
    }
    menu_letters_enter();
    menu_camera_car_row(2);
    int frames = 0;
    for (auto _ : state) {
        // A fresh layout every 25 frames keeps every letter flying.
        if (frames++ % 25 == 0) menu_layout_letters(w.items, 7, 0, 1, w.texts);
        menu_letters_step(0.02f, 1, w.items, 7, 0, w.texts);
        menu_rows_step(0.02f);
        r_blit_screen_picture(w.backdrop.data(), 1);
        CameraPose letters{0, 4100, 0, -1.5707964f, 0, 0};
        r_set_camera(&letters);
        menu_draw_letters(&letters, &w.letter);
        CameraPose cars = menu_camera_pose();
        r_set_camera(&cars);
        menu_draw_car_row(&cars, w.rows, 2);
        CameraPose tracks{-40000, 13000, 4800, -1.5707964f, -0.6283185f, 0};
        r_set_camera(&tracks);
        menu_draw_track_row(&tracks, w.rows, 1);
        benchmark::DoNotOptimize(g_fb.colour[0]);
    }
    state.counters["nproc"] = (double)sysconf(_SC_NPROCESSORS_ONLN);
    mem_reset_globals();
    app_free_record_for_test();
}

// The generated sequel folder, written once for the program.
const std::string &sequel_folder() {
    static const std::string path = [] {
        const std::string out = std::filesystem::temp_directory_path() / ("menu_bench_t2_" + std::to_string(getpid()));
        std::string err;
        if (!mk_write_game(mk_build_game(2, true), out, false, &err)) return std::string();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("menu_bench_t2_" + std::to_string(getpid())),
                                        ec);
        });
        return out;
    }();
    return path;
}

void load_room_page(void *) {
    t2m_load_by_codes(T2_RESLIST_ARCADE_CAR_ADDR);
    // Five cars on the floor, each with its shadow, listed and shown.
    for (int k = 0; k < 5; k++) {
        for (GuestAddr list : {T2_MOBJ_CARS_ADDR, T2_MOBJ_SHADOWS_ADDR}) {
            const GuestAddr entry = list + T2_MOBJ_ENTRY_SIZE * (GuestAddr)k;
            t2m_drawlist_add(entry);
            const GuestAddr rec = t2_obj_record(t2_rd_i32(entry));
            t2_set(rec, T2OBJREC_X, -1600 + 800 * k);
            t2_set(rec, T2OBJREC_HEIGHT, list == T2_MOBJ_CARS_ADDR ? 60 : 2);
            t2_set(rec, T2OBJREC_Z, -400 * (k % 2));
            t2_set(rec, T2OBJREC_ANGLES, 1, 300 * k);
        }
    }
    const int32_t view[6] = {1980, 0, 0, 0, 700, 2600};
    for (int k = 0; k < 6; k++) t2_wr_i32(T2_MENU_VIEW_ADDR + 4 * (GuestAddr)k, view[k]);
    t2m_set_view(T2_MENU_VIEW_ADDR);
}

bool set_up_sequel(int width) {
    if (sequel_folder().empty()) return false;
    app_free_record_for_test();
    AppRecord *rec = app_make_record_for_test();
    rec->game = 2;
    std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", sequel_folder().c_str());
    app_set_data_folders();
    mem_reset_globals();
    env_set("GV_NOSOUND", "1");
    g_geom.width = width;
    g_geom.height = width * 5 / 8;
    g_geom.view_height = g_geom.height;
    g_geom.scale = width >= 640 ? 2 : 1;
    g_rset.r_focal_x = g_rset.r_focal_y = 128.0f * (float)g_geom.scale;
    if (!r_alloc_frame_buffers()) return false;
    t2_guest_reset();
    t2_pool_setup();
    t2_menu_set_live(1);
    t2m_write_resource_lists();
    const int32_t order[T2_MENU_TRACKS] = {0, 2, 3, 4, 5, 1, 6};
    for (int k = 0; k < T2_MENU_TRACKS; k++) t2_wr_i32(T2_TRACK_ORDER_ADDR + 4 * (GuestAddr)k, order[k]);
    t2_wr_u32(T2_MENU_PICTURE_WORD, t2_pool_alloc(32));
    t2_guest_put_string(T2_PICTURE_NAME_ADDR, width >= 640 ? "bkg_2h.bkk" : "bkg_2l.bkk", T2_PICTURE_NAME_SIZE);
    t2_menu_run(load_room_page, nullptr, nullptr);
    t2_menu_set_live(1);
    return t2m_resource_loaded(T2M_RES_ROOM) && t2m_resource_loaded(T2M_RES_CARS) &&
           t2m_resource_loaded(T2M_RES_PICTURE);
}

void BM_T2MenuFrame(benchmark::State &state) {
    const int width = (int)state.range(0);
    if (!set_up_sequel(width)) {
        state.SkipWithError("the sequel menu's room did not load");
        return;
    }
    bench_use_threads(state.range(1) == 2);
    const int s = g_geom.scale;
    t2_guest_put_string(0x300000, "THE TEAM'S GARAGE", 64);
    t2_guest_put_string(0x300040, "CHOOSE YOUR CAR", 64);
    for (auto _ : state) {
        const GuestAddr pic = t2_rd_u32(T2_MENU_PICTURE_WORD);
        t2m_draw_picture(pic + T2PIC_HEADER.off, t2_get(pic, T2PIC_PIXELS_WORD));
        t2m_draw_scene(1);
        t2m_shade_rect(0, 0, 320 * s, 42 * s);
        t2m_text_centred(0x300000, 2);
        t2m_text_centred(0x300040, 20);
        t2m_text_in_box(0x300040, 180, 120, 100, 2, 1);
        for (int n = 0; n < 6; n++) t2m_draw_sprite(20 + 40 * n, 150, 40 + n);
        t2_palette_fade_black(0.0f);
        t2m_present_and_poll();
        benchmark::DoNotOptimize(g_fb.colour[0]);
    }
    state.counters["nproc"] = (double)sysconf(_SC_NPROCESSORS_ONLN);
    state.counters["objects"] = 10;
    state.counters["room pieces"] = t2m_room_pieces();
    bench_use_threads(false);
    env_unset("GV_NOSOUND");
    t2_menu_set_live(0);
    mem_reset_globals();
    app_free_record_for_test();
}

void (*g_bench_page)() = nullptr;
void run_bench_page(void *) { g_bench_page(); }

// One run of a page that a scripted Escape ends at frame `frames` (the car
// choice fades out for a few frames more); its time in seconds.
double page_seconds(void (*page)(), int frames) {
    char script[32];
    std::snprintf(script, sizeof script, "%d:1", frames);
    env_set("GV_T2MKEYS", script);
    t2m_draw_reset_run();
    t2_wr_i32(T2_SETUP_RETURN_ADDR, 0);
    g_bench_page = page;
    const auto t0 = std::chrono::steady_clock::now();
    t2_menu_run(run_bench_page, nullptr, nullptr);
    const auto t1 = std::chrono::steady_clock::now();
    t2_menu_set_live(1);
    return std::chrono::duration<double>(t1 - t0).count();
}

void BM_T2PageFrame(benchmark::State &state) {
    const int width = (int)state.range(0);
    void (*page)() = state.range(1) == 0 ? t2m_page_main_room : t2m_page_car_choice;
    if (!set_up_sequel(width)) {
        state.SkipWithError("the sequel menu's room did not load");
        return;
    }
    t2m_write_static_tables();
    t2_wr_u32(T2_MENU_SCREEN_WORD, t2_pool_alloc(256000));
    t2_guest_put_string(0x300000, "p_1.mcm", 16);
    t2m_load_room_paths(0x300000);
    t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_LEAGUE);
    bench_use_threads(state.range(2) == 2);
    constexpr int kShort = 10, kLong = 60;
    page_seconds(page, kShort);  // the page's own resources loaded once
    for (auto _ : state) {
        const double a = page_seconds(page, kShort), b = page_seconds(page, kLong);
        state.SetIterationTime((b - a) / (kLong - kShort));
    }
    state.counters["nproc"] = (double)sysconf(_SC_NPROCESSORS_ONLN);
    bench_use_threads(false);
    env_unset("GV_T2MKEYS");
    env_unset("GV_NOSOUND");
    t2_menu_set_live(0);
    mem_reset_globals();
    app_free_record_for_test();
}

void BM_T2PageFrameOnPath(benchmark::State &state) { bench_on_fill_path<BM_T2PageFrame, 3>(state); }

}  // namespace

BENCHMARK(BM_MenuFrame)->Arg(320)->Arg(640)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_T2MenuFrame)
    ->ArgNames({"width", "threads"})
    ->Args({320, 1})
    ->Args({320, 2})
    ->Args({640, 1})
    ->Args({640, 2})
    ->Unit(benchmark::kMillisecond);
// page 0 the main room, 1 the car choice.
BENCHMARK(BM_T2PageFrame)
    ->ArgNames({"width", "page", "threads"})
    ->Args({320, 0, 1})
    ->Args({320, 1, 1})
    ->Args({640, 0, 1})
    ->Args({640, 1, 1})
    ->Args({320, 1, 2})
    ->Args({640, 1, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The car choice at 640 x 400 one thread on each vector path of the filler
// (path: 1 SSE2, 2 AVX2, 3 AVX-512).
BENCHMARK(BM_T2PageFrameOnPath)
    ->ArgNames({"width", "page", "threads", "path"})
    ->Args({640, 1, 1, R_FILL_SSE2})
    ->Args({640, 1, 1, R_FILL_AVX2})
    ->Args({640, 1, 1, R_FILL_AVX512})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
