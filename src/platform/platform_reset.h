// The platform modules' per-run state, reset in the order of the table.
#pragma once

void platform_reset_all();
