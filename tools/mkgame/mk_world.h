// Writers of the world formats: .3DX objects, .UNR containers, .MMP cell
// maps, .MLB material libraries, .COL palettes, PCX pictures (and .BCK
// backdrops), .PKC overlays, .DTR and .TXT texts, .SPL splines, .MRK markers
// and gates, and .SMG see-through tables.  Each writes the layout its reader
// in src/world/ reads; the tests read every one back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mkgame.h"

// --- .3DX ---
struct MkFace {
    int16_t flags = 0;     // low byte: flat colour of an untextured face
    int16_t material = 0;  // material word: slot x 16
    int16_t sides = 4;
    int16_t refs[4] = {-1, -1, -1, -1};  // block vertex indices; written x 6 (negative as they are)
    int16_t normal[3] = {0, 0, 0};       // x 16384, pointing away from the visible side
};

struct MkBlock {
    int32_t radius = 0;
    int16_t centre_x = 0, centre_z = 0;
    int32_t flags = 0;
    std::string name;  // up to 16 bytes
    std::vector<std::array<int16_t, 3>> vertices;
    std::vector<std::array<int16_t, 2>> uv;           // empty = none
    std::vector<std::array<float, 3>> vertex_normals;  // empty = none
    bool has_part = false;
    int32_t pivot[3] = {0, 0, 0};
    std::vector<std::array<int16_t, 12>> keys;  // one per frame; written with the part record
    std::vector<MkFace> faces;
    std::vector<int> ground;                 // face indices of list 0 (padded with end marks to the face count)
    std::vector<std::vector<int>> lists;     // explicit lists 0..7 (empty = list 0 ground, list 1 the rest)
    int32_t vertex_count = -1;               // V written; -1 = vertices.size()
    int32_t face_count = -1;                 // F written; -1 = faces.size()
};

struct Mk3dx {
    int32_t frames = 0;
    std::vector<MkBlock> blocks;
};

// Where the writer put things, for tests that damage the bytes.
struct Mk3dxLayout {
    std::vector<int64_t> block;       // absolute block offsets
    std::vector<int64_t> first_face;  // block-relative offset of each block's first face (36 bytes each)
    std::vector<int64_t> part;        // absolute part record offsets (0 = none)
};

Bytes mk_3dx_bytes(const Mk3dx &obj, Mk3dxLayout *layout = nullptr);
// The unit normal (x 16384) of the plane through a, b and c (mesh
// coordinates), pointing away from the side the face is seen from: `seen`
// is any direction toward the viewer's side (the renderer culls a face whose
// stored normal points toward the camera).
std::array<int16_t, 3> mk_face_normal(const std::array<int16_t, 3> &a, const std::array<int16_t, 3> &b,
                                      const std::array<int16_t, 3> &c, const std::array<float, 3> &seen);

// --- .UNR ---
Bytes mk_unr_bytes(const std::vector<Bytes> &objects);

// --- .MMP ---
struct MkPiece {
    int32_t mesh = 0;
    int32_t x = 0, height = 0, y = 0;
    int32_t heading = 0;  // 1/2048 of a turn
    int32_t animation = 0;
    int32_t kind = 0;
    int layer = 0;
};
struct MkRoadPoint {
    float direction = 0;  // a heading: along (sin, -cos)
    int32_t x = 0, y = 0;
};
struct MkWall {
    float direction = 0;  // the wall runs along (sin, cos); (cos, -sin) is its normal
    int32_t ref_x = 0, ref_y = 0, start_x = 0, start_y = 0, end_x = 0, end_y = 0;
};
struct MkCell {
    int x = 128, y = 128;
    std::vector<MkPiece> pieces;  // written layer 0 first
    std::vector<MkRoadPoint> road;
    std::vector<MkWall> walls;
    // Counts written in place of the real ones (-1 = the real count).
    int32_t layer0_word = -1, layer1_word = -1, road_word = -1, wall_word = -1;
};
struct MkMap {
    std::vector<MkPiece> pieces;
    std::vector<MkRoadPoint> road;
    std::vector<MkWall> walls;
};
// Each record into the cell of its position (a wall: its reference point).
std::vector<MkCell> mk_bin_cells(const MkMap &map);
Bytes mk_mmp_bytes(const std::vector<MkCell> &cells);
int mk_cell_of(int32_t v);

// --- .MLB ---
struct MkMaterial {
    int32_t routine = 16;
    int32_t width = 0, height = 0;
    std::vector<Bytes> frames;     // none = no texture block
    int32_t frame_count_word = -1; // written in place of frames.size() (-1 = the real count)
};
Bytes mk_mlb_bytes(const std::vector<MkMaterial> &materials);

// --- Palettes and pictures ---
using MkPalette6 = std::array<uint8_t, 768>;  // 6-bit r, g, b
using MkPalette8 = std::array<uint8_t, 768>;  // 8-bit r, g, b
Bytes mk_col_bytes(const MkPalette6 &pal);
MkPalette8 mk_palette8(const MkPalette6 &pal);
// A PCX of w x h palette indices (rows top to bottom), run-length coded.
Bytes mk_pcx_bytes(int w, int h, const Bytes &pixels, const MkPalette8 &pal);
// A PCX header for w x h with `per_line` bytes per row, the row data as
// given (already run-length coded), the marker byte and the palette.
Bytes mk_pcx_coded(int w, int h, int per_line, const Bytes &coded, const MkPalette8 &pal);
// A .PKC from indices, -1 = transparent.
Bytes mk_pkc_bytes(const std::vector<int16_t> &pixels);
// The 64-row see-through table (16,384 bytes): row c (texel value) and
// column d (the index behind) give the palette entry nearest to the colour
// behind moved toward `tint` by c / 64.
Bytes mk_smg_bytes(const MkPalette6 &pal, const std::array<uint8_t, 3> &tint6);

// --- Texts ---
std::string mk_dtr_section(const std::string &name, const std::vector<std::string> &rows);
Bytes mk_txt_bytes(const std::vector<std::string> &lines);

// --- .SPL and .MRK ---
struct MkSplineNode {
    int32_t x = 0, y = 0, height = 0;  // the sequel's paths keep a point value (slow-down, arrow, row) at +12
    int32_t next = 0;
    int32_t in_x = 0, in_y = 0, out_x = 0, out_y = 0;
    int32_t length = 0;  // +52: the sequel's path length to the end of this point's segment
};
struct MkSpline {
    int32_t start = 0;
    std::vector<MkSplineNode> nodes;
    int32_t count_word = -1;  // written in place of nodes.size() (-1 = the real count)
};
Bytes mk_spl_bytes(const std::vector<MkSpline> &splines);
// A closed spline through the points (x, y, height), each node linked to the
// next and the last to the first, with handles at a third of each edge.
MkSpline mk_closed_spline(const std::vector<std::array<int32_t, 3>> &points, int32_t start = 0);

using MkMarkRecord = std::array<int32_t, 8>;
MkMarkRecord mk_marker(int32_t radius, int32_t shade, float speed, float slip, int32_t flags, int32_t x, int32_t y);
MkMarkRecord mk_gate(int32_t radius, int32_t bonus, int32_t x, int32_t y);
Bytes mk_mrk_bytes(const std::vector<MkMarkRecord> &records, int32_t count_word = -1);
