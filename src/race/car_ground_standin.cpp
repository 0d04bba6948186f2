// Stand-in until the car's ground, wall and crash handling is built: no car
// is chosen, so a race runs without driving.
#include "race/car_ground.h"

#include <cmath>

CarPlace g_car_place;

void car_select(const LapPath *path, int row) {
    (void)path;
    (void)row;
}

void car_ground_reset_run() { g_car_place = CarPlace{}; }

void car_collision_circles(float front, float rear, float x, float y, float heading, float centre_x[2],
                           float centre_y[2], float *radius) {
    float f = front + 250.0f, r = rear + 150.0f, rad = (f + r) * 0.25f;
    float ax = std::sin(heading), ay = -std::cos(heading);
    centre_x[0] = x + ax * (f - rad);
    centre_y[0] = y + ay * (f - rad);
    centre_x[1] = x - ax * (r - rad);
    centre_y[1] = y - ay * (r - rad);
    *radius = rad;
}
