// The frames-per-second overlay: its on/off state, which F5 flips
// (inp_poll_event_fps), and the drawing of the rate into the frame.  Its two
// calls are declared where the platform, which makes them, finds them.
#pragma once

#include "platform/fps_overlay.h"

void r_fps_reset_run();
