// Writers of the cars: the car table and cockpit sections of GEN/CARS.DTR,
// and the car, shadow and smoke models of a view folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mkgame.h"

constexpr int MK_CAR_MODELS = 7;
constexpr int MK_CAR_HALF_TRACK = 210;  // wheel pivots: x = +-210
constexpr int MK_CAR_AXLE = 330;        // z = +-330 (front toward -z)

// A car-like body (box and cabin, colours by model) with four wheel parts.
Bytes mk_car_mesh(int model);
Bytes mk_shadow_mesh();
Bytes mk_smoke_mesh();

// The text of CARS.DTR: CARS_DATA with seven cars (AUTO00..AUTO06), then the
// 29 numbers of every model's cockpit for both resolutions (COCK%02dL, COCK%02dH).
std::string mk_cars_dtr_text();

// A cockpit picture as .PKC pixels (-1 transparent) at pixel size `scale`.
std::vector<int16_t> mk_cockpit_picture(int variant, int scale);

// CARS.DTR, the car models, and model 0's cockpit pictures COCK00AL/BL (and H).
void mk_add_cars(MkGame &g);
