// The game driver's per-run state, reset in the order of the table.
#pragma once

void game_reset_all();
