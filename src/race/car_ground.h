// The player car on the ground: the choice of the car, putting it on the
// road, its wheels on the ground, its walls and crashes, its render objects.
#pragma once

#include <cstdint>

#include "render/object.h"

struct Drawable;
struct LapPath;
struct Mesh;
struct PlayerCar;
struct CarControls;

constexpr int CAR_CORNERS = 4;
constexpr int CAR_WHEELS = 4;
constexpr float CAR_DEFAULT_HALF_WIDTH = 226.0f;
constexpr float CAR_DEFAULT_WHEELBASE = 935.0f;
constexpr float CAR_WALL_REACH = 30.0f;  // a corner closer to its wall than this is pushed back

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
static_assert(sizeof(CrashTumble) == 36, "the tumble record is 36 bytes");

struct CarPlace {
    WheelGround ground;
    CrashTumble tumble;
    int32_t contacts = 0;
    int32_t lap_sample = 0;         // the sample the car was last put on
    Drawable *body = nullptr;       // render objects of the car and its shadow
    Drawable *shadow = nullptr;
    PartMotion motion = {};         // the car body's wheels, steering and wobble
    int32_t model = 0;              // car model 0..6 of the selected row
    Mesh *mesh = nullptr;           // its mesh (null before a car is chosen)
    float half_width = CAR_DEFAULT_HALF_WIDTH;  // the model's, or 226
    float front = 0, rear = 0;      // the model's front and rear extents
    float corner[CAR_CORNERS][2] = {};  // (side, ahead) of the wall corners
    int16_t *cockpit = nullptr;     // the cockpit picture (-1 transparent), or null
    int32_t cockpit_loaded = 0;
    int32_t scrape_voice = -1;      // the wall scrape's sound handle
    int32_t ground_calls = 0;       // for the ground dump's every fifth call
};
extern CarPlace g_car_place;

// The two collision circles of a car with the model's front and rear
// extents at (x, y) facing `heading`: circle 0 ahead, circle 1 behind.
void car_collision_circles(float front, float rear, float x, float y, float heading, float centre_x[2],
                           float centre_y[2], float *radius);

// Chooses car row `row` of the car table (modulo its count) and puts the car on the road.
void car_select(const LapPath *path, int row);
// Puts the car on the road at lap-path sample `sample` (modulo the path's count).
void car_put_on_path(const LapPath *path, int sample);
// One step of ground following.
void car_ground_sample();
// Copies the car's pose into its render object and its shadow.
void car_to_drawable();
// One step of wall handling.
void car_wall_contacts();
// The deflection of a wall contact.
void car_wall_hit(PlayerCar *car, float push_x, float push_y, int corner_side, float wall_angle);
void car_crash_start();
// The crash tumble's step (the input loses throttle and steer); 1 when the
// car landed in it.
int car_tumble_step(CrashTumble *t, CarControls *controls);
// The race's step of the player's tumble, when one is under way: at each
// landing the rumble and the smoke after it, and at the last the camera of
// before the crash.
void car_tumble_tick(CarControls *controls);
// The race's step of the car's ground and render objects: the ground under
// the wheels, the pose copied into the objects, the shadow on the ground.
void car_ground_step();
// The race's step of the wheels' spin, the steering drawn and the texture scroll.
void car_wheels_step();
// The car and its shadow out of sight (the intro's race has no player).
void car_out_of_sight();
// The two circles of a car of extents front and rear at (x, y), heading `heading`.
void car_collision_circles(float front, float rear, float x, float y, float heading, float centre_x[2],
                           float centre_y[2], float *radius);

// The car model of a car row: the number its name holds from the fifth
// character on, 0 when above 6, negative or not loaded.
int car_model_of(const char *name);

void car_ground_reset_run();
