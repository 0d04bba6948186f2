// Which side of each wall the track lies on, and the lap path's heights.
#include "world/walls.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/env.h"
#include "world/ground.h"

// Decides on which side of each wall the track lies, and gives a lap path its heights.
// trk_wall_sides fills this array by wall index: 1 where the track is on the side of the normal
// (cos, -sin), -1 on the other. Both jobs probe the ground and work on scene_current, so the scene
// has to be in use first and the sides worked out again when its walls change.
float trk_wall_side[SCENE_MAX_WALLS];

void walls_reset_run() { std::memset(trk_wall_side, 0, sizeof trk_wall_side); }

namespace {

// The item nearest to (x, y) by squared distance, the first of equal ones; -1 without any.
template <typename T>
int nearest_of(const T *items, int count, int most, float T::*px, float T::*py, float x, float y) {
    int best = -1;
    float best_d = 0.0f;
    for (int i = 0; i < count && i < most; i++) {
        float dx = items[i].*px - x, dy = items[i].*py - y;
        float d = dx * dx + dy * dy;
        if (best < 0 || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

}  // namespace

int trk_nearest_road_point(const Scene *sc, float x, float y) {
    if (!sc) return -1;
    return nearest_of(sc->road, sc->road_count, SCENE_MAX_ROAD_POINTS, &RoadPoint::x, &RoadPoint::y, x, y);
}

// Measures to each wall's reference point, not to the segment, so a long wall passing close by can
// lose to one whose reference point is nearer.
int trk_nearest_wall(const Scene *sc, float x, float y) {
    if (!sc) return -1;
    return nearest_of(sc->walls, sc->wall_count, SCENE_MAX_WALLS, &WallSegment::ref_x, &WallSegment::ref_y, x, y);
}

void trk_wall_sides() {
    Scene *sc = scene_current;
    if (!sc) return;
    int n = sc->wall_count > SCENE_MAX_WALLS ? SCENE_MAX_WALLS : sc->wall_count;
    int by_surface = 0, by_centre = 0;
    for (int i = 0; i < n; i++) {
        const WallSegment &w = sc->walls[i];
        float k = std::cos(w.direction), s = std::sin(w.direction);
        // Probes 200 units to either side along the normal. With direction 0, k = 1 and s = 0, so
        // first looks at x - 200 and second at x + 200.
        int first = trk_ground_at(w.ref_x - 200.0f * k, w.ref_y + 200.0f * s, 0, nullptr);
        int second = trk_ground_at(w.ref_x + 200.0f * k, w.ref_y - 200.0f * s, 0, nullptr);
        // The ground decides only when exactly one probe finds it; with both or neither, the
        // nearest road point does.
        if ((first != 0) != (second != 0)) {
            trk_wall_side[i] = second ? 1.0f : -1.0f;
            by_surface++;
            continue;
        }
        int r = trk_nearest_road_point(sc, w.ref_x, w.ref_y);
        float side = -1.0f;
        // The sign of the dot product with the normal: for direction 0, a road point 50 to the
        // right gives 50 and side 1. No road point, or one exactly in line with the wall, leaves
        // -1.
        if (r >= 0 && (sc->road[r].x - w.ref_x) * k - (sc->road[r].y - w.ref_y) * s > 0) side = 1.0f;
        trk_wall_side[i] = side;
        by_centre++;
    }
    std::printf("walls: %d segments, inside found from the track surface for %d, from the centre line for %d\n", n,
                by_surface, by_centre);
}

void trk_path_heights(LapPath *path) {
    Scene *sc = scene_current;
    int n = path->count < 0 ? 0 : path->count > LAP_PATH_MAX ? LAP_PATH_MAX : path->count;
    float last = 0.0f;
    if (sc && n > 0) {
        // The nearest drawn layer-0 piece gives a starting height, for samples that come before
        // the first one with ground; without such a piece it stays 0.
        float best_d = -1.0f;
        for (int i = 0; i < sc->piece_count && i < SCENE_MAX_PIECES; i++) {
            const Drawable &d = sc->pieces[i];
            if (d.layer != 0 || !d.mesh) continue;
            float dx = d.x - path->point[0][0], dy = d.y - path->point[0][1];
            float dist = dx * dx + dy * dy;
            if (best_d < 0 || dist < best_d) {
                best_d = dist;
                last = d.height;
            }
        }
    }
    bool log = env_get("GV_PATHLOG") != nullptr;
    float heights[LAP_PATH_MAX];
    uint8_t found[LAP_PATH_MAX];
    const int over = trk_ground_heights_along(n, path->point, last, 0, heights, found);
    for (int i = 0; i < n; i++) {
        // A sample without ground takes the last height found: 10, none, none, 40 becomes 10, 10,
        // 10, 40.
        if (found[i]) {
            last = heights[i];
        } else if (log) {
            std::printf("path: sample %d (%.0f, %.0f) is over no track surface\n", i, path->point[i][0],
                        path->point[i][1]);
        }
        path->point[i][2] = last;
    }
    // Three closed passes of (1/4, 1/2, 1/4), each from the heights before it.
    float before[LAP_PATH_MAX];
    for (int pass = 0; pass < 3 && n > 0; pass++) {
        // The copy keeps each pass from reading heights it has already smoothed. One pass turns 0,
        // 0, 40, 0 into 0, 10, 20, 10.
        for (int i = 0; i < n; i++) before[i] = path->point[i][2];
        for (int i = 0; i < n; i++) {
            // Adding n - 1 rather than subtracting 1 keeps the index from going negative at i = 0,
            // where the last sample is the neighbour.
            float prev = before[(i + n - 1) % n], next = before[(i + 1) % n];
            path->point[i][2] = 0.25f * prev + 0.5f * before[i] + 0.25f * next;
        }
    }
    std::printf("camera path: %d samples, %d of them over a track surface\n", n, over);
}
