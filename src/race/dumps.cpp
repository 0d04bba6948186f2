// The developer's track dumps.
#include "race/dumps.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/env.h"
#include "world/rotate.h"
#include "world/ground.h"
#include "world/material.h"
#include "world/scene.h"
#include "world/walls.h"

namespace {

// Answers questions about the loaded track by probing it in two ways: through the ground query,
// and by placing the faces of the scene's meshes in the world and testing a point against them.
// drv_track_dumps reads the switches and calls the dumps in turn, which print what they find and
// keep no state between them. For the face tests the order matters: circle_holds rules out far
// pieces, face_corners places a face, inside tests its outline, and plane_height gives the height
// there. The two lap-path dumps sample across the road through each_segment.
constexpr int kFirstLines = 12;

// Capped at the array's size, so a scene with too large a count can't send the loops past the last
// piece; a negative count makes them run zero times.
int piece_count(const Scene &s) { return s.piece_count > SCENE_MAX_PIECES ? SCENE_MAX_PIECES : s.piece_count; }

// A face's corners in the world as the ground queries place them: turned by
// the piece's pitch and roll, then by its heading, then moved to its place.
int face_corners(const Drawable &d, int f, float out[4][3]) {
    const Mesh *m = d.mesh;
    int n = m->sides[f];
    // Triangles and quads are the faces that fit out[4]. Returning 0 means no usable face, and
    // callers must test for it before reading the corners.
    if (n < 3 || n > 4) return 0;
    float ch = cosf(d.heading), sh = sinf(d.heading);
    for (int c = 0; c < n; c++) {
        // Each face has four entries in face_vertices, a triangle too, so face 2 starts at entry 8
        // whatever the sides of the faces before it.
        int vi = m->face_vertices[4 * f + c];
        if (vi < 0 || vi >= m->vertex_count) return 0;
        const float *v = m->vertices + 3 * vi;
        float t[3];
        r_rotate_two_angles(t, d.pitch, d.roll, v[0], v[1], v[2]);
        // In the mesh x and z span the ground and y points up, so t[2] goes into the world's y and
        // t[1] into the height. With a heading of a quarter turn ch is 0 and sh is 1, and a corner
        // at t = (1, 0, 0) lands one unit along the world's y.
        out[c][0] = d.x + t[0] * ch - t[2] * sh;
        out[c][1] = d.y + t[0] * sh + t[2] * ch;
        out[c][2] = d.height + t[1];
    }
    return n;
}

// Inside the ground-plane outline: every edge's cross product of one sign
// (a zero counts for neither).
bool inside(const float c[4][3], int n, float x, float y) {
    bool pos = false, neg = false;
    for (int k = 1; k <= n; k++) {
        // For the last edge k equals n and k % n is 0, which closes the outline back to the first
        // corner.
        const float *a = c[k - 1], *b = c[k % n];
        float cross = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
        if (cross > 0) pos = true;
        else if (cross < 0) neg = true;
    }
    // Accepts either winding of a convex outline, and counts a point on an edge as inside, so
    // neighbouring faces both hold a point on their shared edge.
    return !(pos && neg);
}

// The height at (x, y) of the plane through the first three corners.
bool plane_height(const float c[4][3], float x, float y, float *h) {
    // Twice the signed area of the triangle as seen from above, and the divisor below. Near zero
    // the plane is upright or the corners lie in a line, so there is no single height and *h is
    // left unset.
    float w = (c[1][0] - c[0][0]) * (c[2][1] - c[0][1]) - (c[1][1] - c[0][1]) * (c[2][0] - c[0][0]);
    if (fabsf(w) < 0.001f) return false;
    // a and b are the other two parts of the plane's normal. Corners (0, 0, 0), (10, 0, 0), (0,
    // 10, 5) give w = 100, a = 0, b = -50; at (0, 4) the height is 0 - (-50 * 4) / 100 = 2.
    float a = (c[1][1] - c[0][1]) * (c[2][2] - c[0][2]) - (c[2][1] - c[0][1]) * (c[1][2] - c[0][2]);
    float b = (c[1][2] - c[0][2]) * (c[2][0] - c[0][0]) - (c[1][0] - c[0][0]) * (c[2][2] - c[0][2]);
    *h = c[0][2] - (a * (x - c[0][0]) + b * (y - c[0][1])) / w;
    return true;
}

// Compares squared distances, which saves the root; a point on the rim counts. It reads the mesh,
// so callers test for a null mesh first.
bool circle_holds(const Drawable &d, float x, float y) {
    const Mesh *m = d.mesh;
    float ex = x - d.x - m->centre_x, ey = y - d.y - m->centre_z;
    return ex * ex + ey * ey <= m->radius * m->radius;
}

// To be asked before indexing mat_table with a slot taken from a mesh.
bool slot_in_table(int slot) { return slot >= 0 && slot < MAT_SLOTS; }

// The lap-path segments at least 1 unit long, with their start and unit direction.
template <typename Fn>
void each_segment(const LapPath *path, Fn fn) {
    int n = path->count;
    for (int t = 0; t < n; t++) {
        // The modulo joins the last point back to the first, as the lap path is a closed loop.
        const float *a = path->point[t], *b = path->point[(t + 1) % n];
        float dx = b[0] - a[0], dy = b[1] - a[1], len = sqrtf(dx * dx + dy * dy);
        // Also keeps len well away from zero, since the callbacks divide by it.
        if (len < 1.0f) continue;
        // dx and dy go out at full length, not as a unit vector; a callback divides by len when it
        // needs the direction.
        fn(t, a, dx, dy, len);
    }
}

int ground_hit(float x, float y) { return trk_ground_at(x, y, 0, nullptr) != 0; }

}  // namespace

void dump_wall_check() {
    const Scene &s = *scene_current;
    int bad = 0;
    for (int i = 0; i < s.wall_count; i++) {
        const WallSegment &w = s.walls[i];
        float nx = cosf(w.direction), ny = -sinf(w.direction);
        // Offsets along one line through the wall's reference point: a close pair 30 units to
        // either side and a far pair at 200.
        const float at[4] = {-200, -30, 30, 200};
        int hit[4];
        for (int k = 0; k < 4; k++) hit[k] = ground_hit(w.ref_x + nx * at[k], w.ref_y + ny * at[k]);
        // A wall passes when there is track close by and exactly one far probe finds track. Hits
        // of 1, 1, 0, 0 pass; 1, 1, 1, 1 fail, with track on both sides, and so do 0, 0, 0, 0.
        if ((hit[1] || hit[2]) && hit[0] != hit[3]) continue;
        if (bad < kFirstLines)
            std::printf("wall %d at (%.0f, %.0f): track at -200 %d, -30 %d, +30 %d, +200 %d\n", i, w.ref_x, w.ref_y, hit[0],
                        hit[1], hit[2], hit[3]);
        // Counted beyond the printed lines too, so the summary has the full number.
        bad++;
    }
    std::printf("wall check: %d of %d segments do not have the track edge on them\n", bad, s.wall_count);
}

void dump_what_at(float x, float y) {
    const Scene &s = *scene_current;
    for (int i = 0; i < piece_count(s); i++) {
        const Drawable &d = s.pieces[i];
        // Height plays no part in the test, so pieces above one another at this point are printed
        // one by one.
        if (!d.mesh || !circle_holds(d, x, y)) continue;
        const Mesh *m = d.mesh;
        for (int f = 0; f < m->face_count; f++) {
            float c[4][3];
            int n = face_corners(d, f, c);
            if (!n || !inside(c, n, x, y)) continue;
            int first = m->face_count > 0 ? m->face_materials[0] / 16 : -1;
            std::printf("at (%.0f, %.0f): V%d  run %d  pos (%.0f, %.0f) height %.0f  %d faces, first material %d\n", x, y,
                        d.mesh_number, d.layer, d.x, d.y, d.height, m->face_count, first);
            // One matching face is enough; going on would print the same piece again.
            break;
        }
    }
}

void dump_materials(int routine) {
    const Scene &s = *scene_current;
    for (int i = 0; i < piece_count(s); i++) {
        const Drawable &d = s.pieces[i];
        if (!d.mesh) continue;
        const Mesh *m = d.mesh;
        int count = 0, last = -1;
        for (int f = 0; f < m->face_count; f++) {
            int slot = m->face_materials[f] / 16;
            // Division truncates towards zero, so -15 / 16 is slot 0 and -16 / 16 is slot -1. The
            // first test therefore rejects just the negative slots, and must come before the table
            // is indexed.
            if (m->face_materials[f] < -15 || slot >= mat_count || mat_table[slot].routine != routine) continue;
            count++;
            // The line names one material; a piece with several of this routine shows the last one
            // found.
            last = slot;
        }
        if (!count) continue;
        // Sums the vertices of the parts that carry vertex normals, over the whole mesh and not
        // just the matching faces.
        int normals = 0;
        for (int p = 0; p < m->part_count; p++)
            if (m->parts[p].has_vertex_normals) normals += m->parts[p].vertex_count;
        const Material &mt = mat_table[last];
        std::printf("matdump: V%d run %d pos (%.0f, %.0f) height %.0f heading %d: %d of %d faces, material %d (%dx%d), "
                    "flags 0x%x, normals %d\n",
                    d.mesh_number, d.layer, d.x, d.y, d.height, d.heading_word, count, m->face_count, last, mt.width,
                    mt.height, (unsigned)m->first_flags, normals);
    }
}

void dump_flat_pieces() {
    const Scene &s = *scene_current;
    for (int i = 0; i < piece_count(s); i++) {
        const Drawable &d = s.pieces[i];
        const Mesh *m = d.mesh;
        // The bounds start from vertex 0, so a mesh without vertices has to be left out here.
        if (!m || m->face_count > 4 || m->vertex_count < 1) continue;
        float lo[3], hi[3];
        for (int k = 0; k < 3; k++) lo[k] = hi[k] = m->vertices[k];
        for (int v = 1; v < m->vertex_count; v++)
            for (int k = 0; k < 3; k++) {
                lo[k] = fminf(lo[k], m->vertices[3 * v + k]);
                hi[k] = fmaxf(hi[k], m->vertices[3 * v + k]);
            }
        // Measured in the mesh's own frame, before pitch and roll: a level sheet laid on a slope
        // still counts as flat.
        if (hi[1] - lo[1] > 4.0f) continue;
        // The first face's slot as it is; outside the table its routine is
        // -1 and its size 0 x 0.
        int slot = m->face_count > 0 ? m->face_materials[0] / 16 : -1;
        int routine = -1, w = 0, h = 0;
        if (slot_in_table(slot)) {
            routine = mat_table[slot].routine;
            w = mat_table[slot].width;
            h = mat_table[slot].height;
        }
        // The height is printed as the piece's place plus its lowest vertex: 120+2 is a piece at
        // 120 whose mesh starts 2 units above its origin.
        std::printf("flatdump: V%d run %d pos (%.0f, %.0f) height %.0f+%.0f heading %d: %d faces, %.0f x %.0f, material %d "
                    "routine %d (%dx%d)\n",
                    d.mesh_number, d.layer, d.x, d.y, d.height, lo[1], d.heading_word, m->face_count, hi[0] - lo[0],
                    hi[2] - lo[2], slot, routine, w, h);
    }
}

void dump_stacked(const LapPath *path) {
    const Scene &s = *scene_current;
    int points = 0, stacked = 0;
    float furthest = 0;
    each_segment(path, [&](int t, const float *a, float dx, float dy, float len) {
        // The segment's direction turned a quarter turn, at unit length: (0, 50) gives (-1, 0).
        float ax = -dy / len, ay = dx / len;  // across the segment
        // 31 samples 100 units apart, from 1500 on one side of the segment's start to 1500 on the
        // other.
        for (int k = -15; k <= 15; k++) {
            float x = a[0] + ax * 100.0f * (float)k, y = a[1] + ay * 100.0f * (float)k;
            float game;
            // Points where the query finds no ground are left out of the total as well.
            if (!trk_ground_at(x, y, 1, &game)) continue;
            points++;
            float worst = 0;
            bool found = false;
            for (int i = 0; i < piece_count(s); i++) {
                const Drawable &d = s.pieces[i];
                if (!d.mesh || d.layer != 0 || !circle_holds(d, x, y)) continue;
                for (int f = 0; f < d.mesh->face_count; f++) {
                    // Tested on the stored normal before the face is placed, which spares the
                    // costlier work for near-upright faces.
                    if (fabsf(d.mesh->face_normals[3 * f + 1]) < 0.05f) continue;  // steep
                    float c[4][3], h;
                    int n = face_corners(d, f, c);
                    if (!n || !inside(c, n, x, y) || !plane_height(c, x, y, &h)) continue;
                    float off = h - game;
                    // Keeps the largest gap with its sign. With the game at 100 and faces at 130,
                    // 180 and 20, the gaps are 30, 80 and -80: the first is too small, the second
                    // is kept, and the third doesn't beat it.
                    if (fabsf(off) > 60.0f && fabsf(off) > fabsf(worst)) {
                        worst = off;
                        found = true;
                    }
                }
            }
            if (!found) continue;
            if (stacked < kFirstLines)
                std::printf("stacked: t=%d  (%.0f, %.0f)  the game stands at %.0f, another drivable face is %+.0f from it\n", t,
                            x, y, game, worst);
            stacked++;
            if (fabsf(worst) > fabsf(furthest)) furthest = worst;
        }
    });
    std::printf("drivable faces one over another: %d of %d points (more than 60 units apart); furthest %+.0f\n", stacked,
                points, furthest);
}

void dump_holes(const LapPath *path) {
    int holes = 0;
    each_segment(path, [&](int t, const float *a, float dx, float dy, float len) {
        float ax = -dy / len, ay = dx / len;
        // Crossing lines start at the segment's start and at a quarter, half and three quarters of
        // its length. A wide hole can be met by several of them, so the total counts crossings and
        // not separate holes.
        for (int q = 0; q < 4; q++) {
            float bx = a[0] + dx * 0.25f * (float)q, by = a[1] + dy * 0.25f * (float)q;
            bool seen_track = false, in_gap = false, printed = false;
            int gap_start = 0;
            for (int k = -250; k <= 250; k++) {
                // Each line runs from -5000 to 5000 in steps of 20, so a gap narrower than a step
                // can slip between two samples.
                int off = 20 * k;
                bool hit = ground_hit(bx + ax * (float)off, by + ay * (float)off);
                if (hit) {
                    // The gap counts once track returns. With track at -40, none at -20 and 0, and
                    // track at 20, it starts at -20 and is 40 wide.
                    if (in_gap) {
                        // A stretch without track between two with it.
                        holes++;
                        if (!printed)
                            std::printf("hole: t=%d  at (%.0f, %.0f), %.0f units from the driving line, %.0f wide\n", t,
                                        bx + ax * (float)gap_start, by + ay * (float)gap_start, (double)gap_start,
                                        (double)(off - gap_start));
                        printed = true;
                        in_gap = false;
                    }
                    // Keeps the empty ground before the first track from counting; a gap still
                    // open at the line's end is dropped likewise.
                    seen_track = true;
                } else if (seen_track && !in_gap) {
                    in_gap = true;
                    gap_start = off;
                }
            }
        }
    });
    std::printf("holes in the drivable area: %d\n", holes);
}

void dump_track_mask(float cx, float cy, float half) {
    const Scene &s = *scene_current;
    // Whole rows and columns by count, so that any size (zero included) ends.
    float sy = half / 23.0f, sx = half / 47.0f;
    // 95 marks and the closing zero.
    char line[96];
    // 47 rows by 95 columns cover the square from -half to +half. With half at 6000 a row is about
    // 261 units and a column about 128, the centre falls on row 23, column 47, and the largest y
    // is printed first.
    for (int r = 0; r <= 46; r++) {
        float y = cy + half - sy * (float)r;
        for (int c = 0; c <= 94; c++) {
            float x = cx - half + sx * (float)c;
            char ch = ground_hit(x, y) ? '#' : '.';
            int best = -1;
            float best_d2 = 0;
            for (int i = 0; i < s.road_count && i < SCENE_MAX_ROAD_POINTS; i++) {
                float dx = s.road[i].x - x, dy = s.road[i].y - y, d2 = dx * dx + dy * dy;
                if (best < 0 || d2 < best_d2) {
                    best = i;
                    best_d2 = d2;
                }
            }
            // The nearest road point marks a cell when it lies within one column and one row of
            // it.
            if (best >= 0 && fabsf(s.road[best].x - x) <= fabsf(sx) && fabsf(s.road[best].y - y) <= fabsf(sy)) ch = 'W';
            // Comes last so that the centre mark wins over road and track.
            if (fabsf(x - cx) <= fabsf(half / 94.0f) && fabsf(y - cy) <= fabsf(half / 46.0f)) ch = '@';
            line[c] = ch;
        }
        line[95] = 0;
        std::printf("%s\n", line);
    }
}

void drv_track_dumps(const LapPath *path) {
    if (!scene_current) return;
    if (env_get("GV_WALLCHECK")) dump_wall_check();
    if (const char *v = env_get("GV_WHATAT")) {
        float x = 0, y = 0;
        // Both numbers must be read, or the dump is skipped.
        if (std::sscanf(v, "%f,%f", &x, &y) == 2) dump_what_at(x, y);
    }
    if (env_get("GV_MATDUMP")) dump_materials(env_int("GV_MATDUMP", 0));
    if (env_get("GV_FLATDUMP")) dump_flat_pieces();
    if (env_get("GV_STACKED")) dump_stacked(path);
    if (env_get("GV_HOLES")) dump_holes(path);
    if (const char *v = env_get("GV_TRACKMASK")) {
        float x = 0, y = 0, half = 6000;
        // Two numbers are enough; the half width then stays 6000.
        if (std::sscanf(v, "%f,%f,%f", &x, &y, &half) >= 2) dump_track_mask(x, y, half);
    }
    // Pushes the lines out now, as redirected output may otherwise sit in a buffer.
    std::fflush(stdout);
}
