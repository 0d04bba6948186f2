// Track 1's moving scenery: a van on a service road round the outside of the
// loop, and a slower one on a short stretch beside the bottom row.
#include <string>

#include "mk_cars.h"
#include "mk_track1.h"
#include "mk_world.h"

namespace {

std::vector<MkSpline> service_roads(bool reversed) {
    std::vector<std::array<int32_t, 3>> loop = {{-17500, -11500, 0}, {0, -11500, 0},    {17500, -11500, 0},
                                                {17500, 0, 200},     {17500, 11500, 0}, {0, 11500, 0},
                                                {-17500, 11500, 0},  {-17500, 0, 0}};
    std::vector<std::array<int32_t, 3>> stretch = {{-4000, -12800, 0}, {4000, -12800, 0}};
    if (reversed) {
        std::vector<std::array<int32_t, 3>> r(loop.rbegin(), loop.rend());
        loop = r;
    }
    return {mk_closed_spline(loop), mk_closed_spline(stretch)};
}

}  // namespace

void mk_track1_moving(MkGame &g, const std::string &folder, bool reversed) {
    g.put(folder, "MAP1ANM.SPL", mk_spl_bytes(service_roads(reversed)));
    // Every row names a model the view folder holds (VAN.3DX): a race on the
    // generated folder says no note; a row whose model is missing is the
    // damaged-file tests' own copy.
    std::string text = "* moving scenery: model, speed, spline, looping sound\r\n" +
                       mk_dtr_section("ANIMATIONS", {"sVAN f1500.0 d0 d3", "sVAN f800.0 d1 f1.0"});
    const Bytes *had = g.get(folder, "MAP1DAT.DTR");
    Bytes dat = had ? *had : Bytes{};
    Bytes add = mk_bytes(text);
    dat.insert(dat.end(), add.begin(), add.end());
    g.put(folder, "MAP1DAT.DTR", dat);
}

void mk_track1_moving_model(MkGame &g, const std::string &view) { g.put(view, "VAN.3DX", mk_car_mesh(6)); }
