// Small routines that the sequel's car, camera, collision and drawing code
// share: rotations and averages of vectors, the frame-rate independent
// smoothing of floats, integers and angles, view angles between points,
// line crossings and projections, and the car's corner points.  They work
// on the memory image in place; an argument typed float[] is the caller's
// own array.  Vectors are three 32-bit values x, height, z; "the ground
// plane" is x and z.  Main thread only, under the caller's T2FpuScope.
#pragma once

#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map_cars.h"

// Rotates v in place: by a in the x-height plane, then by b in the
// height-z plane, then by c in the x-z plane.
void t2_rotate3(float v[3], float a, float b, float c);
// Turns an offset by a camera-like record's roll (+92), pitch (+84, negated)
// and yaw (+88).
void t2g_orient_from_record(GuestAddr record, float v[3]);
// i32 vectors: `in` turned about the vertical axis by `angle` into `out`
// (which may be `in`).
void t2g_rotate_y(GuestAddr out, GuestAddr in, float angle);
// Three guest floats: dst = v + (src - v) * 1.4.
void t2g_vec3_overshoot(GuestAddr dst, GuestAddr src, const float v[3]);
// The mean of the four 12-byte float points at p, p+12, p+24, p+36.
void t2g_avg4_points(GuestAddr p, float out[3]);

// Smoothing toward x by entry r (0..99) of the rate row in use:
// value = x + f * (value - x).  An entry outside its row is refused (the
// value stays, one note per run).
void t2g_smooth_float(GuestAddr p, float x, int r);
void t2g_smooth_int(GuestAddr p, float x, int r);
// The angle at p toward x along the shorter arc, then into [0, 2 pi) by
// one addition or subtraction of 2 pi.
void t2g_smooth_angle(GuestAddr p, float x, int r);

// out = (pitch, yaw, 0) of the view from the eye toward the target
// (i32 points).
void t2g_angles_between(GuestAddr out, GuestAddr target, GuestAddr eye);
// Float vectors (x at +0, z at +8): solves a + s b = c + t d in the ground
// plane; 0 when the lines are parallel (nothing written), else 1 with s
// and t stored as guest floats.
int t2g_line_intersect(GuestAddr a, GuestAddr b, GuestAddr c, GuestAddr d, GuestAddr s_out, GuestAddr t_out);
// The sequel's code passes the next two routines' outputs in its extended
// type; under its floating-point mode (53-bit precision) that type rounds
// as double does, so double gives the same results.
//
// The parameter of p projected on a..b in the ground plane (float points),
// not clamped; 0 when a and b coincide there.  Stored in *out when out is
// not null, and returned.
double t2g_segment_param(double *out, GuestAddr p, GuestAddr a, GuestAddr b);
// The seven terms of the draw pose from three guest angles, each turned
// by *q.
void t2g_angle_terms(GuestAddr angles, const double *q, float out[7]);

// The car's four corner points of its current state, and each wheel's
// corner x and z (truncated).
void t2r_car_corners(GuestAddr car);
// The same, reading each stored corner back from the image: the form that
// serves a car outside the image, and that the other must match.
void t2r_car_corners_as_read(GuestAddr car);

// 1 when the whole T2Car at `car` is served by the image's fast path, where
// a read of a field gives what was last written there: the car steps may
// then keep a value they stored instead of reading it back.
inline bool t2r_car_in_image(GuestAddr car) { return car - T2_IMAGE_BASE <= T2_FAST_LIMIT - (T2_CAR_SIZE - 1); }

void t2g_geometry_reset_run();
