// The world modules' per-run state, reset together.
#pragma once

void world_reset_run();
