// The track's moving scenery along its splines.
#pragma once

void trk_moving_load(const char *track_folder, const char *view_folder, int track);
