// The wheels' vertical motion and the body's attitude of one car: each
// wheel's fall, bump, contact and suspension, the car's height on its
// wheels, the landing sound, the corner velocities along a wall or while
// the car swings round, the forward factor, and the body's pitch and roll
// from weight transfer.  Routines over one T2Car of the memory image; main
// thread only, under the caller's T2FpuScope.
#pragma once

#include "sequel/runtime/guest.h"

// The whole per-car step, after the ground under the corners was found:
// the wall-follow turn, corners, wheels, kinematics, then the attitude.
void t2r_car_attitude(GuestAddr car);

// The four wheels' vertical motion alone (the car set-up settles a car
// with it).  A surface kind or bump class outside its table makes smooth
// ground (noted once per run).
void t2r_wheels_vertical(GuestAddr car);
// The same, reading each value it stored back from the image: the form
// that serves a car outside the image, and that the other must match.
void t2r_wheels_vertical_as_read(GuestAddr car);

void t2r_attitude_reset_run();
