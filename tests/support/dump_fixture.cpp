/*
 * Builds a small synthetic track in memory and puts it over the one in a generated game. Each tile
 * kind is a one-quad mesh; the three are packed into one tile library, and a map piece picks its
 * tile by the index in its first field. The views share one pair of byte blobs, so their geometry
 * cannot differ.
 */
#include "dump_fixture.h"

#include <array>

#include "mk_world.h"

namespace {

using V3 = std::array<int16_t, 3>;

// A flat square ground tile of side 2h, material slot `slot`.
Bytes flat_tile(int h, int slot, const char *name) {
    MkBlock b;
    b.name = name;
    // Reaches past the corners, which lie about 1.41 h from the middle: for h = 2000, 3000 against
    // 2828.
    b.radius = h * 3 / 2;
    V3 c[4] = {{(int16_t)-h, 0, (int16_t)-h}, {(int16_t)h, 0, (int16_t)-h}, {(int16_t)h, 0, (int16_t)h}, {(int16_t)-h, 0, (int16_t)h}};
    MkFace f;
    f.sides = 4;
    f.material = (int16_t)(slot * 16);
    f.flags = 20;
    for (int i = 0; i < 4; i++) {
        f.refs[i] = (int16_t)i;
        b.vertices.push_back(c[i]);
        b.uv.push_back({(int16_t)(i == 1 || i == 2 ? 255 : 0), (int16_t)(i >= 2 ? 255 : 0)});
    }
    auto n = mk_face_normal(c[0], c[1], c[2], {0, 1, 0});
    for (int k = 0; k < 3; k++) f.normal[k] = n[(size_t)k];
    b.faces.push_back(f);
    b.ground.push_back(0);
    Mk3dx o;
    o.blocks.push_back(b);
    return mk_3dx_bytes(o);
}

}  // namespace

void fix_dump_track(MkGame &g) {
    Bytes unr = mk_unr_bytes({flat_tile(2000, 0, "road"), flat_tile(1000, 2, "deck"), flat_tile(1000, 0, "isle")});
    MkMap map;
    // The step equals a tile's width, so tiles meet edge to edge. The two rows of 8 hold the
    // corners too; the sides below add 3 each: 16 + 6 = 22.
    for (int x = -14000; x <= 14000; x += 4000) {
        map.pieces.push_back({0, x, 0, -8000, 0, 0, 0, 0});
        map.pieces.push_back({0, x, 0, 8000, 0, 0, 0, 0});
    }
    for (int y = -4000; y <= 4000; y += 4000) {
        map.pieces.push_back({0, -14000, 0, y, 0, 0, 0, 0});
        map.pieces.push_back({0, 14000, 0, y, 0, 0, 0, 0});
    }
    map.pieces.push_back({1, FIX_DECK_X, FIX_DECK_HEIGHT, FIX_DECK_Y, 0, 0, 0, 0});
    map.pieces.push_back({2, FIX_ISLAND_X, 0, FIX_ISLAND_Y, 0, 0, 0, 0});
    const float k3pi2 = 4.71238898f;  // normal (cos, -sin) = (0, 1): toward +y
    map.walls.push_back({k3pi2, 4000, -10000, 2000, -10000, 6000, -10000});
    map.walls.push_back({k3pi2, -4000, -8000, -6000, -8000, -2000, -8000});
    map.walls.push_back({k3pi2, 0, -20000, -2000, -20000, 2000, -20000});
    for (int x = -12000; x <= 12000; x += 2000) map.road.push_back({1.5707963f, x, -8000});
    Bytes mmp = mk_mmp_bytes(mk_bin_cells(map));
    for (const char *view : {"MAP1L", "MAP1H"}) {
        if (!g.containers.count(view)) continue;
        g.put(view, "MAP1.UNR", unr);
        g.put(view, "MAP1.MMP", mmp);
    }
}
