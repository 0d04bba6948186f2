// The first game's intro and menus: their per-run state, reset in the order of the table.
#pragma once

void frontend_reset_all();
