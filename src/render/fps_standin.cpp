// Stand-in for the frames-per-second overlay until the bitmap text is built:
// it keeps the on/off state that F5 flips and draws nothing.
#include "platform/env.h"
#include "render/fps.h"

namespace {

struct FpsRun {
    int decided = 0;
    int on = 0;
};
FpsRun g_fps;

void decide() {
    if (g_fps.decided) return;
    g_fps.decided = 1;
    g_fps.on = env_get("GV_FPS") != nullptr;
}

}  // namespace

void r_draw_fps() { decide(); }

int r_fps_toggle() {
    decide();
    g_fps.on = !g_fps.on;
    return g_fps.on;
}

void r_fps_reset_run() { g_fps = FpsRun{}; }
