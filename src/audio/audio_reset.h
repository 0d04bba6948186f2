// The audio subsystem's per-run state, reset in the order of the table
// (the device first: it closes what is open).
#pragma once

void audio_reset_all();
