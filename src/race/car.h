// The first game's car table ("CARS.DTR"), the per-car constants and the
// kinematic step of the player car.
#pragma once

#include <cstdint>

constexpr int CAR_NAME_MAX = 12;   // 11 characters and the end byte
constexpr int CAR_GEARS_MAX = 6;   // forward gears
constexpr int CAR_TABLE_MAX = 16;  // rows the race reads

// One car of CARS.DTR.
struct CarSpec {
    char name[CAR_NAME_MAX];  // characters from the fifth on: the model number
    int32_t variant;          // 0 or not: cockpit letter A or B, animation word
    float top_speed;
    float max_revs;
    float grip;
    float torque;
    int32_t automatic;
    int32_t gear_count;       // 1..6
    float gear_ratio[CAR_GEARS_MAX + 1];  // [0] is neutral and always 0
};
static_assert(sizeof(CarSpec) == 68, "the car table's row");

// The input of one step; also the first 16 bytes of every replay step.
struct CarControls {
    float throttle = 0;  // 0..1
    float brake = 0;     // 0..1
    float steer = 0;     // -1..1, positive to the left
    int32_t gear_step = 0;  // +1 up, -1 down
};
static_assert(sizeof(CarControls) == 16, "a replay step starts with these 16 bytes");

enum CarSpin { CAR_SPIN_NONE = 0, CAR_SPIN_REQUESTED = 1, CAR_SPIN_RISING = 2, CAR_SPIN_FALLING = 4 };
enum CarControlFlags { CAR_STEER_ANALOG = 2, CAR_BRAKE_ANALOG = 4 };

struct PlayerCar {
    CarSpec spec;
    float x, y, height;
    float heading, pitch, roll;
    float speed;
    float revs;
    int32_t gear;
    int32_t launch_spin;
    int32_t engine_free;
    uint8_t control_flags;
    float throttle;
    float brake;
    float steer_angle;
    float steer_limit;
    float turn_step;
    float turn_radius;
    float skid;
    float slide_angle;
    float slide_drift;
    float drift_speed;
    float body_spin;
    int32_t spin_state;
    float yaw_rate;
    float knock_speed;
    float knock_dir_x, knock_dir_y;
    float wheelbase;
    float grip_scale;
    int32_t front_on_grass;
    float drift_dir_x, drift_dir_y;
    int32_t wheel_on_grass[4];  // 0 and 2 front, 1 and 3 rear
    float rev_scale;
    float engine_brake;
    float brake_decel;
    float crash_threshold;
    float slide_threshold;
    float spin_threshold;
    float skid_drop;
    float lock_threshold;
};

// The race's car table and the player's car, per run.
struct CarRun {
    CarSpec table[CAR_TABLE_MAX] = {};
    int32_t count = 0;     // rows read
    int32_t selected = 0;  // row in use
    PlayerCar car = {};
};
extern CarRun g_cars;

// The retention factor per 0.02 s step for a smoothing strength a (0..100).
float race_decay_factor(float a);

// Reads up to `max` complete cars; the number read, 0 when the file cannot be opened.
int car_read_cars_dtr(CarSpec *table, int max, const char *path);
// Parses the text of a car table (the reader above, without the file).
int car_parse_cars_text(const char *text, CarSpec *table, int max);

PlayerCar *car_setup_params(PlayerCar *car, const CarSpec *spec, float wheelbase);
float car_speed_kmh(const PlayerCar *car);
void car_step(PlayerCar *car, const CarControls *controls);

// The driver's say in the player's car: the race's car table read from a
// file (the rows read), whether the engine is let go (the countdown is
// over), and one step with the step's input and flags.
int car_load_table(const char *path);
void car_set_engine_free(int32_t free);
void car_step_player(const CarControls *controls, uint8_t control_flags);

void car_reset_run();
