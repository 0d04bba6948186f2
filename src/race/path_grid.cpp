// The lap path's points in cells for many nearest-point questions.
#include "race/path_grid.h"

#include <algorithm>
#include <cmath>

#include "race/camera.h"
#include "world/walls.h"

namespace {

constexpr int kSideMax = 256;
constexpr double kSlack = 1e-4;  // float distances may fall a little short of the exact ones

int32_t clamp_cell(double v, int32_t side) {
    if (!(v >= 0.0)) return 0;
    if (v >= (double)side) return side - 1;
    return (int32_t)v;
}

}  // namespace

void race_path_grid_build(PathGrid *g, const LapPath *path) {
    *g = PathGrid{};
    g->path = path;
    int n = path ? path->count : 0;
    if (n <= 0 || n > LAP_PATH_MAX) return;
    double lo_x = path->point[0][0], hi_x = lo_x, lo_y = path->point[0][1], hi_y = lo_y;
    for (int i = 0; i < n; i++) {
        double x = path->point[i][0], y = path->point[i][1];
        // A point that is not a finite number: the plain search keeps its answers.
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        lo_x = std::min(lo_x, x);
        hi_x = std::max(hi_x, x);
        lo_y = std::min(lo_y, y);
        hi_y = std::max(hi_y, y);
    }
    int side = (int)std::ceil(std::sqrt((double)n / 2.0));
    side = std::clamp(side, 1, kSideMax);
    double extent = std::max(hi_x - lo_x, hi_y - lo_y);
    if (!(extent > 0.0) || !std::isfinite(extent)) side = 1;
    g->side = side;
    g->x0 = lo_x;
    g->y0 = lo_y;
    g->cell = extent > 0.0 && std::isfinite(extent) ? extent / side * (1.0 + 1e-9) : 1.0;
    std::vector<int32_t> cell_of((size_t)n);
    g->start.assign((size_t)side * side + 1, 0);
    for (int i = 0; i < n; i++) {
        int32_t cx = clamp_cell((path->point[i][0] - g->x0) / g->cell, side);
        int32_t cy = clamp_cell((path->point[i][1] - g->y0) / g->cell, side);
        cell_of[(size_t)i] = cy * side + cx;
        g->start[(size_t)cell_of[(size_t)i] + 1]++;
    }
    for (size_t k = 1; k < g->start.size(); k++) g->start[k] += g->start[k - 1];
    g->index.assign((size_t)n, 0);
    std::vector<int32_t> fill(g->start.begin(), g->start.end() - 1);
    for (int i = 0; i < n; i++) g->index[(size_t)fill[(size_t)cell_of[(size_t)i]]++] = i;
}

int race_path_grid_nearest(const PathGrid *g, float x, float y) {
    const LapPath *path = g->path;
    if (g->side <= 0 || !std::isfinite(x) || !std::isfinite(y)) return path ? cam_path_nearest(path, x, y) : 0;
    const int side = g->side;
    const int32_t qx = clamp_cell((x - g->x0) / g->cell, side), qy = clamp_cell((y - g->y0) / g->cell, side);
    int best = -1;
    float best_d2 = 0;
    for (int r = 0; r < side; r++) {
        // Every cell of ring r lies at least (r - 1) cells from the place in x or in y.
        if (best >= 0 && r >= 1) {
            double gap = (double)(r - 1) * g->cell;
            if (gap * gap > (double)best_d2 * (1.0 + kSlack) + 1.0) break;
        }
        int32_t y_lo = std::max(0, qy - r), y_hi = std::min(side - 1, qy + r);
        int32_t x_lo = std::max(0, qx - r), x_hi = std::min(side - 1, qx + r);
        for (int32_t cy = y_lo; cy <= y_hi; cy++) {
            bool edge_row = cy == qy - r || cy == qy + r;
            for (int32_t cx = x_lo; cx <= x_hi; cx++) {
                if (!edge_row && cx != qx - r && cx != qx + r) {
                    cx = std::max(cx, qx + r - 1);  // the inside of the ring was searched before
                    continue;
                }
                int32_t k = cy * side + cx;
                for (int32_t j = g->start[(size_t)k]; j < g->start[(size_t)k + 1]; j++) {
                    int i = g->index[(size_t)j];
                    // The same float arithmetic as the plain search, ties to the first point.
                    float dx = path->point[i][0] - x, dy = path->point[i][1] - y, d2 = dx * dx + dy * dy;
                    if (best < 0 || d2 < best_d2 || (d2 == best_d2 && i < best)) {
                        best = i;
                        best_d2 = d2;
                    }
                }
            }
        }
    }
    return best < 0 ? 0 : best;
}
