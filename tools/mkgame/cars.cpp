// The demo's cars.
#include <cstdio>

#include "mk_cars.h"
#include "mk_world.h"
#include "world/material.h"

namespace {

struct MkCarRow {
    int variant;
    int top_speed, max_revs;
    float grip;
    int torque, automatic, gears;
};

// Seven cars from a tame automatic to a quick six-speed.  An automatic
// leaves neutral only above 8500 revs, so its highest revs lie above that.
const MkCarRow k_cars[MK_CAR_MODELS] = {
    {0, 17000, 9000, 1.00f, 2600, 1, 4}, {1, 18000, 8500, 1.05f, 2800, 0, 5}, {0, 19000, 9200, 1.10f, 3000, 1, 5},
    {1, 19500, 9000, 1.00f, 3200, 0, 5}, {0, 20000, 9000, 1.15f, 3400, 1, 6}, {1, 21000, 9500, 1.20f, 3600, 0, 6},
    {0, 22000, 9500, 1.25f, 3800, 0, 6},
};

// Top gear reaches the top speed at the highest revs: ratio 1 / 0.02223 =
// 45; the lower gears are spaced by 1.4.
void ratios(int gears, float out[6]) {
    for (int i = 0; i < 6; i++) out[i] = 0;
    float r = 45.0f;
    for (int g = gears - 1; g >= 0; g--) {
        out[g] = r;
        r *= 1.4f;
    }
}

using V3 = std::array<int16_t, 3>;

// The track's flat material (routine 128): faces give their colour.
constexpr int kFlatMaterial = 2;
// Palette entries of the demo track: body colours from the "others" range,
// glass cyan, tyre black, shadow and smoke greys.
constexpr int kBodyColour = 150, kGlassColour = 116, kTyreColour = 17, kShadowColour = 16, kSmokeColour = 140;

void add_quad(MkBlock &b, const V3 (&c)[4], int colour, std::array<float, 3> seen) {
    MkFace f;
    f.sides = 4;
    f.material = (int16_t)(kFlatMaterial * 16);
    f.flags = (int16_t)colour;
    for (int i = 0; i < 4; i++) {
        f.refs[i] = (int16_t)b.vertices.size();
        b.vertices.push_back(c[i]);
    }
    auto n = mk_face_normal(c[0], c[1], c[2], seen);
    for (int k = 0; k < 3; k++) f.normal[k] = n[(size_t)k];
    b.faces.push_back(f);
}

}  // namespace

MkCarFacts mk_car_facts(int model) {
    const MkCarRow &c = k_cars[((model % MK_CAR_MODELS) + MK_CAR_MODELS) % MK_CAR_MODELS];
    return {c.automatic != 0, c.gears, c.top_speed, c.grip, c.torque};
}

void mk_add_box(MkBlock &b, int x0, int x1, int y0, int y1, int z0, int z1, int colour, int top) {
    auto v = [](int x, int y, int z) { return V3{(int16_t)x, (int16_t)y, (int16_t)z}; };
    add_quad(b, {v(x0, y0, z0), v(x1, y0, z0), v(x1, y1, z0), v(x0, y1, z0)}, colour, {0, 0, -1});
    add_quad(b, {v(x1, y0, z1), v(x0, y0, z1), v(x0, y1, z1), v(x1, y1, z1)}, colour, {0, 0, 1});
    add_quad(b, {v(x0, y0, z1), v(x0, y0, z0), v(x0, y1, z0), v(x0, y1, z1)}, colour, {-1, 0, 0});
    add_quad(b, {v(x1, y0, z0), v(x1, y0, z1), v(x1, y1, z1), v(x1, y1, z0)}, colour, {1, 0, 0});
    add_quad(b, {v(x0, y1, z0), v(x1, y1, z0), v(x1, y1, z1), v(x0, y1, z1)}, top, {0, 1, 0});
    add_quad(b, {v(x0, y0, z1), v(x1, y0, z1), v(x1, y0, z0), v(x0, y0, z0)}, colour, {0, -1, 0});
}

void mk_add_flat_quad(MkBlock &b, const std::array<int16_t, 3> (&c)[4], int colour, std::array<float, 3> seen) {
    add_quad(b, c, colour, seen);
}

Bytes mk_car_mesh(int model) {
    // Body and cabin in one block, then four wheel blocks whose part
    // positions mark them as wheels: the front pair toward -z.
    Mk3dx o;
    MkBlock body;
    body.name = "auto" + std::to_string(model);
    body.radius = 650;
    int colour = kBodyColour + 8 * (model % 7);
    mk_add_box(body, -220, 220, 50, 230, -480, 460, colour, colour + 2);
    mk_add_box(body, -190, 190, 230, 360, -160, 240, kGlassColour, colour);
    o.blocks.push_back(body);
    const int pivots[4][3] = {{MK_CAR_HALF_TRACK, 60, -MK_CAR_AXLE}, {MK_CAR_HALF_TRACK, 60, MK_CAR_AXLE},
                              {-MK_CAR_HALF_TRACK, 60, -MK_CAR_AXLE}, {-MK_CAR_HALF_TRACK, 60, MK_CAR_AXLE}};
    for (const auto &p : pivots) {
        MkBlock w;
        w.name = "wheel";
        w.radius = 100;
        w.flags = 0x800;  // spins with the car's wheel angle
        w.has_part = true;
        for (int k = 0; k < 3; k++) w.pivot[k] = p[k];
        mk_add_box(w, -25, 25, -60, 60, -60, 60, kTyreColour, kTyreColour);
        o.blocks.push_back(w);
    }
    return mk_3dx_bytes(o);
}

Bytes mk_shadow_mesh() { return mk_shadow_mesh(240, -500, 480, 0, 560, kShadowColour); }

Bytes mk_shadow_mesh(int half_x, int z0, int z1, int height, int radius, int colour) {
    Mk3dx o;
    MkBlock b;
    b.name = "shadow";
    b.radius = radius;
    auto v = [height](int x, int z) { return V3{(int16_t)x, (int16_t)height, (int16_t)z}; };
    add_quad(b, {v(-half_x, z0), v(half_x, z0), v(half_x, z1), v(-half_x, z1)}, colour, {0, 1, 0});
    o.blocks.push_back(b);
    return mk_3dx_bytes(o);
}

Bytes mk_smoke_mesh() {
    // A puff seen from either side.
    Mk3dx o;
    MkBlock b;
    b.name = "smoke";
    b.radius = 120;
    auto v = [](int x, int y) { return V3{(int16_t)x, (int16_t)y, 0}; };
    add_quad(b, {v(-70, 0), v(70, 0), v(70, 140), v(-70, 140)}, kSmokeColour, {0, 0, 1});
    add_quad(b, {v(70, 0), v(-70, 0), v(-70, 140), v(70, 140)}, kSmokeColour, {0, 0, -1});
    o.blocks.push_back(b);
    return mk_3dx_bytes(o);
}

std::string mk_cars_dtr_text() {
    std::string t = "* cars of the demo folder\r\nCARS_DATA\r\n";
    char line[256];
    for (int i = 0; i < MK_CAR_MODELS; i++) {
        const MkCarRow &c = k_cars[i];
        float r[6];
        ratios(c.gears, r);
        std::snprintf(line, sizeof line, "  sAUTO%02d d%d f%d.0 f%d.0 f%.2f f%d.0 d%d d%d\r\n", i, c.variant, c.top_speed,
                      c.max_revs, (double)c.grip, c.torque, c.automatic, c.gears);
        t += line;
        std::snprintf(line, sizeof line, "      f%.1f f%.1f f%.1f f%.1f f%.1f f%.1f   * gears 1 to 6\r\n", (double)r[0],
                      (double)r[1], (double)r[2], (double)r[3], (double)r[4], (double)r[5]);
        t += line;
    }
    t += "END_LIST\r\n";
    // The cockpit: needle length, first gear sprite, speed needle centre,
    // a spare, rev needle centre, a spare, then x, y, spare per gear 0..6.
    // Needles are layout units; gear sprites sit at pixels, so H doubles them.
    for (int m = 0; m < MK_CAR_MODELS; m++) {
        for (char res : {'L', 'H'}) {
            int k = res == 'H' ? 2 : 1;
            std::snprintf(line, sizeof line, "COCK%02d%c\r\n  d%d d%d d%d d%d d0 d%d d%d d0\r\n", m, res, 22 + m, 30, 110, 170,
                          210, 170);
            t += line;
            for (int g = 0; g <= 6; g++) {
                std::snprintf(line, sizeof line, "  d%d d%d d0%s", (152 + 2 * g) * k, 176 * k, g == 6 ? "\r\n" : "");
                t += line;
            }
            t += "END_LIST\r\n";
        }
    }
    return t;
}

std::vector<int16_t> mk_cockpit_picture(int variant, int scale) {
    // The dashboard fills the rows below the cockpit view's 132 lines; the
    // screen pillars rise at both sides.  Variant B has a lighter dash.
    int w = 320 * scale, h = 200 * scale;
    std::vector<int16_t> px((size_t)w * h, -1);
    const int16_t dash = (int16_t)(variant ? 138 : 133), trim = 1;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            bool below = y >= 132 * scale, pillar = x < (24 - y / (8 * scale)) * scale || x >= w - (24 - y / (8 * scale)) * scale;
            if (!below && !pillar) continue;
            px[(size_t)y * w + x] = y == 132 * scale ? trim : dash;
        }
    return px;
}

void mk_add_cars(MkGame &g) {
    if (g.game == 2) mk_add_t2_cars(g);
    if (g.game != 1) return;
    g.put("GEN", "CARS.DTR", mk_bytes(mk_cars_dtr_text()));
    // Every model's cockpit: the letter its row's variant names (A or B),
    // the one picture a race with that car reads.
    const bool hires = g.containers.count("MAP1H") != 0;
    for (int m = 0; m < MK_CAR_MODELS; m++)
        for (int scale = 1; scale <= (hires ? 2 : 1); scale++) {
            const int variant = k_cars[m].variant;
            char name[16];
            std::snprintf(name, sizeof name, "COCK%02d%c%c.PKC", m, variant ? 'B' : 'A', scale == 2 ? 'H' : 'L');
            g.put("GAME", name, mk_pkc_bytes(mk_cockpit_picture(variant, scale)));
        }
    // The car models live in the track's view folders (only track 1 is built).
    for (const char *view : {"MAP1L", "MAP1H"}) {
        if (!g.containers.count(view)) continue;
        char name[16];
        for (int m = 0; m < MK_CAR_MODELS; m++) {
            std::snprintf(name, sizeof name, "AUTO%02d.3DX", m);
            g.put(view, name, mk_car_mesh(m));
        }
        g.put(view, "SHADOW.3DX", mk_shadow_mesh());
        g.put(view, "SMOKE.3DX", mk_smoke_mesh());
    }
}
