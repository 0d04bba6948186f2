// The sequel's race track, written for every track number (2..7 reuse track
// 1's ground under their own names).
//
// The lap is a rounded rectangle driven with the heading growing (from -z
// toward +x): the centre line runs along +x on the bottom straight
// (z = -56000), turns about the corner centres (+-80000, +-36000) with a
// radius of 20000, and so on round: 589,664 units (1.47 km at 400 units a
// metre) a lap, about 27..33 s flat out at the cars' top speeds and 35..45 s
// with the bends.  The start line crosses the bottom straight at x = 0; the
// grid stands behind it on the straight.
//
// Ground: pieces that follow the centre line, in five bands across it:
// asphalt (surface kind 0) within 2000 of the centre line, a flat kerb of
// red and white stripes (kind 2) from there to 2500 that a car drives over,
// and a grass run-off (kind 1) out to the walls at 6000.  Along the
// straights the pieces are 4000 long (the asphalt's first 2000 past the
// start line is a chequered piece of its own); each bend is cut into 16
// sectors, whose edges are chords, so that the walls round a bend as a
// polygon turning 5.6 degrees at each corner: a car that runs wide meets a
// wall at a glancing angle, and no two walls stand at a corner where
// following one leads the car into the other.  Every corner of the ground
// lies on a multiple of 8, so that where a band's faces split an edge in
// halves the split lies exactly on the neighbouring face's edge: the
// ground has no gaps.  Each ground face is wound (x0,z0), (x0,z1), (x1,z1), (x1,z0)
// as seen from above, the winding the sequel's ground query holds.  A wall
// (MMP wall record and a drawn barrier 400 high) stands on each outer edge
// of the run-off: its direction d is stored so that (-cos d, sin d) points
// to the road and its line runs along (sin d, cos d) from its start to its
// end, which is also the heading pi - d that the edge routine follows along
// it; its reference point is its middle.  Beyond the walls grass fields
// (drawn, not ground) reach out to the draw distance, with trees, a
// grandstand and a start gantry.
//
// Road points every ~2050 along the centre line carry the heading of travel.
// Paths (MAP1 folder): MAP1OPP.SPL three lanes of 144 points (the centre
// line, 700 inside and 700 outside, all on asphalt), point 0 on the start
// line, each point's +12 the computer cars' slow-down (45 % in the bends, 35 and 20 on
// the way in, 0 on the straights) and +52 the length to its segment's end;
// MAP1DIR.SPL a bend point at each bend's entry (arrow kind 0: a bend to
// the left); MAP1OST.SPL 18 obstacle places (cones inside the bends, tyre
// stacks outside them, barrels beside the start) whose +12 names the
// OSTACLES row; MAP1.PTH the animation paths of a balloon, a plane and the
// crowd; CAMERAS1.MCM 20 trackside cameras beside the road looking at it
// (the first one past the start gantry).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "mk_world.h"
#include "mkgame.h"

constexpr int MK_T2_CORNER_X = 80000, MK_T2_CORNER_Z = 36000;
constexpr int MK_T2_RADIUS = 20000;
// The cross-section: offsets from the centre line.
constexpr int MK_T2_ROAD_HALF = 2000, MK_T2_KERB_HALF = 2500, MK_T2_WALL_OFFSET = 6000;
constexpr int MK_T2_BEND_SECTORS = 16;
constexpr int MK_T2_PIECE_LENGTH = 4000, MK_T2_START_LENGTH = 2000;
enum MkT2Surface { MK_T2_ASPHALT = 0, MK_T2_GRASS = 1, MK_T2_KERB = 2 };
constexpr int MK_T2_WALL_HEIGHT = 400;
constexpr int MK_T2_ROAD_POINTS = 288;
constexpr int MK_T2_PATH_POINTS = 144;
constexpr int MK_T2_LANES = 3;
constexpr int MK_T2_CAMERAS = 20;
constexpr int MK_T2_FINISH_CAMERA = 4000;  // the first camera past the start line
constexpr int MK_T2_OBSTACLES = 18;
constexpr int MK_T2_FOG_INDEX = 184;  // a sky colour of the palette
double mk_t2_lap_length();

// A place on the centre line, s units after the start line (any s; one lap
// repeats): x, z and the heading of travel (along (sin, -cos)).
struct MkT2Pose {
    double x, z, heading;
};
MkT2Pose mk_t2_centre(double s);
// The point `offset` to the left of the centre line (toward the bends'
// centres) at s.
std::array<double, 2> mk_t2_beside(double s, double offset);
// Distance of a point from the centre line, and the same with a sign: above
// 0 to the left of the travel (toward the bends' centres).
double mk_t2_distance(double x, double z);
double mk_t2_offset(double x, double z);
// The sequel's heading rule for a ground vector (a, b).
double mk_t2_heading(double a, double b);

// The sequel's track palette (MAP%d.COL): 16-entry text banks below 128
// (bank 1 white, 2 yellow, 3 orange, 4 green, 5 cyan, 6 red, 7 light blue,
// 8 gold), the world's colours above; every entry distinct.  `night`
// darkens the world's colours and keeps the text banks.
MkPalette6 mk_t2_palette(bool night);

// The track's scene: its objects (the UNR's) and the pieces, walls and road
// points that name them.
struct MkT2Scene {
    std::vector<Bytes> objects;
    MkMap map;
};
MkT2Scene mk_t2_scene();

// The paths' points as written (path 0 of OPP is the progress path).
std::vector<MkSpline> mk_t2_opp_paths();
MkSpline mk_t2_dir_path();
MkSpline mk_t2_ost_path();

// MAP<n>.PTH: an i32 header word, then per node a 100-byte node (its byte 11
// names the path), three 48-byte channels (key count at +28: x, z, height),
// each followed by its 44-byte keys (+8 time, +12 value, +16 out-tangent,
// +20 in-tangent).
struct MkAnimKey {
    float time, value, out_tangent, in_tangent;
};
struct MkAnimNode {
    std::string name;  // up to 11 bytes at +0
    char path = '1';   // byte 11
    std::vector<MkAnimKey> channel[3];
};
Bytes mk_pth_bytes(int32_t header, const std::vector<MkAnimNode> &nodes);
// One channel of a keyframe file, the race's and the menu's alike: its
// 48-byte head with the key count word at +28, then 44 bytes a key (time,
// value, out and in tangent at +8..+20, the key's kind at +28).
void mk_put_key_channel(Bytes &b, const std::vector<MkAnimKey> &keys, int32_t count, int32_t kind);
std::vector<MkAnimNode> mk_t2_anim_nodes();

// CAMERAS<n>.MCM: i32 count, then 32-byte points: i32 x, height, z; f32
// pitch, yaw, roll; i32 kind; f32 zoom.
struct MkCameraPoint {
    int32_t x = 0, height = 0, z = 0;
    float pitch = 0, yaw = 0, roll = 0;
    int32_t kind = 0;
    float zoom = 0;
};
Bytes mk_mcm_bytes(const std::vector<MkCameraPoint> &points, int32_t count_word = -1);
std::vector<MkCameraPoint> mk_t2_cameras();

// MAP<n>DAT.DTR: TRACK_DATA, OSTACLES and ANIMATIONS.
std::string mk_t2_track_dtr_text(int track);
extern const char *const MK_T2_OBSTACLE_NAMES[3];

// Writes track 1 into a sequel folder (MAP1, MAP1L01 and MAP1L11) and copies
// it to tracks 2..7 (no night folder for tracks 5 and 7).
void mk_add_t2_tracks(MkGame &g);
