// Small helpers for building meshes and textures face by face, shared by the
// track and model writers of both games.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mk_world.h"

// Builds one block face by face; every face has its own corners.
struct MkBlockBuilder {
    MkBlock b;
    // A face of 3 or 4 corners (in the order given) of `material`, with the
    // flat colour `flat`, seen from the side `seen` points to; `ground` puts
    // it in the block's ground list.  Returns the face's index.
    int add(const std::vector<std::array<int16_t, 3>> &c, const std::vector<std::array<int16_t, 2>> &uv, int material,
            int flat, std::array<float, 3> seen, bool ground = false);
    // The block as a one-block object.
    Bytes bytes(const std::string &name, int radius);
};

// Texture coordinates of a quad's corners over the whole texture.
std::vector<std::array<int16_t, 2>> mk_quad_uv();

// A w x h texture: texel(u, v, noise 0..15, frame) for every texel, the
// noise from a fixed generator seeded with `seed`.
Bytes mk_texture(int w, int h, uint32_t seed, int (*texel)(int u, int v, int noise, int frame), int frame = 0);

// A one-block object of the block's faces, named and with a radius.
Bytes mk_one_block(MkBlock b, const std::string &name, int radius);

// A 1024 x 128 backdrop (PCX): sky over rolling hills, the horizon at
// picture row 106.  The hills' height at column x (angle a = 2 pi x / 1024)
// is base + round(amp1 sin(freq1 a) + amp2 sin(freq2 a + phase2)); below
// the horizon the ground colour, the hills in hill .. hill + 2 by rows, the
// sky from sky down to sky + 14.
struct MkBackdrop {
    int base, amp1, freq1, amp2, freq2, phase2;
    int ground, hill, sky;
};
Bytes mk_backdrop_bytes(const MkBackdrop &d, const MkPalette6 &pal);
