// Props: the cones, posts and other objects the cars knock over.
#pragma once

struct LapPath;

void prop_load(const LapPath *path, const char *track_folder, const char *view_folder, int track);
