// The developer's track dumps: facts about the loaded track, printed to
// standard output, each asked for by its switch (GV_WALLCHECK, GV_WHATAT,
// GV_MATDUMP, GV_FLATDUMP, GV_STACKED, GV_HOLES, GV_TRACKMASK).
#pragma once

struct LapPath;

// Runs every dump whose switch is set, in that order; nothing without a scene.
void drv_track_dumps(const LapPath *path);

void dump_wall_check();
void dump_what_at(float x, float y);
void dump_materials(int routine);
void dump_flat_pieces();
void dump_stacked(const LapPath *path);
void dump_holes(const LapPath *path);
void dump_track_mask(float cx, float cy, float half);
