// The player car on the ground: the choice of the car, putting it on the
// road, its wheels on the ground, its walls and crashes, its render objects.
#pragma once

#include <cstdint>

struct Drawable;
struct LapPath;

// The four wheels' ground heights kept between steps.
struct WheelGround {
    int32_t set_up = 0;
    float kept[4] = {};        // along the body's heading
    float mean = 0;
    float plain_kept[4] = {};  // along the plain heading
    float plain_nose = 0, plain_lean = 0;
};

struct CrashTumble {
    int32_t active = 0, bounces = 0, saved_camera = 0;
    float vertical_speed = 0, height_offset = 0, nose_offset = 0, lean_offset = 0, nose_rate = 0, lean_rate = 0;
};

struct CarPlace {
    WheelGround ground;
    CrashTumble tumble;
    int32_t contacts = 0;
    int32_t lap_sample = 0;         // the sample the car was last put on
    Drawable *body = nullptr;       // render objects of the car and its shadow
    Drawable *shadow = nullptr;
};
extern CarPlace g_car_place;

// The two collision circles of a car with the model's front and rear
// extents at (x, y) facing `heading`: circle 0 ahead, circle 1 behind.
void car_collision_circles(float front, float rear, float x, float y, float heading, float centre_x[2],
                           float centre_y[2], float *radius);
// Copies the car's pose into its render object and its shadow.
void car_to_drawable();

// Chooses car row `row` of the car table (modulo its count) and puts the car on the road.
void car_select(const LapPath *path, int row);

void car_ground_reset_run();
