// The tyres of a sequel car: how one wheel's corner moves in a step (the
// grip of the surface on the sideways part of its velocity, the drive and
// the brakes on the part along it, the slide past the tyre's limit), and
// the smoke and dust puffs the front wheels throw.  Routines over one T2Car
// of the memory image; main thread only, under the caller's T2FpuScope.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest.h"

// The T2Surface row of surface kind `kind`.  A kind outside the table
// (from a damaged track) gives guest 0, the zero page, which reads as an
// empty row: no grip, no bumps, no puffs, no sounds.  Noted once per run.
GuestAddr t2r_surface(int32_t kind);
// The car's tyre type, the column of the surfaces' grip: 0 dry, 1 wet,
// 2 snow.  Any other value counts as the dry tyre (noted once per run).
int t2r_tyre_type(GuestAddr car);

// Whether the sideways velocity `across` (x, z in [0], [2]) turns by less
// than a radian when the tyre keeps the share m of it (`across2`, each
// component times m): the tyre step's test for turning some of the lost
// sideways speed into forward speed.  The answer of the two headings'
// difference, with the arctangents skipped where their answer is known.
bool t2r_sideways_turn_is_small(const double across[3], const double across2[3], double m);

// Whether a wheel at `angle` whose velocity along it is `along` (t times
// the wheel's direction (sin angle, 0, -cos angle)) rolls backward against
// the car's `heading`: the heading of `along` more than a quarter turn from
// it.  The tyre step's test, with the arctangent skipped where the sign of
// t answers it.
bool t2r_rolls_backward(const double along[3], double t, double angle, double heading);

// Moves corner `wheel` (0..3) of the car's current state from its place in
// the previous state by one step of its velocity as the tyre leaves it;
// `angle` is the direction the wheel rolls in.  Sets the wheel's skid
// jitter and returns its slip: how far the speed the tyre wants lies from
// the speed it has along the wheel, in units a second.
float t2r_tyre_force(GuestAddr car, int wheel, float angle);
// What the tyre step reads of the car and its state, the same for its four
// wheels (the step writes none of it): read once, then each wheel's step.
struct T2TyreCar {
    double dt, tyre_grip, throttle, front_brake, rear_brake, heading, target_speed, corner_shift;
    double engine_response, boost_share, contact;
    int32_t gear;
    bool automatic;
};
T2TyreCar t2r_tyre_car(GuestAddr car);
// t2r_tyre_force with the car's part read already.
float t2r_tyre_wheel(GuestAddr car, const T2TyreCar &tc, int wheel, float angle);

// Throws a puff behind each front wheel whose surface makes one, at most
// every 0.05 s; `forced` while the car skids.
void t2r_car_puffs(GuestAddr car, int forced);

void t2r_tyres_reset_run();
