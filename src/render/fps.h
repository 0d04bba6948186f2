// The frames-per-second overlay: its on/off state, which F5 flips
// (inp_poll_event_fps), and the drawing of the rate into the frame.
#pragma once

// Counts the frame and, when the overlay is on, draws the rate at the top
// left of the frame.
void r_draw_fps();
// Flips the overlay (deciding it from GV_FPS first when no frame has been
// counted yet); returns the new state, 1 = on.
int r_fps_toggle();
void r_fps_reset_run();
