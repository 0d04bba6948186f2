// Stand-in until the car's ground, wall and crash handling is built: no car
// is chosen, so a race runs without driving.
#include "race/car_ground.h"

#include <cmath>

CarPlace g_car_place;

void car_select(const LapPath *path, int row) {
    (void)path;
    (void)row;
}

void car_collision_circles(float front, float rear, float x, float y, float heading, float centre_x[2],
                           float centre_y[2], float *radius) {
    float f = front + 250.0f, r = rear + 150.0f, rad = (f + r) * 0.25f;
    float dx = std::sin(heading), dy = -std::cos(heading);
    centre_x[0] = x + dx * (f - rad);
    centre_y[0] = y + dy * (f - rad);
    centre_x[1] = x - dx * (r - rad);
    centre_y[1] = y - dy * (r - rad);
    *radius = rad;
}

void car_to_drawable() {}

void car_ground_reset_run() { g_car_place = CarPlace{}; }
