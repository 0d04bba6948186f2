// The sequel race's per-run state, reset in the order of the table.
#pragma once

void t2r_race_reset_all();
