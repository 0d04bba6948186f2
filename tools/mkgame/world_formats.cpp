// Writers of the world formats (see mk_world.h).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "mk_world.h"

namespace {

// Keeps the low 16 bits, so a value outside the int16 range wraps instead of failing.
void put_i16(Bytes &b, int v) { mk_put_u16(b, (uint32_t)(uint16_t)(int16_t)v); }
// Patches bytes that already exist, which lets the writers reserve a header or table first and
// fill in offsets once they are known. It does not grow the vector.
void set_i32(Bytes &b, size_t at, int32_t v) {
    for (int i = 0; i < 4; i++) b[at + (size_t)i] = (uint8_t)((uint32_t)v >> (8 * i));
}
void set_u16(Bytes &b, size_t at, uint32_t v) {
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}
void pad_to(Bytes &b, size_t n) {
    if (b.size() < n) b.resize(n, 0);
}

}  // namespace

// Takes the cross product of edges a-b and a-c and scales it to a length of 16384, which stands
// for 1.0. The sign is chosen so that the normal does not point along `seen`. For a = (0,0,0), b =
// (1,0,0), c = (0,1,0) and seen = (0,0,1) the product is (0,0,1), which is flipped to
// (0,0,-16384).
std::array<int16_t, 3> mk_face_normal(const std::array<int16_t, 3> &a, const std::array<int16_t, 3> &b,
                                      const std::array<int16_t, 3> &c, const std::array<float, 3> &seen) {
    double u[3], v[3], n[3];
    for (int i = 0; i < 3; i++) {
        u[i] = (double)b[i] - a[i];
        v[i] = (double)c[i] - a[i];
    }
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Corners on one line, or repeated corners, have no normal; this also avoids dividing by zero.
    if (len == 0) return {0, 0, 0};
    // A negative length turns all three components round in the divisions below.
    if (n[0] * seen[0] + n[1] * seen[1] + n[2] * seen[2] > 0) len = -len;
    return {(int16_t)std::lround(n[0] / len * 16384.0), (int16_t)std::lround(n[1] / len * 16384.0),
            (int16_t)std::lround(n[2] / len * 16384.0)};
}

// Lays out a 24-byte header, a table of block offsets, then each block: its 120-byte header,
// faces, face lists, vertices, and optional texture coordinates, vertex normals and part. Two
// kinds of offset are mixed: face lists and their entries count from the block's start, while the
// block table and the vertex, coordinate, normal and part offsets count from the start of the
// whole output.
Bytes mk_3dx_bytes(const Mk3dx &obj, Mk3dxLayout *layout) {
    Bytes b(16, 0);
    mk_put_i32(b, obj.frames);
    mk_put_i32(b, (int32_t)obj.blocks.size());
    size_t table = b.size();
    b.resize(table + 4 * obj.blocks.size(), 0);
    // Clears results from an earlier call, since the loop below appends to these vectors.
    if (layout) *layout = Mk3dxLayout{};
    for (size_t bi = 0; bi < obj.blocks.size(); bi++) {
        const MkBlock &k = obj.blocks[bi];
        size_t block = b.size();
        set_i32(b, table + 4 * bi, (int32_t)block);
        b.resize(block + 120, 0);
        set_i32(b, block + 0, k.radius);
        set_u16(b, block + 4, (uint16_t)k.centre_x);
        set_u16(b, block + 8, (uint16_t)k.centre_z);
        // Negative count fields mean "use the real number"; zero or more is written unchanged, so
        // the header can deliberately differ from the data.
        set_i32(b, block + 16, k.vertex_count >= 0 ? k.vertex_count : (int32_t)k.vertices.size());
        set_i32(b, block + 20, k.face_count >= 0 ? k.face_count : (int32_t)k.faces.size());
        set_i32(b, block + 24, k.flags);
        // The name fills bytes 104 to 119 of the header. Longer names are cut, and one of 16
        // characters leaves no zero after it.
        for (size_t i = 0; i < k.name.size() && i < 16; i++) b[block + 104 + i] = (uint8_t)k.name[i];
        // Faces right after the header: their offsets are 16-bit and block-relative.
        size_t first_face = 120;
        // Keeps each face offset within 16 bits and below the 0xFFFF end mark. At 36 bytes a face,
        // 1816 faces reach 65496 and pass, while 1817 reach 65532 and throw.
        if (first_face + 36 * k.faces.size() > 0xFFF0) throw std::runtime_error("mk_3dx_bytes: too many faces in a block");
        for (const MkFace &f : k.faces) {
            size_t at = b.size();
            b.resize(at + 36, 0);
            set_u16(b, at + 2, (uint16_t)f.flags);
            set_u16(b, at + 4, (uint16_t)f.material);
            set_u16(b, at + 6, (uint16_t)f.sides);
            // A vertex index is stored as a byte offset into the vertex array, whose entries are 6
            // bytes: vertex 5 becomes 30. Negative references are kept as they are.
            for (int c = 0; c < 4; c++) set_u16(b, at + 8 + 2 * c, (uint16_t)(int16_t)(f.refs[c] < 0 ? f.refs[c] : f.refs[c] * 6));
            set_u16(b, at + 20, (uint16_t)f.normal[0]);
            set_u16(b, at + 24, (uint16_t)f.normal[1]);
            set_u16(b, at + 28, (uint16_t)f.normal[2]);
        }
        // Face lists.
        std::vector<std::vector<int>> lists = k.lists;
        // With no explicit lists, list 0 is the ground faces and list 1 is every face not named
        // there, in face order.
        if (lists.empty()) {
            lists.resize(2);
            lists[0] = k.ground;
            std::vector<bool> in_ground(k.faces.size(), false);
            for (int g : k.ground)
                if (g >= 0 && (size_t)g < k.faces.size()) in_ground[(size_t)g] = true;
            for (size_t i = 0; i < k.faces.size(); i++)
                if (!in_ground[i]) lists[1].push_back((int)i);
        }
        // The header has eight list slots, from byte 40 to byte 71. Further lists are dropped, and
        // an empty list leaves its offset at zero.
        for (size_t li = 0; li < lists.size() && li < 8; li++) {
            if (lists[li].empty()) continue;
            set_i32(b, block + 40 + 4 * li, (int32_t)(b.size() - block));
            // Entries are byte offsets from the block start, not indices: face 2 is written as 120
            // + 72 = 192.
            for (int f : lists[li]) mk_put_u16(b, (uint32_t)(first_face + 36 * (size_t)f));
            mk_put_u16(b, 0xFFFF);
            // The ground list is read for as many entries as the block has
            // faces, past its end mark: pad it so that no later list's
            // entries are read as ground faces.
            for (size_t pad = lists[li].size() + 1; li == 0 && pad < k.faces.size(); pad++) mk_put_u16(b, 0xFFFF);
        }
        // The lists are made of 16-bit words, so the size may be 2 past a multiple of 4; rounding
        // up puts the vertices on a 4-byte boundary.
        pad_to(b, (b.size() + 3) & ~size_t(3));
        set_i32(b, block + 28, (int32_t)b.size());
        for (const auto &v : k.vertices)
            for (int c = 0; c < 3; c++) put_i16(b, v[c]);
        if (!k.uv.empty()) {
            set_i32(b, block + 36, (int32_t)b.size());
            for (const auto &t : k.uv) {
                put_i16(b, t[0]);
                put_i16(b, t[1]);
                // The zero third word makes each entry 6 bytes, the same stride as a vertex.
                put_i16(b, 0);
            }
        }
        if (!k.vertex_normals.empty()) {
            // Vertices and coordinates take 6 bytes each, so an odd total would leave the count
            // and floats off a 4-byte boundary.
            pad_to(b, (b.size() + 3) & ~size_t(3));
            set_i32(b, block + 32, (int32_t)b.size());
            mk_put_i32(b, (int32_t)k.vertex_normals.size());
            for (const auto &n : k.vertex_normals)
                for (int c = 0; c < 3; c++) mk_put_f32(b, n[c]);
        }
        // Stays 0 when the block has no part, and that 0 is what the layout reports.
        size_t part = 0;
        if (k.has_part) {
            part = b.size();
            set_i32(b, block + 12, (int32_t)part);
            // The part is 16 zero bytes, the three pivot words, then 48 bytes per key: twelve
            // 16-bit words and 24 zero bytes.
            b.resize(part + 16, 0);
            for (int c = 0; c < 3; c++) mk_put_i32(b, k.pivot[c]);
            for (const auto &key : k.keys) {
                for (int w = 0; w < 12; w++) put_i16(b, key[w]);
                b.resize(b.size() + 24, 0);
            }
        }
        // The block and part positions count from the start of the output, but first_face is
        // relative to its block.
        if (layout) {
            layout->block.push_back((int64_t)block);
            layout->first_face.push_back((int64_t)first_face);
            layout->part.push_back((int64_t)part);
        }
    }
    return b;
}

// Start offsets count from the first object byte, not from the start of the file. Objects of 100
// and 60 bytes give the words 160, 2, 0, 100, and the data begins at byte 16.
Bytes mk_unr_bytes(const std::vector<Bytes> &objects) {
    Bytes blob;
    std::vector<int32_t> starts;
    for (const Bytes &o : objects) {
        starts.push_back((int32_t)blob.size());
        blob.insert(blob.end(), o.begin(), o.end());
    }
    Bytes b;
    mk_put_u32(b, (uint32_t)blob.size());
    mk_put_i32(b, (int32_t)objects.size());
    for (int32_t s : starts) mk_put_i32(b, s);
    b.insert(b.end(), blob.begin(), blob.end());
    return b;
}

// Cells are 8192 units wide and coordinate 0 falls in cell 128; -1 gives 127. Coordinates from
// -1048576 to 1048575 map to cells 0 to 255. The sum is done in 64 bits so that large coordinates
// cannot overflow.
int mk_cell_of(int32_t v) { return (int)(((int64_t)v + 0x100000) >> 13); }

// Cells come out in the order they are first touched: pieces, then road points, then walls. A wall
// is filed under its reference point alone, even if its ends lie in other cells.
std::vector<MkCell> mk_bin_cells(const MkMap &map) {
    std::vector<MkCell> cells;
    // The returned reference may dangle after the next push_back into `cells`, so each one is used
    // at once and not kept.
    auto cell = [&](int32_t x, int32_t y) -> MkCell & {
        int cx = mk_cell_of(x), cy = mk_cell_of(y);
        for (MkCell &c : cells)
            if (c.x == cx && c.y == cy) return c;
        cells.push_back(MkCell{});
        cells.back().x = cx;
        cells.back().y = cy;
        return cells.back();
    };
    for (const MkPiece &p : map.pieces) cell(p.x, p.y).pieces.push_back(p);
    for (const MkRoadPoint &r : map.road) cell(r.x, r.y).road.push_back(r);
    for (const MkWall &w : map.walls) cell(w.ref_x, w.ref_y).walls.push_back(w);
    return cells;
}

// The output starts with 256 row offsets indexed by y. Each used row has a table of 256 cell
// offsets indexed by x, and zero marks a row or cell that is absent. All offsets count from the
// start of the output.
Bytes mk_mmp_bytes(const std::vector<MkCell> &cells) {
    Bytes b(1024, 0);
    // Row tables first, then the cells with their lists.
    std::vector<int> rows;
    for (const MkCell &c : cells) {
        // Checked before anything is written, because x and y index the tables directly.
        if (c.x < 0 || c.x > 255 || c.y < 0 || c.y > 255) throw std::runtime_error("mk_mmp_bytes: cell outside the map");
        bool seen = false;
        for (int r : rows) seen = seen || r == c.y;
        if (!seen) rows.push_back(c.y);
    }
    std::vector<size_t> row_at(256, 0);
    for (int r : rows) {
        row_at[(size_t)r] = b.size();
        set_i32(b, 4 * (size_t)r, (int32_t)b.size());
        b.resize(b.size() + 1024, 0);
    }
    for (const MkCell &c : cells) {
        size_t at = b.size();
        set_i32(b, row_at[(size_t)c.y] + 4 * (size_t)c.x, (int32_t)at);
        // Layer 0 pieces go first and all others after, keeping their order within each group. The
        // two counts in the cell header are what tells the groups apart.
        std::vector<const MkPiece *> order;
        int n0 = 0, n1 = 0;
        for (const MkPiece &p : c.pieces)
            if (p.layer == 0) order.push_back(&p), n0++;
        for (const MkPiece &p : c.pieces)
            if (p.layer != 0) order.push_back(&p), n1++;
        if (n0 + n1 > 64 || c.road.size() > 255 || c.walls.size() > 255)
            throw std::runtime_error("mk_mmp_bytes: a cell holds too many records");
        // Pieces follow this 40-byte header directly, 64 bytes each, and get no offset of their
        // own; the road and wall offsets are filled in below, even for empty lists.
        b.resize(at + 40, 0);
        // Here too a negative word selects the real count, and other values override it without
        // changing the records written.
        set_i32(b, at + 20, c.layer0_word >= 0 ? c.layer0_word : n0);
        set_i32(b, at + 24, c.layer1_word >= 0 ? c.layer1_word : n1);
        set_i32(b, at + 28, c.road_word >= 0 ? c.road_word : (int32_t)c.road.size());
        set_i32(b, at + 32, c.wall_word >= 0 ? c.wall_word : (int32_t)c.walls.size());
        for (const MkPiece *p : order) {
            size_t q = b.size();
            b.resize(q + 64, 0);
            set_i32(b, q + 0, p->mesh);
            set_i32(b, q + 8, p->x);
            set_i32(b, q + 12, p->height);
            set_i32(b, q + 16, p->y);
            set_i32(b, q + 24, p->heading);
            set_i32(b, q + 32, p->animation);
            set_i32(b, q + 60, p->kind);
        }
        set_i32(b, at + 8, (int32_t)b.size());
        for (const MkRoadPoint &r : c.road) {
            mk_put_f32(b, r.direction);
            mk_put_i32(b, r.x);
            mk_put_i32(b, r.y);
        }
        set_i32(b, at + 12, (int32_t)b.size());
        for (const MkWall &w : c.walls) {
            mk_put_f32(b, w.direction);
            mk_put_i32(b, w.ref_x);
            mk_put_i32(b, w.ref_y);
            mk_put_i32(b, w.start_x);
            mk_put_i32(b, w.start_y);
            mk_put_i32(b, w.end_x);
            mk_put_i32(b, w.end_y);
        }
    }
    return b;
}

// One 16-byte entry per material comes first, followed by the frame blocks. A block holds the
// frame count, a zero word, the frame offsets and the frame data, with offsets counted from the
// start of the output.
Bytes mk_mlb_bytes(const std::vector<MkMaterial> &materials) {
    Bytes b(16 * materials.size(), 0);
    for (size_t i = 0; i < materials.size(); i++) {
        const MkMaterial &m = materials[i];
        set_i32(b, 16 * i + 0, m.routine);
        set_i32(b, 16 * i + 8, m.width);
        set_i32(b, 16 * i + 12, m.height);
        // A material without frames keeps a zero block offset.
        if (m.frames.empty()) continue;
        size_t block = b.size();
        set_i32(b, 16 * i + 4, (int32_t)block);
        mk_put_i32(b, m.frame_count_word >= 0 ? m.frame_count_word : (int32_t)m.frames.size());
        mk_put_i32(b, 0);
        size_t offsets = b.size();
        b.resize(offsets + 4 * m.frames.size(), 0);
        for (size_t f = 0; f < m.frames.size(); f++) {
            set_i32(b, offsets + 4 * f, (int32_t)b.size());
            b.insert(b.end(), m.frames[f].begin(), m.frames[f].end());
        }
    }
    return b;
}

Bytes mk_col_bytes(const MkPalette6 &pal) { return Bytes(pal.begin(), pal.end()); }

// Widens 6-bit components to 8 bits by shifting, so 63 becomes 252 and not 255. Bits above the low
// six are dropped.
MkPalette8 mk_palette8(const MkPalette6 &pal) {
    MkPalette8 out{};
    for (size_t i = 0; i < 768; i++) out[i] = (uint8_t)((pal[i] & 63) << 2);
    return out;
}

// Wraps run-coded data in a PCX header and a trailing 256-colour palette. The data is copied
// without being checked against w, h or per_line, so a caller can pass lines that do not fit the
// stated size.
Bytes mk_pcx_coded(int w, int h, int per_line, const Bytes &coded, const MkPalette8 &pal) {
    // Made at its whole size and filled in place: growing a vector of 128
    // bytes trips GCC 12's -Warray-bounds at -O3 (a false warning).
    Bytes b(128 + coded.size() + 1 + pal.size(), 0);
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    // PCX stores the last column and row, not the size: a width of 320 is written as 319.
    set_u16(b, 8, (uint32_t)(w - 1));
    set_u16(b, 10, (uint32_t)(h - 1));
    b[65] = 1;
    set_u16(b, 66, (uint32_t)per_line);
    auto at = std::copy(coded.begin(), coded.end(), b.begin() + 128);
    *at++ = 0x0C;
    std::copy(pal.begin(), pal.end(), at);
    return b;
}

// Codes each row separately, so no run crosses a line end. A count byte has its top two bits set
// and leaves six for the length, hence the limit of 63. Five pixels of 7 become 197, 7. `pixels`
// must hold at least w * h bytes.
Bytes mk_pcx_bytes(int w, int h, const Bytes &pixels, const MkPalette8 &pal) {
    Bytes b;
    for (int y = 0; y < h; y++) {
        const uint8_t *row = pixels.data() + (size_t)y * (size_t)w;
        for (int x = 0; x < w;) {
            int run = 1;
            while (x + run < w && run < 63 && row[x + run] == row[x]) run++;
            // A lone pixel of 192 or more would be read as a count, so it is written as a run of
            // one: 200 becomes 193, 200.
            if (run > 1 || row[x] >= 192) {
                b.push_back((uint8_t)(192 | run));
                b.push_back(row[x]);
            } else {
                b.push_back(row[x]);
            }
            x += run;
        }
    }
    return mk_pcx_coded(w, h, w, b, pal);
}

// Splits the pixels into alternating stretches of negative and non-negative values. A negative
// stretch is only a negated length; the other kind is its length followed by one byte per pixel.
// The input -1, -1, 5, 6 gives the word -2, the word 2, then bytes 5 and 6. Stretches can run
// across image rows, since no width is known here.
Bytes mk_pkc_bytes(const std::vector<int16_t> &pixels) {
    Bytes b;
    size_t i = 0;
    while (i < pixels.size()) {
        size_t j = i;
        if (pixels[i] < 0) {
            while (j < pixels.size() && pixels[j] < 0) j++;
            mk_put_i32(b, -(int32_t)(j - i));
        } else {
            while (j < pixels.size() && pixels[j] >= 0) j++;
            mk_put_i32(b, (int32_t)(j - i));
            for (size_t k = i; k < j; k++) b.push_back((uint8_t)pixels[k]);
        }
        i = j;
    }
    return b;
}

// Builds 64 rows of 256 palette indices. Row c mixes each colour with c/64 of the tint and stores
// the nearest palette entry, so row 0 has no tint and row 63 stops at 63/64 of it.
Bytes mk_smg_bytes(const MkPalette6 &pal, const std::array<uint8_t, 3> &tint6) {
    Bytes b(64 * 256, 0);
    for (int c = 0; c < 64; c++) {
        double a = c / 64.0;
        for (int d = 0; d < 256; d++) {
            double want[3];
            for (int k = 0; k < 3; k++) want[k] = pal[3 * (size_t)d + (size_t)k] * (1 - a) + tint6[(size_t)k] * a;
            int best = 0;
            double best_e = 1e30;
            for (int e = 0; e < 256; e++) {
                double err = 0;
                for (int k = 0; k < 3; k++) {
                    double diff = pal[3 * (size_t)e + (size_t)k] - want[k];
                    err += diff * diff;
                }
                // The strict comparison keeps the lowest index on a tie, so duplicate palette
                // colours all map to the first of them, even in row 0.
                if (err < best_e) {
                    best_e = err;
                    best = e;
                }
            }
            b[(size_t)c * 256 + (size_t)d] = (uint8_t)best;
        }
    }
    return b;
}

std::string mk_dtr_section(const std::string &name, const std::vector<std::string> &rows) {
    std::string s = name + "\r\n";
    for (const std::string &r : rows) s += "  " + r + "\r\n";
    s += "END_LIST\r\n";
    return s;
}

Bytes mk_txt_bytes(const std::vector<std::string> &lines) {
    std::string s;
    for (const std::string &l : lines) s += l + "\r\n";
    return mk_bytes(s);
}

// Splines follow one another with no overall count. Each is two words and then 14 words, or 56
// bytes, per node, with the unused words written as zero.
Bytes mk_spl_bytes(const std::vector<MkSpline> &splines) {
    Bytes b;
    for (const MkSpline &s : splines) {
        mk_put_i32(b, s.count_word >= 0 ? s.count_word : (int32_t)s.nodes.size());
        mk_put_i32(b, s.start);
        for (const MkSplineNode &n : s.nodes) {
            mk_put_i32(b, 0);
            mk_put_i32(b, n.x);
            mk_put_i32(b, n.y);
            mk_put_i32(b, n.height);
            mk_put_i32(b, n.next);
            mk_put_i32(b, n.in_x);
            mk_put_i32(b, n.in_y);
            mk_put_i32(b, 0);
            mk_put_i32(b, n.out_x);
            mk_put_i32(b, n.out_y);
            for (int i = 0; i < 3; i++) mk_put_i32(b, 0);
            mk_put_i32(b, n.length);
        }
    }
    return b;
}

// Links the points into a ring, the last leading back to the first, and sets each node's handles a
// third of the way towards its neighbours. With x = 0, next x = 300 and previous x = -90, out_x is
// 100 and in_x is -30. No points give no nodes, and the node length is not computed here.
MkSpline mk_closed_spline(const std::vector<std::array<int32_t, 3>> &points, int32_t start) {
    MkSpline s;
    s.start = start;
    size_t n = points.size();
    for (size_t i = 0; i < n; i++) {
        const auto &p = points[i];
        const auto &next = points[(i + 1) % n];
        // Adding n before subtracting 1 keeps the unsigned index from wrapping at i = 0.
        const auto &prev = points[(i + n - 1) % n];
        MkSplineNode node;
        node.x = p[0];
        node.y = p[1];
        node.height = p[2];
        node.next = (int32_t)((i + 1) % n);
        node.out_x = (int32_t)std::lround(p[0] + (next[0] - p[0]) / 3.0);
        node.out_y = (int32_t)std::lround(p[1] + (next[1] - p[1]) / 3.0);
        node.in_x = (int32_t)std::lround(p[0] - (p[0] - prev[0]) / 3.0);
        node.in_y = (int32_t)std::lround(p[1] - (p[1] - prev[1]) / 3.0);
        s.nodes.push_back(node);
    }
    return s;
}

MkMarkRecord mk_marker(int32_t radius, int32_t shade, float speed, float slip, int32_t flags, int32_t x, int32_t y) {
    MkMarkRecord r{};
    r[0] = radius;
    r[1] = shade;
    // The record is made of integer words, so speed and slip are stored as float bit patterns;
    // assigning them would round them to whole numbers.
    std::memcpy(&r[2], &speed, 4);
    std::memcpy(&r[3], &slip, 4);
    r[4] = flags;
    r[5] = x;
    r[7] = y;
    return r;
}

// Uses the same word positions as mk_marker for radius and place, but word 4 holds the bonus
// instead of flags, and words 1 to 3 stay zero.
MkMarkRecord mk_gate(int32_t radius, int32_t bonus, int32_t x, int32_t y) {
    MkMarkRecord r{};
    r[0] = radius;
    r[4] = bonus;
    r[5] = x;
    r[7] = y;
    return r;
}

// A count_word of zero or more replaces the real count, while all records are still written.
Bytes mk_mrk_bytes(const std::vector<MkMarkRecord> &records, int32_t count_word) {
    Bytes b;
    mk_put_i32(b, count_word >= 0 ? count_word : (int32_t)records.size());
    for (const MkMarkRecord &r : records)
        for (int32_t w : r) mk_put_i32(b, w);
    return b;
}
