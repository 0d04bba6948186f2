// Writers of the cars: the car table and cockpit sections of GEN/CARS.DTR.
#pragma once

#include <string>

#include "mkgame.h"

constexpr int MK_CAR_MODELS = 7;

// The text of CARS.DTR: CARS_DATA with seven cars (AUTO00..AUTO06), then the
// 29 numbers of every model's cockpit for both resolutions (COCK%02dL, COCK%02dH).
std::string mk_cars_dtr_text();

void mk_add_cars(MkGame &g);
