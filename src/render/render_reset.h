// The renderer's per-run state, reset in the order of the table.
#pragma once

void render_reset_all();
