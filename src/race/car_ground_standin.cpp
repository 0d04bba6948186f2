// Stand-in until the car's ground, wall and crash handling is built: no car
// is chosen, so a race runs without driving.
#include "race/car_ground.h"

CarPlace g_car_place;

void car_select(const LapPath *path, int row) {
    (void)path;
    (void)row;
}

void car_ground_reset_run() { g_car_place = CarPlace{}; }
