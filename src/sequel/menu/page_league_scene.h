// The league's 3D scene page: after a won league a short animated scene in
// the team's room, its camera and objects on keyframe curves (the scene
// container's splines.pth, its objects named by splines.txt); after the
// fourth league the final scene follows once.  Main thread only.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

// The scene of a league word: 0 -> 1, 1 -> 2, 2 and 3 -> 3, 4 (the final
// scene) -> 4; a word outside 0..4 shows the first scene.
int t2m_scene_of_league(int32_t league);

// Reads splines.txt from the open guest file: the length and the period
// into their words, and at most 49 name rows into the 50-row table at
// `names` (0: the rows are read and dropped), the row after the last one
// marked with -1.  The rows kept.
int t2m_scene_read_names(GuestAddr file, GuestAddr names);

// Reads the scene's node file (open, positioned after its 4-byte head)
// into the slot tables: camera eyes and look-at points by their numbers
// 1..10, objects in file order (at most 40) with their objects registered
// by the name table's rows.  The node record is read into `record`
// (100 bytes); `scratch` is 128 bytes for the containers' paths.  Fills
// the object and camera-eye counts.
void t2m_scene_load_nodes(GuestAddr file, GuestAddr record, GuestAddr scratch, int scene);

void t2m_page_league_scene();
