// The sequel's cars: their parameters and their models.
#include <cmath>
#include <cstdio>

#include "mk_build.h"
#include "mk_cars.h"
#include "mk_sequel.h"
#include "mk_t2_race.h"
#include "world/material.h"

namespace {

// Palette entries of the sequel's tracks (mk_t2_palette): eight shades per
// team from 192, tyre, hub, glass and lamp colours.
constexpr int kTeamColour = 192, kTyre = 224, kHub = 225, kGlass = 226, kLamp = 227, kTailLamp = 228;
constexpr int kBonnet = 130;  // the bonnet's height, well under the driver's eye

// Each team drives its own way: CONDOR and ZEUS push from the rear, ANGELS
// drive all four wheels, WASP pull from the front.  Every wheel keeps some
// share: a wheel without one neither drives nor brakes.
const float k_front_share[4] = {0.3f, 0.5f, 0.7f, 0.15f};
const float k_team_speed[4] = {0, 3, -2, 5}, k_team_grip[4] = {0, 0.2f, -0.1f, 0.1f};
const float k_car_speed[5] = {180, 188, 196, 204, 214};

using V3 = std::array<int16_t, 3>;
V3 v3(double x, double y, double z) { return V3{(int16_t)std::lround(x), (int16_t)std::lround(y), (int16_t)std::lround(z)}; }

// An eight-sided wheel about the x axis: eight treads and two caps of three
// quads each, the one at +x in `cap_plus`, the other in `cap_minus`.
void add_wheel(MkBlock &b, int half_width, int radius, int tread, int cap_plus, int cap_minus) {
    V3 in[8], out[8];
    for (int i = 0; i < 8; i++) {
        double a = (i + 0.5) * 3.14159265358979 / 4;
        in[i] = v3(-half_width, radius * std::cos(a), radius * std::sin(a));
        out[i] = v3(half_width, radius * std::cos(a), radius * std::sin(a));
    }
    for (int i = 0; i < 8; i++) {
        int j = (i + 1) % 8;
        double a = (i + 1) * 3.14159265358979 / 4;
        const V3 q[4] = {in[i], out[i], out[j], in[j]};
        mk_add_flat_quad(b, q, tread, {0, (float)std::cos(a), (float)std::sin(a)});
    }
    const int fans[3][4] = {{0, 1, 2, 3}, {0, 3, 4, 7}, {4, 5, 6, 7}};
    for (const auto &f : fans) {
        const V3 qo[4] = {out[f[0]], out[f[1]], out[f[2]], out[f[3]]};
        const V3 qi[4] = {in[f[0]], in[f[1]], in[f[2]], in[f[3]]};
        mk_add_flat_quad(b, qo, cap_plus, {1, 0, 0});
        mk_add_flat_quad(b, qi, cap_minus, {-1, 0, 0});
    }
}

}  // namespace

const char *const MK_T2_CAR_BLOCKS[MK_T2_CAR_BLOCK_COUNT] = {"MV_mauto", "fauto", "rauto", "fai", "flx", "fli",
                                                           "blx",      "rli",   "frx",   "fri", "brx", "rri"};

void mk_t2_car_block_pivot(int k, int32_t out[3]) {
    // The main body at the origin, the nose and tail at the ends, the lamps
    // on the nose; the wheels outside (x) and inside (i) of each corner.
    static const int32_t bodies[4][3] = {{0, 0, 0}, {0, 0, -800}, {0, 0, 780}, {0, 170, -810}};
    if (k < 4) {
        for (int c = 0; c < 3; c++) out[c] = bodies[k][c];
        return;
    }
    int w = (k - 4) / 2, inner = (k - 4) % 2;
    bool left = w < 2, front = w % 2 == 0;
    out[0] = (left ? 1 : -1) * (inner ? MK_T2_CAR_HALF_TRACK - 70 : MK_T2_CAR_HALF_TRACK);
    out[1] = MK_T2_WHEEL_RADIUS;
    out[2] = front ? -MK_T2_CAR_AXLE : MK_T2_CAR_AXLE;
}

Bytes mk_t2_car_mesh(int team, int car) {
    // An open racer: a narrow hull with the wheels outside it, side pods
    // between them, and behind the driver's eye a roll hoop.  The driver's
    // view (CAR_PARAMS' eye offsets) sits above the hull in front of the
    // hoop and looks over a low bonnet and nose, which fill the lowest
    // fifth of its picture, with the front tyres in its corners: no face of
    // the car lies round the eye or between it and the road.  Nose to
    // tail it is 1,600 long and 660 wide, so that the car choice's camera,
    // which circles a car 900 from its middle, stays outside it.
    Mk3dx o;
    const int c = kTeamColour + 8 * (team & 3);  // shades c .. c + 7
    const int hoop = 20 * car;                   // the faster cars' hoops sit further back
    const int top = car == 4 ? 200 : 220;        // the fifth car is the lowest
    for (int k = 0; k < MK_T2_CAR_BLOCK_COUNT; k++) {
        MkBlock b;
        b.name = MK_T2_CAR_BLOCKS[k];
        b.has_part = true;
        mk_t2_car_block_pivot(k, b.pivot);
        switch (k) {
        case 0:  // hull, side pods and the roll hoop
            b.radius = 1000;
            mk_add_box(b, -210, 210, 70, top, -300, 740, c + 3, c + 5);
            mk_add_box(b, -210, 210, 70, kBonnet, -760, -300, c + 3, c + 5);
            mk_add_box(b, -330, -210, 70, top - 20, -300, 300, c + 2, c + 4);
            mk_add_box(b, 210, 330, 70, top - 20, -300, 300, c + 2, c + 4);
            mk_add_box(b, -170, 170, top, top + 200, hoop, 250 + hoop, c + 6, c + 7);
            mk_add_box(b, -120, 120, top, top + 60, 250 + hoop, 600, kGlass, c + 6);
            break;
        case 1:  // nose and front wing
            b.radius = 400;
            mk_add_box(b, -180, 180, 50, kBonnet - 20, 10, 60, c + 2, c + 4);
            mk_add_box(b, -320, 320, 40, 70, 10, 40, c + 1, c + 1);
            break;
        case 2:  // tail, and a wing on the faster cars
            b.radius = 400;
            mk_add_box(b, -300, 300, 60, 220, -40, 10, c + 2, c + 4);
            mk_add_box(b, -290, -230, 150, 190, 10, 20, kTailLamp, kTailLamp);
            mk_add_box(b, 230, 290, 150, 190, 10, 20, kTailLamp, kTailLamp);
            if (car >= 2) {
                mk_add_box(b, -220, -190, 220, 380, -20, 10, c + 1, c + 1);
                mk_add_box(b, 190, 220, 220, 380, -20, 10, c + 1, c + 1);
                mk_add_box(b, -320, 320, 380, 410, -30, 20, c + 7, c + 7);
            }
            break;
        case 3:  // the two lamps, in the nose
            b.radius = 350;
            mk_add_box(b, 100, 170, -90, -60, 15, 25, kLamp, kLamp);
            mk_add_box(b, -170, -100, -90, -60, 15, 25, kLamp, kLamp);
            break;
        default:
            if ((k - 4) % 2 == 0) {  // the tyre, which spins: its hub shows outside
                b.radius = 160;
                b.flags = 0x800;
                const bool left = b.pivot[0] > 0;
                add_wheel(b, 45, MK_T2_WHEEL_RADIUS, kTyre, left ? kHub : kTyre, left ? kTyre : kHub);
            } else {  // the hub carrier inside it
                b.radius = 80;
                mk_add_box(b, -20, 20, -50, 50, -50, 50, kHub, kHub);
            }
            break;
        }
        o.blocks.push_back(b);
    }
    return mk_3dx_bytes(o);
}

Mk3dx mk_named_blocks(const std::vector<std::string> &names) {
    Mk3dx o;
    for (size_t k = 0; k < names.size(); k++) {
        MkBlock b;
        b.name = names[k];
        b.radius = 100;
        b.has_part = true;
        int i = (int)k;
        b.pivot[0] = 10 * i;
        b.pivot[1] = -i;
        b.pivot[2] = 1000 + i;
        b.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
        MkFace f;
        f.sides = 3;
        f.refs[0] = 0;
        f.refs[1] = 1;
        f.refs[2] = 2;
        b.faces = {f};
        o.blocks.push_back(b);
    }
    return o;
}

Bytes mk_t2_car_mlb() {
    MkMaterial flat;
    flat.routine = MAT_FLAT;
    return mk_mlb_bytes({flat, flat, flat});
}

MkT2CarParams mk_t2_car_params(int team, int car) {
    MkT2CarParams p{};
    p.top_speed = k_car_speed[car] + k_team_speed[team];
    p.max_revs = 7000.0f + 250.0f * (float)car + 100.0f * (float)team;
    p.top_gear = 4;
    p.steering_lock = 0.62f - 0.02f * (float)car;
    p.power = 1.0f;
    p.tyre_grip = 5.0f + 0.1f * (float)car + k_team_grip[team];
    float front = k_front_share[team];
    for (int w = 0; w < 4; w++) {
        p.wheel_grip[w] = 1.0f;
        p.drive_share[w] = w % 2 == 0 ? front : 1.0f - front;  // 0 and 2 are the front wheels
    }
    p.cornering = 0.5f;
    p.brake_share = 0.5f;
    p.spring_rate = 60;
    p.rest_length = 150;
    p.travel = 120;
    // The driver's view: about 300 ahead of the car's middle and 480 over
    // the ground once the camera's pitch (0.3 down) has turned the offsets.
    p.eye_forward = -130;
    p.eye_up = 460;
    return p;
}

std::string mk_t2_cars_dtr_text() {
    static const char *const teams[4] = {"CONDOR", "ANGELS", "WASP", "ZEUS"};
    std::string t = "* car parameters, one row per team and car (row = team x 5 + car):\r\n"
                    "* top speed, highest revs, gearbox, top gear, steering lock, power, tyre grip,\r\n"
                    "* grip and drive share of each wheel, cornering, front brake share,\r\n"
                    "* spring rate, rest length, travel, driver's eye forward and up\r\n"
                    "CAR_PARAMS\r\n";
    char line[256];
    for (int team = 0; team < 4; team++)
        for (int car = 0; car < 5; car++) {
            MkT2CarParams p = mk_t2_car_params(team, car);
            std::snprintf(line, sizeof line, "* %s, car %d\r\n", teams[team], car + 1);
            t += line;
            std::snprintf(line, sizeof line, "  f%.1f f%.1f d0 d%d f%.2f f%.1f f%.2f\r\n", (double)p.top_speed,
                          (double)p.max_revs, p.top_gear, (double)p.steering_lock, (double)p.power, (double)p.tyre_grip);
            t += line;
            std::snprintf(line, sizeof line, "  f%.2f f%.2f f%.2f f%.2f f%.2f f%.2f f%.2f f%.2f\r\n",
                          (double)p.wheel_grip[0], (double)p.wheel_grip[1], (double)p.wheel_grip[2],
                          (double)p.wheel_grip[3], (double)p.drive_share[0], (double)p.drive_share[1],
                          (double)p.drive_share[2], (double)p.drive_share[3]);
            t += line;
            std::snprintf(line, sizeof line, "  f%.2f f%.2f d%d d%d d%d d%d d%d\r\n", (double)p.cornering,
                          (double)p.brake_share, p.spring_rate, p.rest_length, p.travel, p.eye_forward, p.eye_up);
            t += line;
        }
    return t + "END_LIST\r\n";
}

std::string mk_t2_crusc_dtr_text() {
    // Per car model: the cockpit lens, the speed needle (x, y, length in
    // 640 x 400 units, angle at rest, angle at full scale), the speed scale,
    // the rev needle, and where the gear sprites 0..4 stand.
    std::string t = "* dashboards: lens, speed needle, speed scale, rev needle, gear sprites 0 to 4\r\nCRUSCOTTI\r\n";
    char line[256];
    for (int m = 0; m < 8; m++) {
        std::snprintf(line, sizeof line, "  d%d d220 d344 d46 f0.0 f4.2 f%.1f d420 d344 d40 f0.0 f4.4\r\n", 340 + 5 * m,
                      380.0 + 10 * m);
        t += line;
        t += "  d316 d352 d316 d352 d316 d352 d316 d352 d316 d352\r\n";
    }
    return t + "END_LIST\r\n";
}

std::string mk_t2_misc_dtr_text() {
    // Pace factors by how far a computer car lies ahead of the players
    // (from far behind to far ahead): the larger, the more it eases off in
    // the bends.  One row per level: easy, normal, hard.
    std::string t = "* pace of the computer cars, from far behind to far ahead of the players\r\n";
    t += mk_dtr_section("SKILLS", {"f0.9 f1.0 f1.1 f1.2 f1.35 f1.5 f1.7   * easy",
                                   "f0.7 f0.8 f0.9 f1.0 f1.15 f1.3 f1.5   * normal",
                                   "f0.5 f0.6 f0.7 f0.8 f0.95 f1.1 f1.3   * hard"});
    t += "\r\n* the CD track of each track\r\n" + mk_dtr_section("CD_TRACKS", {"d2 d3 d4 d5", "d6 d7 d8"});
    t += "\r\n* how hard a knock damages a car, by level\r\n" + mk_dtr_section("DAMAGES", {"f0.6 f1.0 f1.4"});
    return t;
}

void mk_add_t2_cars(MkGame &g) {
    // Team t's cars in CARS<t+1>01 (day) and CARS<t+1>11 (night).
    for (int team = 0; team < 4; team++) {
        for (const char *light : {"01", "11"}) {
            std::string c = "CARS" + std::to_string(team + 1) + light;
            mk_extra_container(g, c);
            for (int car = 0; car < 5; car++) {
                std::string n = std::to_string(car + 1);
                g.put(c, "AUTO" + n + ".3DX", mk_t2_car_mesh(team, car));
                g.put(c, "AUTO" + n + ".MLB", mk_t2_car_mlb());
            }
        }
    }
}
