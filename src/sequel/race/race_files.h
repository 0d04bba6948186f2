// Readers of the track files a sequel race is set up from: the paths (.SPL:
// the computer cars' paths, the bend-arrow points, the obstacle places),
// the animation paths of the moving scenery (.PTH) and the trackside
// cameras (.MCM).  Each reads a logical file name (build/dec/...) straight
// into the memory image or the host's path table.  A missing file leaves
// the feature out silently; a file cut short, or whose numbers lie outside
// their ranges or would index outside their tables, is read up to there and
// one "tarvok 2: ..." line names it and says what is wrong.  Main thread only.
#pragma once

#include <cstdint>

#include "sequel/race/effects.h"
#include "sequel/runtime/guest_map.h"

// A path file is repeated {i32 point count, i32 head word, count x 56-byte
// points}.  The obstacle places hold at most this many points.
constexpr int T2_OST_MAX_POINTS = 64;

// Reads path after path, at most max_paths, into the T2SplineRecords at
// table + 36 i (points in new blocks; +0 the points, +28 the count, +32
// the head word): stops at a short read, a count outside 1..1023 or a
// block that cannot be had.  With check_next, a path one of whose points
// leads (+16) to a point outside the path is refused with a note, and the
// reading stops there.  The number of paths read.
int t2r_read_paths(const char *name, GuestAddr table, int max_paths, bool check_next);

// One whole path of 1..max_points points: a new T2SplineRecord block and
// its points, its address; 0 when the file holds none.
GuestAddr t2r_read_one_path(const char *name, int max_points);

// Sizes in the animation path file: an i32 header word, then per node a
// 100-byte node whose byte 11 names the path, and three 48-byte channels
// (the i32 at +28 the key count) each followed by its 44-byte keys (+8
// time, +12 value, +16 out-tangent, +20 in-tangent).
constexpr uint32_t T2_PTH_NODE_SIZE = 100;
constexpr uint32_t T2_PTH_NAME_BYTE = 11;
constexpr uint32_t T2_PTH_CHANNEL_SIZE = 48;
constexpr uint32_t T2_PTH_KEY_COUNT = 28;
constexpr uint32_t T2_PTH_KEY_SIZE = 44;

// The path number a node's name byte gives: "1".."9" 0..8, a lower-case
// letter c - 88, any other byte c - 56; -1 for a number outside 0..39
// ("0", punctuation below it, and from 40 up), whose node is read and
// dropped.
int t2r_anim_path_number(uint8_t c);

// Reads the animation paths into the table of T2_ANIM_PATHS paths (which
// the caller has cleared): each whole node of a kept number replaces its
// path, with the first 24 keys of each channel, and marks it loaded.  A
// short read ends the file (the node cut short is dropped); so does a
// channel of a negative key count, with a note.  The nodes kept.
int t2r_read_anim_paths(const char *name, T2AnimPath *paths);

// The trackside cameras: an i32 count 1..80, then that many 32-byte
// T2CameraPoints, read straight into the camera's points; its point count
// is set only when all were read.  The count set (0 when none).
int t2r_read_camera_points(const char *name, GuestAddr camera);
