// Writers of the cars: the car table and cockpit sections of GEN/CARS.DTR,
// and the car, shadow and smoke models of a view folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mk_world.h"
#include "mkgame.h"

constexpr int MK_CAR_MODELS = 7;
constexpr int MK_CAR_HALF_TRACK = 210;  // wheel pivots: x = +-210
constexpr int MK_CAR_AXLE = 330;        // z = +-330 (front toward -z)

// What CARS_DATA gives car `model` (0..6): its gearbox, top speed (speed
// units; 21000 are 340 km/h), grip and torque.
struct MkCarFacts {
    bool automatic;
    int gears;
    int top_speed;
    float grip;
    int torque;
};
MkCarFacts mk_car_facts(int model);

// A car-like body (box and cabin, colours by model) with four wheel parts.
Bytes mk_car_mesh(int model);
// A four-sided face of the flat material (faces give their colour), seen
// from the side `seen` points to.
void mk_add_flat_quad(MkBlock &b, const std::array<int16_t, 3> (&c)[4], int colour, std::array<float, 3> seen);
// A closed box of flat faces (MAP1.MLB's and MENU.MLB's flat slot 2), seen
// from outside; `top` gives its lid another colour.
void mk_add_box(MkBlock &b, int x0, int x1, int y0, int y1, int z0, int z1, int colour, int top);
Bytes mk_shadow_mesh();
// A shadow of half width half_x from z0 to z1, `height` over its origin.
Bytes mk_shadow_mesh(int half_x, int z0, int z1, int height, int radius, int colour);
Bytes mk_smoke_mesh();

// The text of CARS.DTR: CARS_DATA with seven cars (AUTO00..AUTO06), then the
// 29 numbers of every model's cockpit for both resolutions (COCK%02dL, COCK%02dH).
std::string mk_cars_dtr_text();

// A cockpit picture as .PKC pixels (-1 transparent) at pixel size `scale`.
std::vector<int16_t> mk_cockpit_picture(int variant, int scale);

// CARS.DTR, the car models, and every model's cockpit picture COCK%02d?L
// (and H), of the letter its row's variant names.
void mk_add_cars(MkGame &g);

// --- The sequel's car models (sequel_cars.cpp) ---
// Twelve named blocks, each with a part record whose position the sequel's
// car set-up reads: the bodies, then the wheels by corner (outside, inside).
// The wheels stand where the sequel's corner routine puts a car's corners:
// the left ones (front left, rear left) on +x, the front toward -z.
constexpr int MK_T2_CAR_BLOCK_COUNT = 12;
constexpr int MK_T2_CAR_HALF_TRACK = 280;  // track width 560
constexpr int MK_T2_CAR_AXLE = 480;        // wheelbase 960
constexpr int MK_T2_WHEEL_RADIUS = 130;
extern const char *const MK_T2_CAR_BLOCKS[MK_T2_CAR_BLOCK_COUNT];
void mk_t2_car_block_pivot(int k, int32_t out[3]);
// Team 0..3's car number 0..4: a box body with nose, tail, lamps and
// cabin, and four eight-sided wheels, in the team's colours.
Bytes mk_t2_car_mesh(int team, int car);
// A model of one-triangle blocks with these names, block k's part at
// (10 k, -k, 1000 + k): for tests of the block directory.
Mk3dx mk_named_blocks(const std::vector<std::string> &names);
// The model's materials: three flat ones.
Bytes mk_t2_car_mlb();
// AUTO1..AUTO5 .3DX and .MLB in every car container, day (CARS101..CARS401)
// and night (CARS111..CARS411).
void mk_add_t2_cars(MkGame &g);
