// The race run: the loading in its fixed order, the dumps, the picture
// request or the window, the key help and the intro's set-up, then the
// frame loop.
#include "game/race_load.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/mixer.h"
#include "frontend/intro.h"
#include "game/driver.h"
#include "game/frame_loop.h"
#include "game/race_end.h"
#include "game/race_run.h"
#include "game/t2_race.h"
#include "game/t2_tests.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/dumps.h"
#include "race/effects.h"
#include "race/moving.h"
#include "race/opponents.h"
#include "race/path_grid.h"
#include "race/props.h"
#include "race/race_sound.h"
#include "race/replay.h"
#include "race/rules.h"
#include "render/filler.h"
#include "render/frame.h"
#include "render/inspect.h"
#include "render/render.h"
#include "render/scene_render.h"
#include "render/tables.h"
#include "sequel/race/t2r.h"
#include "sequel/runtime/track_view.h"
#include "world/font.h"
#include "world/material.h"
#include "world/scene.h"
#include "world/spline.h"
#include "world/text.h"
#include "world/walls.h"

namespace {

// Takes a race from the driver's settings in g_drv to a saved picture or a running frame loop, for
// either game. drv_race_run calls race_load, which fills g_race_load step by step; a result other
// than RACE_LOAD_GO_ON ends the run there, with a way back to the menu for some sequel races. Both
// games share the path, palette, material and scene steps and part ways at the sequel_game()
// tests. The order matters: the view folder and detail level are settled before the track data
// that depends on them, and cars come after the scene.
constexpr float kPi = 3.14159265358979f;
constexpr int kPathText = 700;

// The game's question, not the race's: the sequel's track formats and
// loading, whether or not its race then gets set up (t2r_race_set_up).
bool sequel_game() { return app_game() == 2; }

}  // namespace

// Step 7: the see-through table from the track's file, or the sequel's own.
void race_load_blend_table(int track) {
    char name[kPathText];
    std::snprintf(name, sizeof name, "%s/MAP%d.SMG", g_race_load.view_folder, track);
    if (r_read_blend_table(name, sequel_game())) return;
    if (!sequel_game()) {
        std::fprintf(stderr, "note: no blend table at %s\n", name);
        return;
    }
    // Reached only by the sequel. race_load calls sequel_track_data afterwards, which may build
    // the table again from two colours of the track.
    r_build_shade_blend_table();
}

namespace {

// Step 8: what the sequel's TRACK_DATA gives the drawing: the draw depth
// (unless GV_DRAWDIST fixed it), the fog colour, the see-through table
// (unless GV_T2SMGFILE asked for the track's file).
void sequel_track_data(int track) {
    T2TrackLook look;
    // Needs g_race_load.detail and condition, so race_set_detail and race_view_folder must have
    // run. If the track gives no look, the draw reach of race_set_detail and the table of
    // race_load_blend_table stay in force.
    if (!t2_track_look(g_drv.track_folder, track, g_race_load.detail, g_race_load.condition, &look)) return;
    // Only whether GV_DRAWDIST holds a number matters here, so no place for the number is passed.
    // race_set_detail has already applied it, and the track must not override it.
    if (look.limited && !env_switch_number("GV_DRAWDIST", nullptr)) {
        r_set_draw_reach(look.draw_depth, look.piece_range);
        std::printf("Tarvok 2 track %d: drawn to a depth of %.0f\n", track, look.draw_depth);
    }
    r_set_fog_index(look.fog_index);
    if (!env_get("GV_T2SMGFILE")) r_build_blend_table(look.blend_colour1, look.blend_colour2);
}

// Step 9: the sequel's distance table, where the track has one.
void sequel_distance_table(int track) {
    // Dropped first, so that a track without a table does not draw with one set earlier.
    r_drop_distance_table();
    T2DistanceTable t;
    if (t2_track_distance_table(g_race_load.view_folder, track, g_race_load.condition, &t))
        r_set_distance_table(t.bytes.data(), t.near_distance, t.far_distance);
}

void load_car_meshes() {
    RaceLoadRun &L = g_race_load;
    // Each model keeps its own loaded flag and a missing one stops nothing here. Flag 0 counts
    // most: race_load sets up the first game's race only when model 0 is there.
    for (int m = 0; m < RACE_CAR_MODELS; m++) {
        char model[8];
        // Model 3 becomes "AUTO03". The buffer of 8 has room for three digits and the closing
        // zero.
        std::snprintf(model, sizeof model, "AUTO%02d", m);
        L.car_loaded[m] = mesh_load_named(&L.car_mesh[m], L.view_folder, model);
    }
    L.shadow_loaded = mesh_load_named(&L.shadow_mesh, L.view_folder, "SHADOW");
}

void load_smoke() {
    g_race_load.smoke_loaded = mesh_load_named(&g_race_load.smoke_mesh, g_race_load.view_folder, "SMOKE");
    // With GV_NOSMOKE the mesh stays loaded and flagged, but the smoke effect is not set up.
    if (!g_race_load.smoke_loaded || env_get("GV_NOSMOKE")) return;
    race_smoke_set_up(&g_race_load.smoke_mesh);
}

// Step 15: the first game's race set-up.
void first_game_race_setup(int track) {
    RaceLoadRun &L = g_race_load;
    const char *folder = g_drv.track_folder;
    char name[kPathText];
    if (car_load_table("build/dec/GEN/CARS.DTR") == 0) std::fprintf(stderr, "note: no build/dec/GEN/CARS.DTR -- no driving\n");

    // Room for 32768 points of three floats, which is 8192 walls at four points each. If the
    // memory is refused, the race goes on without wall points.
    L.wall_points = (float *)mem_calloc((size_t)RACE_WALL_POINTS_MAX * 3, sizeof(float));
    if (L.wall_points) {
        L.wall_point_count = race_wall_points(L.scene, L.path, L.wall_points, RACE_WALL_POINTS_MAX);
        r_set_wall_points(L.wall_points, L.wall_point_count);
    }
    trk_wall_sides();
    std::snprintf(name, sizeof name, "%s/MAP%d.MRK", folder, track);
    trk_load_markers(name);
    if (g_drv.race_mode == RACE_MODE_SLALOM) trk_load_gates(folder, track);
    // The font names are set before the load, which takes none itself.
    font_set_file_names(g_drv.hud_font_name, g_drv.hud_sprite_name);
    font_load_assets();
    snd_race_setup(folder, track);
    std::snprintf(name, sizeof name, "%s/MAP%d%c.DTR", folder, track, race_difficulty_letter(g_drv.intro));
    dtr_track_data(name);
    // The fog index comes from g_track_data, which the call above fills, so the two lines cannot
    // change places.
    r_set_fog_index(g_track_data.fog_index);

    race_clear_progress();

    car_select(L.path, env_int("GV_CAR", 0));
    opp_load(L.path, folder, track);
    load_smoke();
    prop_load(L.path, folder, L.view_folder, track);
    rep_ghost_load(track);
    // Only this mode is started during the loading; in the other modes this step is passed over.
    if (g_drv.race_mode == RACE_MODE_ATTACK) race_start(L.path);
    trk_moving_load(folder, L.view_folder, track);

    // The replay's trackside camera: the nodes of the spline's first block.
    SplineBlock tv = {};
    std::snprintf(name, sizeof name, "%s/MAP%dRPL.SPL", folder, track);
    // The camera gets the spline only if at least one block was read; with none, it is left as it
    // was.
    if (spl_load_blocks(name, &tv, 1) > 0) cam_set_tv(&tv);
    L.race_set_up = 1;
}

// Step 22: the intro's record, texts and posts; the player's car out of sight.
void intro_setup(int track) {
    intro_set_up(g_drv.track_folder, track);
    g_race_loop.race_clock = 5.5f;  // the countdown is nearly over
    car_out_of_sight();
    snd_race_stop_engine();
}

}  // namespace

void race_view_folder(int track, char *out, int size) {
    if (!sequel_game()) {
        // 'H' needs both a scale of 2 and a vertical divisor of 1; any other geometry takes 'L'.
        // Track 3 then gives "build/dec/MAP3H" or "build/dec/MAP3L".
        char res = g_geom.scale == 2 && g_geom.vertical_divisor == 1 ? 'H' : 'L';
        std::snprintf(out, (size_t)size, "build/dec/MAP%d%c", track, res);
        return;
    }
    // Besides naming the folder, this stores the track's condition, which the look, distance
    // table, backdrop and physics test steps read later. A sequel run must therefore pass here
    // first.
    g_race_load.condition = t2_track_condition(track);
    t2_track_view_folder(track, g_race_load.condition, out, size);
}

void race_set_detail() {
    // The mask keeps the level within 0 to 3 by wrapping, not clamping: 5 becomes 1 and -1 becomes
    // 3.
    int detail = env_int("GV_DETAIL", g_settings.detail) & 3;
    g_race_load.detail = detail;
    // Level 3 passes a depth of 0 with a piece range of 140000. Level 2 passes 43808 and levels 0
    // and 1 pass 27808, all with a range of 52000.
    r_set_draw_reach(detail == 3 ? 0.0f : detail == 2 ? 43808.0f : 27808.0f, detail == 3 ? 140000.0f : 52000.0f);
    // GV_DRAWDIST replaces both distances: the depth becomes 0 and the piece range the given
    // number. The line printed below reads g_rset, so it shows the result after this.
    if (double d = 0; env_switch_number("GV_DRAWDIST", &d)) r_set_draw_reach(0.0f, (float)d);
    std::printf("detail %d: drawn to a depth of %.0f, pieces within %.0f\n", detail, g_rset.r_draw_depth,
                g_rset.r_piece_range);
    // The current value serves as the default here and for the culling, so an unset switch changes
    // nothing.
    r_set_fog_distance((float)env_switch_real("GV_FOG", g_rset.r_fog_distance));
    r_set_cull(env_int("GV_CULL", g_rset.cull));
    if (env_get("GV_SHOWEDGES")) r_set_show_walls(1);
}

int race_wall_points(const Scene *scene, const LapPath *path, float *out, int max_points) {
    int n = 0;
    // An empty path has no nearest point to take a height from, so it yields no points. The path
    // pointer itself is not tested; race_load has ended the run before this if it is null.
    if (!scene || path->count <= 0) return 0;
    // Thousands of walls each ask for the nearest of thousands of path points.
    PathGrid grid;
    race_path_grid_build(&grid, path);
    // Asking for room for four points keeps each wall whole. With max_points at 10, two walls give
    // 8 points and a third is not begun.
    for (int i = 0; i < scene->wall_count && i < SCENE_MAX_WALLS && n + 4 <= max_points; i++) {
        const WallSegment &w = scene->walls[i];
        // One height serves the whole wall, found from its reference point and not from each of
        // the four points.
        float h = path->point[race_path_grid_nearest(&grid, w.ref_x, w.ref_y)][2] + 80.0f;
        for (int q = 0; q < 4; q++) {
            // The fractions are 0, 0.25, 0.5 and 0.75, so the end itself is not written. A wall
            // from x 0 to x 100 gives points at 0, 25, 50 and 75.
            float f = 0.25f * (float)q;
            out[3 * n] = w.start_x + (w.end_x - w.start_x) * f;
            out[3 * n + 1] = w.start_y + (w.end_y - w.start_y) * f;
            out[3 * n + 2] = h;
            n++;
        }
    }
    return n;
}

int race_load() {
    RaceLoadRun &L = g_race_load;
    const DriverRun &d = g_drv;
    int track = d.track;
    char name[kPathText];
    race_set_lap_to_beat(d.lap_to_beat);

    // This and race_set_detail come before the track steps: they settle the folder, the sequel's
    // condition and the detail level that those steps read.
    race_view_folder(track, L.view_folder, sizeof L.view_folder);
    race_set_detail();

    // Owned by g_race_load and not freed here, since the picture and the frame loop use the path
    // after the loading returns.
    L.path = (LapPath *)mem_calloc(1, sizeof(LapPath));
    if (!L.path) return 1;
    std::snprintf(name, sizeof name, "%s/MAP%dOPP.SPL", d.track_folder, track);
    if (cam_build_path(L.path, name) != 0) return 1;  // no camera path: no race

    // The first game's backdrop is read from the 'L' folder even when the view folder is the 'H'
    // one. The sequel's is read from its view folder.
    if (sequel_game()) std::snprintf(name, sizeof name, "%s/MAP%d.BCK", L.view_folder, track);
    else std::snprintf(name, sizeof name, "build/dec/MAP%dL/MAP%d.BCK", track, track);
    // The sequel is asked first whether the track has a backdrop, so a track without one prints no
    // note about a missing file.
    if (!sequel_game() || t2_track_has_backdrop(track, L.condition)) {
        L.has_backdrop = pic_load_pcx_rgb(&L.backdrop, name) == 0;
        if (!L.has_backdrop) std::fprintf(stderr, "note: no backdrop at %s\n", name);
    }

    std::snprintf(name, sizeof name, "%s/MAP%d.COL", L.view_folder, track);
    trk_load_palette(name);
    // The table is emptied before the library is loaded into it; the other way round the new
    // materials would be lost.
    mat_clear_table();
    r_set_env_material(-1);
    std::snprintf(name, sizeof name, "%s/MAP%d.MLB", L.view_folder, track);
    mat_load_library(name, 0);
    race_load_blend_table(track);
    if (sequel_game()) {
        sequel_track_data(track);
        sequel_distance_table(track);
    }

    L.scene = (Scene *)mem_calloc(1, sizeof(Scene));
    // A failed allocation counts as no pieces. The run then goes on without a scene, and the steps
    // below that need one are skipped.
    int pieces = L.scene ? scene_load(L.scene, L.view_folder, track) : 0;
    if (d.shot_run_filter >= 0) r_set_run_filter(d.shot_run_filter);
    // A run filter of 2 also puts no scene in use, although it stays loaded in L.scene. The car
    // and race set-up below test scene_current, so they are left out too.
    scene_use(pieces > 0 && d.shot_run_filter != 2 ? L.scene : nullptr);

    size_t folder_len = std::strlen(d.track_folder);
    // A track folder whose name ends in 'I' is driven in reverse. The length test keeps an empty
    // name from being read before its start.
    if (folder_len > 0 && d.track_folder[folder_len - 1] == 'I') {
        L.reversed = 1;
        if (scene_current) scene_reverse_road(scene_current);
    }
    // Takes the path from the road, so it must follow the reversal above, and comes before the
    // heights are worked out along the path.
    if (sequel_game() && scene_current) cam_ride_path_from_road(L.path);
    trk_path_heights(L.path);

    if (scene_current && !env_get("GV_NOCARS")) {
        if (!sequel_game()) {
            // The pool is cleared ahead of the mesh loads, so that it does not wipe what they
            // bring in.
            r_pool_clear();
            load_car_meshes();
        } else if (env_get("GV_T2PHYS")) {
            return drv_t2_physics_test();  // the run ends with the test
        } else {
            t2_race_set_up(track, L.view_folder);
        }
    }
    // GV_NOCARS skips the mesh loading above and with it this set-up, leaving a track that can be
    // viewed without a race.
    if (!sequel_game() && scene_current && L.car_loaded[0]) first_game_race_setup(track);

    r_set_lens_for_run();
    if (!r_alloc_frame_buffers()) {
        // Only the doubled picture has a smaller one to fall back to. If this call returns, the
        // run still ends with status 1.
        if (g_geom.scale == 2) cfg_fallback_low("no memory for the bigger picture");
        std::fprintf(stderr, "race: no memory for the picture\n");
        return 1;
    }
    return RACE_LOAD_GO_ON;
}

int race_shot() {
    RaceLoadRun &L = g_race_load;
    const DriverRun &d = g_drv;
    // A sample outside the lap is taken round it, as the ride takes it:
    // said, as a switch's value outside its range is.
    if (const int samples = L.path->count; samples > 0 && (d.shot_t < 0 || d.shot_t >= (float)samples)) {
        // The range is half open: on a lap of 1000 samples, 999.5 passes silently and 1000 gets
        // the note. The note does not alter d.shot_t, which goes to the path call as it was given.
        char echo[APP_ECHO_MAX];
        char where[64];
        if (d.shot_t < 0)
            std::snprintf(where, sizeof where, "below 0");
        else
            std::snprintf(where, sizeof where, "past the lap's %d samples", samples);
        // The sample is quoted as typed, from argument 5, and not as the parsed number. The count
        // is tested first, so a shorter command line gives an empty quote.
        std::fprintf(stderr, "gravlin: note: the lap sample \"%s\" is %s; it is taken modulo %d\n",
                     app_echo(d.argc > 5 ? d.argv[5] : "", echo), where, samples);
    }
    CameraPose pose;
    cam_path_point(L.path, d.shot_t, d.shot_height, &pose);
    // Angles are in radians and negative looks down: -0.1 is about 6 degrees below level, and the
    // -1.45 of GV_OVERHEAD about 83.
    pose.pitch = -0.1f;
    // The number is the camera's height, so the whole pose is worked out again with it in place of
    // d.shot_height.
    if (double v = 0; env_switch_number("GV_OVERHEAD", &v)) {
        cam_path_point(L.path, d.shot_t, (float)v, &pose);
        pose.pitch = -1.45f;
    }
    if (const char *v = env_get("GV_POS")) {
        float x, y, h;
        // All three numbers must be read, and they go to locals first, so "100,200" leaves the
        // pose untouched. A full position replaces the one from the lap but keeps its angles.
        if (std::sscanf(v, "%f,%f,%f", &x, &y, &h) == 3) {
            pose.x = x;
            pose.y = y;
            pose.height = h;
        }
    }
    // Gets the pose before the angle switches are applied, so those have the last word.
    if (t2r_race_set_up()) drv_t2_picture_test(&pose);
    const float deg = kPi / 180.0f;
    if (double v = 0; env_switch_number("GV_HEADING", &v)) pose.yaw = (float)v * deg;
    // GV_YAW adds to the heading where GV_HEADING replaces it, hence the order: 90 and then 10
    // give 100 degrees.
    if (double v = 0; env_switch_number("GV_YAW", &v)) pose.yaw += (float)v * deg;
    if (double v = 0; env_switch_number("GV_PITCH", &v)) pose.pitch = (float)v * deg;
    r_render_view(&pose, L.has_backdrop ? &L.backdrop : nullptr);
    if (t2r_race_set_up()) drv_t2_picture_overlay();
    if (env_get("GV_INSPECT")) r_inspect_crosshair();
    // A picture that could not be written ends the run as a failure.
    return vid_save_ppm(d.shot_file) ? 0 : 1;
}

void race_key_help() {
    // Each game's race has its own keys: the sequel's race says its own
    // (its M is the mirror, its P a pause, its ESC a panel), not the first
    // game's.
    if (!sequel_game() && app_once(ONCE_DRV_TEXT_3)) {
        std::printf("\nCONTROLS\n  %s / %s   accelerate / brake      %s / %s  steer\n  %s / %s   gear up / down (manual cars); "
                    "A / Z too\n  game controller: stick or d-pad steer, triggers or A / B accelerate / brake,\n"
                    "                   shoulders change gear, Y next view, START enter, BACK escape\n"
                    "  C               next view;  F1 bumper cam, F2 cockpit, F3 near chase, F4 far chase\n"
                    "  M               radar zoom              P   the CD player\n"
                    "  BACKSPACE       back onto the road      ESC leave (asks first)\n"
                    "  F5              FPS counter             F11 full screen    F12 screenshot\n\n",
                    inp_binding_name(INP_ACCELERATE), inp_binding_name(INP_BRAKE), inp_binding_name(INP_LEFT),
                    inp_binding_name(INP_RIGHT), inp_binding_name(INP_GEAR_UP), inp_binding_name(INP_GEAR_DOWN));
    }
    if (sequel_game() && app_once(ONCE_DRV_TEXT_5)) {
        std::printf("\nTARVOK 2 CONTROLS\n  %s / %s   accelerate / brake      %s / %s  steer\n  %s / %s   gear up / down "
                    "(manual cars); A / Z too\n"
                    "  game controller: stick or d-pad steer, triggers or A / B accelerate / brake,\n"
                    "                   shoulders change gear, Y next view, X the mirror, START enter, BACK escape\n"
                    "  C               next view;  F1 .. F4 the four views\n"
                    "  M (or R)        the mirror              P   pause\n"
                    "  ESC             the pause panel: UP / DOWN and ENTER for resume, race again, the CD player\n"
                    "                  (LEFT / RIGHT and ENTER on its buttons, ESC back to the race) or quit\n"
                    "  at the end:     LEFT / RIGHT and ENTER: watch the replay, race again or leave\n"
                    "  in a replay:    F9 the trackside cameras, F11 the next car, ESC skips to its end\n"
                    "  F5              FPS counter             F11 full screen    F12 screenshot\n\n",
                    inp_binding_name(INP_ACCELERATE), inp_binding_name(INP_BRAKE), inp_binding_name(INP_LEFT),
                    inp_binding_name(INP_RIGHT), inp_binding_name(INP_GEAR_UP), inp_binding_name(INP_GEAR_DOWN));
    }
    if (g_drv.developer && app_once(ONCE_DRV_TEXT_4)) {
        std::printf("DEVELOPER KEYS (-d)\n  TAB           change mode:  DRIVE -> RIDE -> WALK -> FLY   (4 / 1 / 2 / 3)\n"
                    "  RIDE   UP / DOWN faster / slower, P pause     WALK / FLY   W A S D, SHIFT, CTRL, SPACE, E / Q\n"
                    "  mouse click   look around (ESC gives the mouse back)\n"
                    "  [  /  ]       back / forward along the lap    HOME  the start\n"
                    "  V  from above     I  what is in the middle of the screen     G  wall segments\n"
                    "  K  back faces     L  record run 0 / 1 / both                 N  next car\n\n");
    }
    // Pushes the help out before the long frame loop, even where the output is buffered.
    std::fflush(stdout);
}

namespace {

// A race the sequel's 3D menu handed over that cannot be set up goes back to
// the menu, which resumes from its snapshot as after a race; any other race
// run that fails ends the program with its status.
int race_load_failed(int status) {
    // Status 0 passes straight through, so a physics test that ended well does not lead back to
    // the menu.
    if (status == 0 || !sequel_game() || !env_get("GV_T2MENU3D") || !env_get("GV_FROM_MENU")) return status;
    std::fprintf(stderr, "tarvok 2: the race on track %d could not be set up; back to the menu\n", g_drv.track);
    // Cleared before the restart, so the next start no longer sees a race handed over from the
    // menu.
    env_unset("GV_FROM_MENU");
    app_request_restart(1, nullptr, nullptr);
    // The failure has been turned into a restart request, so the run itself reports success.
    return 0;
}

}  // namespace

int drv_race_run() {
    int loaded = race_load();
    if (loaded != RACE_LOAD_GO_ON) return race_load_failed(loaded);
    // The dumps come ahead of the picture test, so they are made for a picture run as well, and
    // neither needs a window.
    drv_track_dumps(g_race_load.path);
    if (g_drv.shot_file) return race_shot();
    SDL_Renderer *renderer = nullptr;
    if (!vid_open_window(&renderer) || !renderer) return 1;
    // Follows the opening of the window, since a texture belongs to a renderer.
    vid_frame_texture(g_geom.width, g_geom.height);
    race_key_help();
    // An intro run does not look for a replay file; every other windowed run does.
    if (g_drv.intro)
        intro_setup(g_drv.track);
    else
        race_end_start_replay_file(g_race_load.path);
    return race_frame_loop(g_race_load.path);
}
