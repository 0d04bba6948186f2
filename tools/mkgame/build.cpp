// Mesh and texture building helpers (see mk_build.h).
#include "mk_build.h"

#include <cmath>

// Appends a face with corners of its own, sharing none with earlier faces, and returns its index.
// It needs at least three corners, as the first three give the normal, and uv must be empty or
// hold a pair for each corner.
int MkBlockBuilder::add(const std::vector<std::array<int16_t, 3>> &c, const std::vector<std::array<int16_t, 2>> &uv,
                        int material, int flat, std::array<float, 3> seen, bool ground) {
    MkFace f;
    f.sides = (int16_t)c.size();
    f.material = (int16_t)(material * 16);
    f.flags = (int16_t)flat;
    for (size_t i = 0; i < c.size(); i++) {
        f.refs[i] = (int16_t)b.vertices.size();
        b.vertices.push_back(c[i]);
        b.uv.push_back(uv.empty() ? std::array<int16_t, 2>{0, 0} : uv[i]);
    }
    auto n = mk_face_normal(c[0], c[1], c[2], seen);
    for (int k = 0; k < 3; k++) f.normal[k] = n[(size_t)k];
    b.faces.push_back(f);
    int idx = (int)b.faces.size() - 1;
    // Ground faces are listed by index as well, so the order of b.faces must not change
    // afterwards.
    if (ground) b.ground.push_back(idx);
    return idx;
}

Bytes MkBlockBuilder::bytes(const std::string &name, int radius) { return mk_one_block(b, name, radius); }

Bytes mk_one_block(MkBlock b, const std::string &name, int radius) {
    b.name = name;
    b.radius = radius;
    Mk3dx o;
    o.blocks.push_back(std::move(b));
    return mk_3dx_bytes(o);
}

Bytes mk_backdrop_bytes(const MkBackdrop &d, const MkPalette6 &pal) {
    const int w = 1024, h = 128, horizon = h - 22;
    const double pi = 3.14159265358979323846;
    Bytes px((size_t)w * h);
    for (int x = 0; x < w; x++) {
        // The width is one full turn, so whole-number frequencies make the hills meet at the left
        // and right edges.
        double a = 2 * pi * x / w;
        int hill = d.base + (int)std::lround(d.amp1 * std::sin(d.freq1 * a) + d.amp2 * std::sin(d.freq2 * a + d.phase2));
        for (int y = 0; y < h; y++) {
            int c;
            if (y >= horizon) c = d.ground;
            else if (y >= horizon - hill) c = d.hill + (y % 3);
            else c = d.sky + y * 15 / horizon;
            px[(size_t)y * w + (size_t)x] = (uint8_t)c;
        }
    }
    return mk_pcx_bytes(w, h, px, mk_palette8(pal));
}

std::vector<std::array<int16_t, 2>> mk_quad_uv() { return {{0, 0}, {255, 0}, {255, 255}, {0, 255}}; }

Bytes mk_texture(int w, int h, uint32_t seed, int (*texel)(int u, int v, int noise, int frame), int frame) {
    Bytes t((size_t)w * (size_t)h);
    uint32_t s = seed;
    for (int v = 0; v < h; v++)
        for (int u = 0; u < w; u++) {
            // The noise depends on the seed and the texel's position, not on the frame. It is
            // taken from bit 16 up because the low bits of such a generator repeat quickly.
            s = s * 1103515245u + 12345u;
            t[(size_t)v * (size_t)w + (size_t)u] = (uint8_t)texel(u, v, (int)((s >> 16) % 16u), frame);
        }
    return t;
}
