// The world modules' per-run state, reset in the order of the table.
#pragma once

void world_reset_all();
