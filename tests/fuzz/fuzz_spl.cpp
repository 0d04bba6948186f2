// .SPL: the opponents' spline (MAP1/MAP1OPP.SPL) built into the lap path as
// the race does, its heights taken from the scene, points and nearest
// samples looked up along it; the same bytes as the trackside cameras
// (MAP1CAM.SPL), their nodes walked, and as the intro's posts, with three
// cars driving past them under the post cameras.
#include <cmath>

#include "frontend/intro.h"
#include "fuzz_support.h"
#include "platform/mem.h"
#include "race/camera.h"
#include "race/opponents.h"
#include "world/spline.h"
#include "world/walls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("MAP1/MAP1OPP.SPL", data, size);
    fuzz_put("MAP1/MAP1CAM.SPL", data, size);
    LapPath *path = (LapPath *)mem_calloc(1, sizeof(LapPath));
    if (path && cam_build_path(path, "build/dec/MAP1/MAP1OPP.SPL") == 0) {
        trk_path_heights(path);
        for (float t : {0.0f, 0.37f, 1.0f, -3.5f, 1e9f}) {
            CameraPose pose;
            cam_path_point(path, t, 300.0f, &pose);
            cam_path_nearest(path, pose.x + 50.0f, pose.y - 50.0f);
        }
    }
    static SplineBlock blocks[4];
    int n = spl_load_blocks("build/dec/MAP1/MAP1CAM.SPL", blocks, 4);
    for (int b = 0; b < n; b++) {
        int node = 0;
        for (int i = 0; i < 200; i++) node = spl_next_node(&blocks[b], node);
    }
    IntroState &in = g_intro;
    in.flyby_on = spl_load_blocks("build/dec/MAP1/MAP1CAM.SPL", &in.posts, 1);
    g_opp.count = 3;
    for (int step = 0; step < 600; step++) {
        for (int k = 0; k < 3; k++) {
            float a = 0.004f * (float)step + 2.0f * (float)k;
            g_opp.opp[k].x = 16000.0f * cosf(a);
            g_opp.opp[k].y = 10000.0f * sinf(a);
            g_opp.opp[k].height = 200.0f * (float)k;
        }
        intro_tick();
    }
    return 0;
}
