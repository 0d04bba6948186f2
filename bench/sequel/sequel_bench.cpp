/*
 * Reverses the corner order of a loaded scene's ground faces in place; faces outside a mesh's
 * ground list keep theirs.
 */
#include "sequel_bench.h"

#include <set>
#include <utility>

#include "world/mesh.h"
#include "world/scene.h"

void bench_wind_for_sequel(Scene *scene) {
    std::set<Mesh *> done;
    for (int i = 0; i < scene->piece_count; i++) {
        Mesh *m = scene->pieces[i].mesh;
        if (!m || !done.insert(m).second) continue;
        for (int g = 0; g < m->ground_count; g++) {
            int f = m->ground[g];
            if (f < 0 || f >= m->face_count) continue;
            int32_t *c = m->face_vertices + 4 * f;
            // A quad 0 1 2 3 becomes 0 3 2 1; its first corner stays.
            if (m->sides[f] == 4) std::swap(c[1], c[3]);
            else std::swap(c[1], c[2]);
        }
    }
}
