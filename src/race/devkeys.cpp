// The developer keys of a race run (only with "-d").
#include <cmath>
#include <cstdio>

#include "race/camera.h"
#include "race/car.h"
#include "platform/settings.h"
#include "race/car_ground.h"
#include "race/devview.h"
#include "render/inspect.h"
#include "render/render.h"
#include "render/scene_render.h"

// Turns developer keys into changes of g_view and of the renderer's switches. Mode keys and seeks
// only leave a request: view_apply_mode_request takes the mode once the frame's events are
// through, and view_apply_seek the seek, so a later key replaces an earlier one. The result is 1
// for a key that was taken, even when it changed nothing, and 0 for one left to the caller.
int view_developer_key(int key, int developer, int has_car, const LapPath *path) {
    if (!developer) return 0;
    ViewState &v = g_view;
    switch (key) {
    case VIEW_KEY_TAB: v.mode_request = view_next_mode(v.mode, has_car); return 1;
    case VIEW_KEY_1: v.mode_request = VIEW_RIDE; return 1;
    case VIEW_KEY_2: v.mode_request = VIEW_WALK; return 1;
    case VIEW_KEY_3: v.mode_request = VIEW_FLY; return 1;
    case VIEW_KEY_4:
        if (has_car) v.mode_request = VIEW_DRIVE;
        return 1;
    case VIEW_KEY_BACK:
    case VIEW_KEY_FORWARD:
        v.seek = VIEW_SEEK_BY;
        v.seek_by = key == VIEW_KEY_BACK ? -25 : 25;
        return 1;
    case VIEW_KEY_HOME: v.seek = VIEW_SEEK_START; return 1;
    case VIEW_KEY_UP:
    case VIEW_KEY_DOWN:
        if (v.mode != VIEW_RIDE) return 0;
        // From 60, one press up gives 75 and one down 48; the limits are 2 and 600.
        v.ride_speed = key == VIEW_KEY_UP ? std::fmin(600.0f, v.ride_speed * 1.25f) : std::fmax(2.0f, v.ride_speed * 0.8f);
        return 1;
    case VIEW_KEY_PAUSE:
        if (v.mode != VIEW_RIDE) return 0;
        v.paused = !v.paused;
        return 1;
    case VIEW_KEY_JUMP:
        if (v.mode == VIEW_WALK) v.jump = 1;
        return 1;
    case VIEW_KEY_ABOVE:
        v.from_above = !v.from_above;
        // view_frame holds the pitch at -1.5 while seen from above, so leaving must level the view
        // again.
        if (!v.from_above) v.pose.pitch = -0.1f;
        return 1;
    case VIEW_KEY_INSPECT: r_inspect_crosshair(); return 1;
    case VIEW_KEY_WALLS: r_set_show_walls(!g_rset.show_walls); return 1;
    case VIEW_KEY_CULL:
        r_set_cull(!g_rset.cull);
        std::printf("back-face culling: %s\n", g_rset.cull ? "on" : "off");
        return 1;
    case VIEW_KEY_RUN:
        // Cycles from 3 (both) to 0, to 1 and back to 3.
        r_set_run_filter(g_rset.run_filter == 3 ? 0 : g_rset.run_filter == 0 ? 1 : 3);
        std::printf("showing record run: %s\n", g_rset.run_filter == 0 ? "0" : g_rset.run_filter == 1 ? "1" : "both");
        return 1;
    case VIEW_KEY_NEXT_CAR:
        if (v.mode == VIEW_DRIVE) car_select(path, g_cars.selected + 1);
        return 1;
    case VIEW_KEY_MOUSE:
        v.mouse_look = 1;
        // RIDE sets the pitch and draws the yaw to the path in each frame, so a mouse look needs
        // WALK.
        if (v.mode == VIEW_RIDE) v.mode_request = VIEW_WALK;
        return 1;
    default: return 0;
    }
}

void view_apply_mode_request(const LapPath *path) {
    ViewState &v = g_view;
    if (v.mode_request < 0) return;
    int mode = v.mode_request;
    // Cleared first so that a request is applied once; -1 stands for none.
    v.mode_request = -1;
    // Every change: no target object, no swoop, the whole frame for the view.
    r_set_excluded_object(nullptr);
    g_cam.swoop.active = 0;
    geom_set_view(g_geom.height, (float)g_geom.height * 0.65f);
    view_change_mode(path, mode);
}
