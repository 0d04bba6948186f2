// The props of the demo's track 1.
#include <array>
#include <vector>

#include "mk_cars.h"
#include "mk_props.h"
#include "mk_world.h"

namespace {

using V3 = std::array<int16_t, 3>;
using Points = std::vector<std::array<int32_t, 3>>;  // x, y, kind (the node's height word)

// Palette indices for the sides, all within the track palette's interface colours 1..15.
constexpr int kConeColour = 11, kConeBColour = 12, kBarrelColour = 5;

// Gives one node per point, in order. The next index wraps, so the last node links back to node 0;
// an empty list yields no nodes.
MkSpline open_spline(Points pts, bool reversed) {
    if (reversed) pts = Points(pts.rbegin(), pts.rend());
    MkSpline s;
    for (size_t i = 0; i < pts.size(); i++) {
        MkSplineNode n;
        n.x = pts[i][0];
        n.y = pts[i][1];
        // The kind picks the OSTACLES row by position, so it must stay within that section's three
        // rows, 0..2.
        n.height = pts[i][2];
        n.next = (int32_t)((i + 1) % pts.size());
        // Both handles sit on the node itself, unlike the thirds of an edge that mk_closed_spline
        // uses.
        n.in_x = n.out_x = n.x;
        n.in_y = n.out_y = n.y;
        s.nodes.push_back(n);
    }
    return s;
}

}  // namespace

std::string mk_t1_obstacles_section() {
    return "* props: three model columns per kind\r\n" +
           mk_dtr_section("OSTACLES", {"sCONE sCONEB sCONE", "sBARREL sBARREL sBARREL", "f1.0 sCONEB sCONEB"});
}

// An upright box centred on the origin with its base at height 0 and no bottom face. The radius w
// + h overestimates the reach: for 160 x 300 it is 460, while the top corners lie about 320 away.
Bytes mk_prop_mesh(const std::string &name, int colour, int w, int h) {
    Mk3dx o;
    MkBlock b;
    b.name = name;
    b.radius = w + h;
    int x0 = -w / 2, x1 = w / 2, z0 = -w / 2, z1 = w / 2;
    auto v = [](int x, int y, int z) { return V3{(int16_t)x, (int16_t)y, (int16_t)z}; };
    mk_add_flat_quad(b, {v(x0, 0, z0), v(x1, 0, z0), v(x1, h, z0), v(x0, h, z0)}, colour, {0, 0, -1});
    mk_add_flat_quad(b, {v(x1, 0, z1), v(x0, 0, z1), v(x0, h, z1), v(x1, h, z1)}, colour, {0, 0, 1});
    mk_add_flat_quad(b, {v(x0, 0, z1), v(x0, 0, z0), v(x0, h, z0), v(x0, h, z1)}, colour, {-1, 0, 0});
    mk_add_flat_quad(b, {v(x1, 0, z0), v(x1, 0, z1), v(x1, h, z1), v(x1, h, z0)}, colour, {1, 0, 0});
    mk_add_flat_quad(b, {v(x0, h, z0), v(x1, h, z0), v(x1, h, z1), v(x0, h, z1)}, 1, {0, 1, 0});
    o.blocks.push_back(b);
    return mk_3dx_bytes(o);
}

void mk_t1_props(MkGame &g) {
    for (const char *view : {"MAP1L", "MAP1H"}) {
        // put needs an existing container, and a folder built without high resolution has no
        // MAP1H.
        if (!g.containers.count(view)) continue;
        g.put(view, "CONE.3DX", mk_prop_mesh("cone", kConeColour, 160, 300));
        g.put(view, "CONEB.3DX", mk_prop_mesh("coneb", kConeBColour, 160, 360));
        g.put(view, "BARREL.3DX", mk_prop_mesh("barrel", kBarrelColour, 240, 400));
    }
    // Each place is 1600 from the centre line, 400 inside the road's edge.
    const Points ost = {{4000, -9600, 0}, {6000, -6400, 1}, {8000, -9600, 2}, {15600, -2000, 0}, {12400, 2000, 1}};
    Points cones;
    // Even cones stand at y = -8600 and odd ones at -7400, weaving about the bottom row's centre
    // line.
    for (int i = 0; i < MK_T1_CONES; i++) cones.push_back({MK_T1_FIRST_CONE_X + 1500 * i, -8000 + (i % 2 ? 600 : -600), 0});
    const Points slalom = {{4000, -9600, 0}, {8000, -6400, 0}, {-4000, 6400, 0}, {-8000, 9600, 0}};
    for (const char *folder : {"MAP1", "MAP1I"}) {
        // For "MAP1" index 4 is the terminating NUL, so only MAP1I is reversed.
        bool reversed = folder[4] == 'I';
        g.put(folder, "MAP1OST.SPL", mk_spl_bytes({open_spline(ost, reversed)}));
        g.put(folder, "MAP1CNG.SPL", mk_spl_bytes({open_spline(cones, reversed)}));
        g.put(folder, "MAP1SLA.SPL", mk_spl_bytes({open_spline(slalom, reversed)}));
        // The table file is shared with the track's other sections.
        const Bytes *dat = g.get(folder, "MAP1DAT.DTR");
        // put replaces the whole member, so the existing text is copied and extended; a second
        // call would append the section again.
        Bytes text = dat ? *dat : Bytes{};
        Bytes more = mk_bytes(mk_t1_obstacles_section());
        text.insert(text.end(), more.begin(), more.end());
        g.put(folder, "MAP1DAT.DTR", text);
    }
}
