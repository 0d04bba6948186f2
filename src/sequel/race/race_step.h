// The race step of every mode but time attack: the replay frame, the clocks
// and places, every car's physics, the first car-to-car contact of the step
// (found by sweeping each car's corners against every other car's outline)
// with its rewind, sparks, crash sound, damage and exchange of velocity,
// the rest of the step for the two cars that met, the pushing apart of cars
// that still overlap, and the passes after the physics (look, puffs, pose,
// engine).  A routine over the memory image; main thread only, under the
// race frame's T2FpuScope.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest.h"

void t2r_race_step();

// Scratch frames of the step: the swept test's (held through the contact's
// response) and one per pair of the separation.
constexpr uint32_t T2_SWEEP_FRAME_SIZE = 4384;
constexpr uint32_t T2_SEPARATION_FRAME_SIZE = 2128;

// The crash sample of an impact speed: 15 up to 5000, 16 up to 10000, 17
// beyond (by the truncated speed).
int t2r_crash_sample(double impact_speed);

// The swept test alone, for the tests: the first contact of the step among
// the cars' corners and outlines, as the step finds it.  found is 0 when no
// corner crosses an outline.
struct T2Contact {
    int found;
    double t;  // the fraction of the step at the contact, 0..1
    int car, other, corner, edge;
};
T2Contact t2r_sweep_contacts(int cars);

// The response to one contact alone, for the tests: both cars marked and
// put back to the time of the contact, sparks, the crash sound, damage and
// the exchange of velocity (what the step does before the rest of it).
void t2r_contact_respond(const T2Contact &hit, int cars);

// The separation of one pair (i < j) alone, for the tests: pushed apart
// when they overlap, and turned away when stuck nose to nose.
void t2r_separate_pair(int i, int j);
