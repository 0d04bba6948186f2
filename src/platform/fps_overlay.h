// The frame-rate overlay as the platform uses it: the presentation draws it
// into the frame before the upload (vid_present), and F5 flips it
// (inp_poll_event_fps).  The renderer implements both (render/fps.h); they
// are declared here, as run_reset_all is in platform/mem.h, so that the
// platform calls them without including anything above itself.
#pragma once

// Counts the frame and, when the overlay is on, draws the rate at the top
// left of the frame.
void r_draw_fps();
// Flips the overlay (deciding it from GV_FPS first when no frame has been
// counted yet); returns the new state, 1 = on.
int r_fps_toggle();
