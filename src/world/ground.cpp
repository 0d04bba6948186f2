// The ground grid and the ground queries over the current scene.
#include "world/ground.h"

#include <cmath>
#include <cstring>

#include "platform/app.h"
#include "platform/arith.h"
#include "platform/mem.h"
#include "world/rotate.h"
#include "world/scene.h"

// Answers what lies under a point of the current scene: which piece, how high and how steep.
// trk_ground_at walks a cell grid, rebuilt on demand when the piece array or scene generation
// changes, and takes the first ground face holding the point. trk_ground_height needs no grid: it
// tries every piece whose circle holds the point and chooses among the surfaces by height. The
// pose and the run of points are built on that second search. Side results stay in g_ground, so
// trk_slope_push must come after the query or trk_ground_keep call whose normal it should use.
GroundState g_ground;

// The grid's key goes back to null and zero as well, so the next trk_ground_at builds a new grid.
void ground_reset_run() { g_ground = GroundState{}; }

// The copy's size comes from the destination, because the parameter `normal` is only a pointer and
// its own sizeof would be a pointer's.
void trk_ground_keep(int32_t piece, const float normal[3]) {
    g_ground.last_piece = piece;
    std::memcpy(g_ground.normal, normal, sizeof g_ground.normal);
}

namespace {

// The point lies inside the outline when every edge's cross product has one
// sign; a zero counts for neither.
bool inside_outline(const float (*c)[2], int n, float px, float pz) {
    // Works for convex outlines of either winding. For the square (0,0) (10,0) (10,10) (0,10), the
    // point (5,5) gives 50 on every edge and is inside; (15,5) gives 50, then -50, and is refused.
    // A point on a shared edge belongs to both faces.
    bool pos = false, neg = false;
    for (int k = 1; k <= n; k++) {
        const float *a = c[k - 1];
        const float *b = c[k % n];
        float cross = (b[0] - a[0]) * (pz - a[1]) - (b[1] - a[1]) * (px - a[0]);
        if (cross > 0) pos = true;
        else if (cross < 0) neg = true;
        if (pos && neg) return false;
    }
    return true;
}

// Fixed point with 16384 for 1.0. An upward part as small as 0.00002 rounds to 0, which is how
// trk_ground_at comes to treat a face as vertical.
int32_t round_normal(float v) { return f2i(std::round((double)v * 16384.0)); }

// The point's cell and its eight neighbours, in the order they are searched.
const int kCellOrder[9][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};

}  // namespace

const GroundGrid *trk_build_ground_grid() {
    GroundGrid &g = g_ground.grid;
    Scene *sc = scene_current;
    if (!sc) return nullptr;
    // The grid stays valid only for this array and generation. A piece moved or turned without
    // either changing keeps its old cell, cosine and sine here.
    if (g.built_for == sc->pieces && g.generation == scene_generation() && g.cell_start) return &g;
    auto release = [&g] {
        mem_free(g.cell_start);
        mem_free(g.list);
        mem_free(g.cos_h);
        mem_free(g.sin_h);
        g = GroundGrid{};
    };
    release();
    int n = sc->piece_count < 0 ? 0 : sc->piece_count > SCENE_MAX_PIECES ? SCENE_MAX_PIECES : sc->piece_count;
    g.cell_start = (int32_t *)mem_calloc(GROUND_GRID_CELLS + 1, sizeof(int32_t));
    // One element more than needed keeps the size above zero for an empty scene, so that a null
    // pointer below can only mean a failed allocation.
    g.list = (int32_t *)mem_calloc((size_t)n + 1, sizeof(int32_t));
    g.cos_h = (float *)mem_calloc((size_t)n + 1, sizeof(float));
    g.sin_h = (float *)mem_calloc((size_t)n + 1, sizeof(float));
    if (!g.cell_start || !g.list || !g.cos_h || !g.sin_h) {
        release();
        return nullptr;
    }
    // Counting sort of the layer-0 pieces with a mesh by the cell of their
    // position (the sequel: by their cell field).
    static_assert(GROUND_GRID_CELLS == MMP_CELLS * MMP_CELLS);
    // Gives -1 for a piece that stays out of the grid. Both passes below call it and must get the
    // same answers, or the second would write outside the space the first counted.
    auto cell_of_piece = [&](const Drawable &d) -> int {
        if (d.layer != 0 || !d.mesh) return -1;
        int cx = scene_cell_of(d.x), cy = scene_cell_of(d.y);
        if (cx < 0 || cy < 0) return -1;
        if (app_game() == 2) return d.cell >= 0 && d.cell < GROUND_GRID_CELLS ? d.cell : -1;
        return cx + MMP_CELLS * cy;
    };
    // Counts go one slot up, so that the running sum leaves in slot k the number of pieces in the
    // cells before k. Cells holding 2, 0 and 1 pieces give the starts 0, 2, 2, 3.
    for (int i = 0; i < n; i++) {
        int k = cell_of_piece(sc->pieces[i]);
        if (k >= 0) g.cell_start[k + 1]++;
    }
    for (int k = 0; k < GROUND_GRID_CELLS; k++) g.cell_start[k + 1] += g.cell_start[k];
    // Fill with a moving cursor per cell, kept in the next cell's start slot
    // and shifted back afterwards.
    for (int i = 0; i < n; i++) {
        int k = cell_of_piece(sc->pieces[i]);
        if (k >= 0) g.list[g.cell_start[k]++] = i;
    }
    // In the example of 2, 0 and 1 pieces the fill has turned the starts into 2, 2, 3, 3; moving
    // each up one slot restores 0, 2, 2, 3. It must run downwards, so that each value is read
    // before it is overwritten.
    for (int k = GROUND_GRID_CELLS; k > 0; k--) g.cell_start[k] = g.cell_start[k - 1];
    g.cell_start[0] = 0;
    for (int i = 0; i < n; i++) {
        g.cos_h[i] = std::cos(sc->pieces[i].heading);
        g.sin_h[i] = std::sin(sc->pieces[i].heading);
    }
    g.built_for = sc->pieces;
    g.generation = scene_generation();
    return &g;
}

// The first face found wins, not the highest, so the cell order and the list order decide between
// overlapping pieces. Only the heading is undone; pitch and roll play no part here, unlike in
// trk_ground_height. Mode 0 leaves `height` and the kept normal as they were.
int trk_ground_at(float x, float y, int mode, float *height) {
    Scene *sc = scene_current;
    if (!sc || sc->piece_count <= 0) return 0;
    const GroundGrid *g = trk_build_ground_grid();
    if (!g) return 0;
    int cx = scene_cell_of(x), cy = scene_cell_of(y);
    if (cx < 0 || cy < 0) return 0;
    int vertical_piece = -1;
    for (const auto &off : kCellOrder) {
        // The neighbours are searched because a piece is filed under its position alone, while its
        // faces may reach over the cell's border.
        int gx = cx + off[0], gy = cy + off[1];
        if (gx < 0 || gx >= MMP_CELLS || gy < 0 || gy >= MMP_CELLS) continue;
        int k = gx + MMP_CELLS * gy;
        for (int e = g->cell_start[k]; e < g->cell_start[k + 1]; e++) {
            int pi = g->list[e];
            const Drawable &d = sc->pieces[pi];
            const Mesh *m = d.mesh;
            if (!m) continue;  // taken away since the grid was built
            float ex = x - d.x - m->centre_x, ey = y - d.y - m->centre_z;
            if (ex * ex + ey * ey > m->radius * m->radius) continue;
            float dx = x - d.x, dy = y - d.y;
            float ch = g->cos_h[pi], sh = g->sin_h[pi];
            // Turns the offset back by the piece's heading into the mesh's own axes. At a quarter
            // turn (cosine 0, sine 1) the offset (5, 0) becomes (0, -5).
            float lx = dx * ch + dy * sh;
            float lz = dy * ch - dx * sh;
            // A point that no face holds is tried again moved by 10 and then 20 units on both
            // local axes, before the next piece gets its turn. The height is then worked out at
            // the moved point.
            for (int attempt = 0; attempt < 3; attempt++, lx += 10.0f, lz += 10.0f) {
                for (int gi = 0; gi < m->ground_count; gi++) {
                    int f = m->ground[gi];
                    // The decoder stores -1 for list entries that name no face.
                    if (f < 0 || f >= m->face_count) continue;
                    // Sides are 3 or 4, as the decoder clamps them, which is what keeps the loop
                    // within the four places of `corner`.
                    int n = m->sides[f];
                    const int32_t *fv = m->face_vertices + 4 * f;
                    float corner[4][2];
                    bool ok = true;
                    for (int c = 0; c < n; c++) {
                        if (fv[c] < 0) {
                            ok = false;
                            break;
                        }
                        corner[c][0] = m->vertices[3 * fv[c]];
                        corner[c][1] = m->vertices[3 * fv[c] + 2];
                    }
                    if (!ok || !inside_outline(corner, n, lx, lz)) continue;
                    if (mode == 0) {
                        g_ground.last_piece = pi;
                        return 1;
                    }
                    const float *nrm = m->face_normals + 3 * f;
                    int64_t K = round_normal(nrm[0]), J = round_normal(nrm[1]), L = round_normal(nrm[2]);
                    // A vertical face has no height at the point and would divide by zero below.
                    // Its piece is remembered in case nothing else is found.
                    if (J == 0) {
                        vertical_piece = pi;
                        continue;
                    }
                    const float *v = m->vertices + 3 * fv[0];
                    // In 64 bits: the products overflow 32 bits far from the corner.
                    int64_t num = ((int64_t)f2i(lx) - f2i(v[0])) * K + ((int64_t)f2i(lz) - f2i(v[2])) * L;
                    // Solves the plane K*x + J*h + L*z = 0 from the first corner, in whole units.
                    // With K = 9830, J = 13107 and a point 100 along x, -983000 / 13107 is cut
                    // towards zero to -74. A normal pointing down gives the same height, as both
                    // signs flip.
                    int64_t q = -num / J;
                    if (height) *height = (float)q + (d.height + v[1]);
                    g_ground.last_piece = pi;
                    // The normal is turned by the heading into world axes, the reverse of the turn
                    // given to the point.
                    g_ground.normal[0] = (float)K * ch - (float)L * sh;
                    g_ground.normal[1] = (float)K * sh + (float)L * ch;
                    g_ground.normal[2] = (float)J;
                    return mode;
                }
            }
        }
    }
    // The answer is still 0, but last_piece then names the piece with the vertical face.
    if (vertical_piece >= 0) g_ground.last_piece = vertical_piece;
    return 0;
}

namespace {

// One piece's faces for trk_ground_height: the candidate heights of the
// faces holding the point, taken by the mode's rule.
void piece_height(const Drawable &d, int pi, float x, float y, float reference, int mode, bool &found, float &best) {
    // `found` and `best` carry over from piece to piece, so the choice is made over the whole
    // scene. All faces are tried here, not just the ground list.
    const Mesh *m = d.mesh;
    {
        float ch = std::cos(d.heading), sh = std::sin(d.heading);
        for (int f = 0; f < m->face_count; f++) {
            // For a unit normal this leaves out faces steeper than 60 degrees, judged before the
            // piece's own pitch and roll.
            if (std::fabs(m->face_normals[3 * f + 1]) < 0.5f) continue;
            int n = m->sides[f];
            const int32_t *fv = m->face_vertices + 4 * f;
            float world[4][3];
            float outline[4][2];
            bool ok = true;
            for (int c = 0; c < n; c++) {
                if (fv[c] < 0) {
                    ok = false;
                    break;
                }
                const float *v = m->vertices + 3 * fv[c];
                float t[3];
                r_rotate_two_angles(t, d.pitch, d.roll, v[0], v[1], v[2]);
                world[c][0] = d.x + t[0] * ch - t[2] * sh;
                world[c][1] = d.y + t[0] * sh + t[2] * ch;
                world[c][2] = d.height + t[1];
                outline[c][0] = world[c][0];
                outline[c][1] = world[c][1];
            }
            if (!ok || !inside_outline(outline, n, x, y)) continue;
            float X0 = world[0][0], Y0 = world[0][1], H0 = world[0][2];
            float X1 = world[1][0], Y1 = world[1][1], H1 = world[1][2];
            float X2 = world[2][0], Y2 = world[2][1], H2 = world[2][2];
            // Twice the signed area of the first three corners in plan; near zero they span no
            // plane to divide by. A fourth corner shapes the outline but not the height.
            float w = (X1 - X0) * (Y2 - Y0) - (Y1 - Y0) * (X2 - X0);
            if (std::fabs(w) < 0.001f) continue;
            // With corners (0,0), (10,0), (0,10) at heights 0, 5, 0, w is 100 and the point (4,2)
            // gets 0 - (-200 / 100) = 2.
            float cand = H0 - ((((Y1 - Y0) * (H2 - H0) - (Y2 - Y0) * (H1 - H0)) * (x - X0) +
                                ((H1 - H0) * (X2 - X0) - (X1 - X0) * (H2 - H0)) * (y - Y0)) /
                               w);
            // With surfaces at 90 and 105 and a reference of 100, mode 0 takes 105 and any other
            // mode 90. On a tie the earlier face stays.
            bool take;
            if (mode == 0) take = !found || std::fabs(cand - reference) < std::fabs(best - reference);
            else take = cand <= reference && (!found || cand > best);
            if (take) {
                found = true;
                best = cand;
                // Rewritten at each take, so they end up describing the winner; a query that finds
                // nothing leaves the previous answer's values. A face value of 48 gives slot 3.
                g_ground.height_material = m->face_materials[f] / 16;
                g_ground.height_piece = pi;
            }
        }
    }
}

}  // namespace

int trk_ground_height(float x, float y, float reference, int mode, float *height) {
    Scene *sc = scene_current;
    if (!sc) return 0;
    bool found = false;
    float best = 0.0f;
    int n_pieces = sc->piece_count > SCENE_MAX_PIECES ? SCENE_MAX_PIECES : sc->piece_count;
    for (int pi = 0; pi < n_pieces; pi++) {
        const Drawable &d = sc->pieces[pi];
        if (!d.mesh) continue;
        float dx = x - d.x, dy = y - d.y;
        if (dx * dx + dy * dy > d.radius * d.radius) continue;
        piece_height(d, pi, x, y, reference, mode, found, best);
    }
    if (!found) return 0;
    if (height) *height = best;
    return mode == 0 ? 1 : mode;
}

int trk_ground_heights_along(int count, const float (*points)[3], float reference, int mode, float *heights,
                             uint8_t *over) {
    Scene *sc = scene_current;
    // Returning here leaves `heights` and `over` unwritten.
    if (!sc || count <= 0) return 0;
    const int n_pieces = sc->piece_count > SCENE_MAX_PIECES ? SCENE_MAX_PIECES : sc->piece_count;
    // The circle test over the pieces with a mesh, packed: the scan over
    // every piece for every point is most of the work, and the Drawables'
    // stride spends a cache line on each.  The same float operations as
    // trk_ground_height's, so the same pieces pass.
    float px[SCENE_MAX_PIECES], py[SCENE_MAX_PIECES], pr2[SCENE_MAX_PIECES];
    int32_t index[SCENE_MAX_PIECES];
    // Whole words of flags, so that a word of misses is passed over at once.
    alignas(8) uint8_t hit[SCENE_MAX_PIECES + 8];
    int packed = 0;
    for (int pi = 0; pi < n_pieces; pi++) {
        const Drawable &d = sc->pieces[pi];
        if (!d.mesh) continue;
        px[packed] = d.x;
        py[packed] = d.y;
        pr2[packed] = d.radius * d.radius;
        index[packed++] = pi;
    }
    int n_over = 0;
    for (int i = 0; i < count; i++) {
        const float x = points[i][0], y = points[i][1];
        for (int k = 0; k < packed; k++) {
            const float dx = x - px[k], dy = y - py[k];
            // Written as a negated "greater than" so that a distance that is not a number passes,
            // as it does in trk_ground_height.
            hit[k] = !(dx * dx + dy * dy > pr2[k]);
        }
        // The last word may reach past the packed pieces: with 10 of them, the word at 8 covers
        // flags 8 to 15. Clearing the tail lets it be skipped when it holds no hit.
        for (int k = packed; k < packed + 8; k++) hit[k] = 0;
        bool found = false;
        float best = 0.0f;
        for (int w = 0; w < packed; w += 8) {
            uint64_t word;
            std::memcpy(&word, hit + w, sizeof word);
            if (word == 0) continue;
            for (int k = w; k < w + 8 && k < packed; k++)
                if (hit[k]) piece_height(sc->pieces[index[k]], index[k], x, y, reference, mode, found, best);
        }
        over[i] = found;
        if (found) {
            heights[i] = best;
            // A point without a surface leaves the reference alone, so the next one continues from
            // the last height found.
            reference = best;
            n_over++;
        }
    }
    return n_over;
}

// Puts a body on the ground by its four corners: front pair first, then rear, each 226 to either
// side. Returns 0 with the outputs untouched when no corner finds ground. The queries also
// overwrite height_material and height_piece.
int trk_ground_pose(float front, float rear, float x, float y, float height, float heading, float *out_height,
                    float *out_pitch, float *out_roll) {
    const float ls[4] = {-226.0f, 226.0f, -226.0f, 226.0f};
    const float ms[4] = {front, front, -rear, -rear};
    float ch = std::cos(heading), sh = std::sin(heading);
    float c[4];
    bool found[4];
    int n_found = 0;
    for (int i = 0; i < 4; i++) {
        // At heading 0 with `front` 468, corner 0 lies at (x + 226, y - 468).
        float wx = x - ls[i] * ch + ms[i] * sh;
        float wy = y - ls[i] * sh - ms[i] * ch;
        float h = 0.0f;
        // A surface 700 or more away from `height` counts as no ground for that corner.
        found[i] = trk_ground_height(wx, wy, height, 0, &h) && std::fabs(h - height) < 700.0f;
        c[i] = found[i] ? h : height;
        if (found[i]) n_found++;
    }
    if (n_found == 0) return 0;
    float sum = 0.0f;
    int n = 0;
    for (int i = 0; i < 4; i++) {
        if (n_found == 4 || c[i] != height) {
            sum += c[i];
            n++;
        }
    }
    // Corners still at `height` take the mean of the others: 110, 120 and 130 give the fourth 120.
    // When all four equal `height`, n is 0 and the mean falls back to it.
    float mean = n ? sum / (float)n : height;
    if (n_found < 4)
        for (int i = 0; i < 4; i++)
            if (c[i] == height) c[i] = mean;
    if (out_height) *out_height = (c[0] + c[1] + c[2] + c[3]) / 4.0f;
    // Positive when the front is higher. The roll below divides by 452, the distance between the
    // two sides.
    if (out_pitch) *out_pitch = std::atan2((c[0] + c[1]) / 2.0f - (c[2] + c[3]) / 2.0f, front + rear);
    if (out_roll) *out_roll = std::atan2((c[1] + c[3]) / 2.0f - (c[0] + c[2]) / 2.0f, 452.0f);
    return 1;
}

float trk_slope_push(float heading, float *along, float *across) {
    float a = g_ground.normal[0], b = g_ground.normal[1], c = g_ground.normal[2];
    float len = std::sqrt(a * a + b * b + c * c);
    // A negative length turns a downward normal up while scaling it. A zero normal skips the
    // division and gives no push.
    if (c < 0) len = -len;
    if (len != 0.0f) {
        a /= len;
        b /= len;
    }
    float s = std::sin(heading), k = std::cos(heading);
    // At heading 0 the push along is 1.117 times the normal's y part and the push across 1.117
    // times its x part.
    float al = 1.117f * (b * k - a * s);
    float ac = 1.117f * (a * k + b * s);
    if (along) *along = al;
    if (across) *across = ac;
    return ac;
}
