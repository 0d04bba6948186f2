// Points that follow the track's splines: a T2PathFollower in the memory
// image moves along the nodes of one T2SplineRecord of the race's spline
// table (quadratic B-spline halves between the nodes' two handle points).
// Main thread only, under the caller's T2FpuScope.
#pragma once

#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"

// Uniform quadratic B-spline of three 12-byte guest points (x at +0, z at
// +4) at t, into the caller's floats.
void t2g_qspline_eval(GuestAddr points, float t, float *x_out, float *z_out);
// Evaluates the follower at its node, half and parameter: control points,
// position, height and unit direction.  The spline record is
// table + 36 x (follower +0).
void t2g_path_eval(GuestAddr table, GuestAddr follower);
// Puts the follower at s segments along `spline` and writes x, height, z
// (floats) to out.
void t2g_path_seek(GuestAddr spline, GuestAddr follower, GuestAddr out, float s);
// The seek without its direction, for a caller that seeks many times and
// keeps only the last seek's direction: everything else as t2g_path_seek
// leaves it, the follower's direction as it stood.  Whether the place was
// evaluated (false: a bad node, nothing evaluated).
bool t2g_path_seek_place(GuestAddr spline, GuestAddr follower, GuestAddr out, float s);
// After a t2g_path_seek_place that evaluated the place: the direction the
// full seek would have left, from the curve in the follower.  False (and
// nothing written) where the curve gives none, so that an earlier seek's
// direction would stand.
bool t2g_path_seek_direction(GuestAddr follower);
// Moves the follower d units along its spline, crossing halves and nodes;
// the halves it crossed, at most T2_PATH_CROSSING_LIMIT (a move that reaches
// it stops there, with one note a run).
int t2g_path_advance(GuestAddr table, GuestAddr follower, float d);
// One move's most crossings: a whole lap of the largest spline the set-up
// accepts and two halves more.  It also bounds a NaN or infinite distance
// and a spline whose halves all start in one place (no chord shortens it).
constexpr int T2_PATH_CROSSING_LIMIT = 2 * T2_SPLINE_MAX_NODES + 2;
// The same move made field by field through the guest accessors: the way
// for a follower, spline record or node array that is not wholly in the
// image or that overlaps the follower, and the yardstick of the tests.
int t2g_path_advance_fieldwise(GuestAddr table, GuestAddr follower, float d);
// t2g_path_eval with every word through the typed accessors, never on the
// records' host bytes (the reference the tests hold the evaluation to).
void t2g_path_eval_by_words(GuestAddr table, GuestAddr follower);

// The names the race's other routines use for the same operations.
inline void t2g_path_follow_eval(GuestAddr table, GuestAddr follower) { t2g_path_eval(table, follower); }
inline void t2g_path_locate(GuestAddr spline, GuestAddr follower, GuestAddr out, float s) {
    t2g_path_seek(spline, follower, out, s);
}

void t2g_path_reset_run();
