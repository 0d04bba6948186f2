// The first game's race modules' per-run state, reset in the order of the table.
#pragma once

void race_reset_all();
