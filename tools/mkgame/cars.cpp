// The demo's cars.
#include <cstdio>

#include "mk_cars.h"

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

}  // namespace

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

void mk_add_cars(MkGame &g) {
    if (g.game != 1) return;
    g.put("GEN", "CARS.DTR", mk_bytes(mk_cars_dtr_text()));
}
