// One car made ready for a race in the memory image: its record cleared
// (its puff block kept) and filled with times, driver, parameters, objects,
// wheels and dimensions, its grid place on the first path, a first
// settling on the ground, its engine sound and its set-up.  The race set-up
// calls it for each car in index order (t2r_car_setup, declared with the
// race's other operations in t2r.h), inside its own T2FpuScope.
#pragma once

#include "sequel/race/t2r.h"
#include "sequel/runtime/objects.h"

// Results of t2r_car_setup.  Any result but READY stops the race set-up.
constexpr int T2R_CAR_READY = 0;
constexpr int T2R_CAR_NO_OBJECT_ROW = T2_OBJECT_TABLE_FULL;  // the shadow found no object row
// The car would race with meaningless physics (no car-table row, no model,
// no wheel spacing, no top speed, no path to start on, springs outside the
// rate rows): one "tarvok 2: ..." line says which.  Set-up words outside
// the choices are not a refusal: the standard set-up replaces them.
constexpr int T2R_CAR_CANNOT_RACE = -1;
