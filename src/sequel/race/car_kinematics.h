// The sequel's car record after a move, its set-up, its smoke puffs and its
// damage: four routines over one T2Car of the memory image.
#pragma once

#include "sequel/runtime/guest.h"

// Derives from the current and previous state: direction of travel, speed,
// climb angle, yaw rate and slip angle, and the corner velocities (limited,
// with the car moved back by the largest correction, when the car's
// corner-limit request is set; the request is cleared).
void t2r_car_kinematics(GuestAddr car);

// Applies the six set-up words at `setup` to the car's copy of its
// parameters and to its wheels, chooses the set-up of a computer-driven car
// (rewriting words 0, 1, 3 and 4 there) and clears the car's damage.  The
// car pages and the car set-up know it as the wheel update.
void t2r_apply_setup(GuestAddr car, GuestAddr setup);

// Keeps the car's live smoke puffs in place (riding with the car while the
// main camera is the chase view on it) and ages them; a puff that has lived
// its two thirds of a second is freed and hidden.  The carried objects of
// the all-cars step.
void t2r_car_puffs_update(GuestAddr car);

// Books one impact: side 0..3 that was hit, the corner 0..3 nearest to it,
// spread 0..1 from the middle of the side, and its strength.  A side outside
// 0..3 books nothing; a corner outside 0..3 books no corner damage.
void t2r_damage_hit(GuestAddr car, int side, int corner, float spread, float strength);

// The largest impact on the player's car since the last call (0 when none),
// for the controller's rumble; the value starts again from 0.
float t2r_knock_take();

void t2r_car_kinematics_reset_run();
