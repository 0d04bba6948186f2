// The arcade fly-through page: after an arcade race the four team cars
// drive past a fixed camera along the keyframe curves of four takes
// (GEN's scene0.pth .. scene3.pth), one take after the other, until Enter
// (the 2D track choice) or Escape (the main room).  Main thread only.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

constexpr int T2M_TAKES = 4;
constexpr int T2M_TAKE_CARS = 4;

// Reads take f's node file (open, after its 4-byte head) into the take's
// camera slots and its four car slots; the node record goes to `record`.
// A car number outside 0..3 is refused with a note.
void t2m_take_load_nodes(GuestAddr file, GuestAddr record, int f);

// The heading of a car moving along the unit direction whose x part is b
// and z part a, in 2048 units a turn.
int32_t t2m_flythrough_heading(double b, double a);

// The take timer's step: r + frame step x 0.25 in single precision; past 1
// the next take (after 3 take 0) from r = 0.
void t2m_take_advance(int *take, float *r, float frame_step);

void t2m_page_arcade_flythrough();
