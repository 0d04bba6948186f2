// The sequel race's path, animation path and trackside camera files.
#include "sequel/race/race_files.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/bytes.h"
#include "platform/paths.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/guest.h"

namespace {

// The files are read as streams: a part of a record that is not there is a
// short read, which ends the file where it stands.
struct InFile {
    // Null when the file could not be opened. Reads then return nothing, just as at the end of a
    // file, so the readers test this member to tell a missing file from an empty one.
    FILE *f;
    explicit InFile(const char *name) : f(path_fopen(name, "rb")) {}
    ~InFile() {
        if (f) std::fclose(f);
    }
    // The destructor closes f, so a copy would close the same stream twice.
    InFile(const InFile &) = delete;
    InFile &operator=(const InFile &) = delete;
    // The bytes read of n (fewer at the end of the file).
    size_t take(void *dst, size_t n) { return f ? std::fread(dst, 1, n, f) : 0; }
    bool read(void *dst, size_t n) { return take(dst, n) == n; }
    bool read_i32(int32_t *v) {
        uint8_t b[4];
        if (!read(b, 4)) return false;
        *v = rd_i32(ByteSpan{b, 4}, 0);
        return true;
    }
    // A path's head {count, word}: 1 read, 0 at the end of the file, -1 cut.
    int head(int32_t *count, int32_t *word) {
        uint8_t b[8];
        // Asking for all 8 bytes at once separates a clean end from a cut one: 0 bytes means the
        // last path ended exactly here, while 5 bytes, say, means a head was begun and gives -1.
        const size_t n = take(b, 8);
        if (n == 0) return 0;
        if (n < 8) return -1;
        *count = rd_i32(ByteSpan{b, 8}, 0);
        *word = rd_i32(ByteSpan{b, 8}, 4);
        return 1;
    }
};

// The points of one path: the header's count checked, then the points read
// whole into a block of their own.  0 when any of it is missing; *cut when
// the file ended in them (the bytes there were written to *got).
GuestAddr read_points(InFile &in, int32_t count, std::vector<uint8_t> &bytes, size_t *got) {
    // The count must already be range-checked by the caller: a negative one would turn into a huge
    // unsigned size here. At 1023 points of 56 bytes the size is 57288.
    uint32_t size = (uint32_t)count * T2_SPLINE_NODE_SIZE;
    *got = size;
    GuestAddr points = t2_block_alloc(size);
    // *got still equals the full size here, so the callers' test for fewer bytes fails and they
    // don't report the file as cut short when it was the block that could not be had.
    if (!points) return 0;
    // The host copy outlives the call because t2r_read_paths checks the next-point links in it.
    // Resizing to the exact size leaves nothing of a longer earlier path behind.
    bytes.resize(size);
    *got = in.take(bytes.data(), size);
    if (*got != size) return 0;
    t2_guest_write(points, bytes.data(), size);
    return points;
}

// The first point whose next-point index leaves the path's own points, or -1.
int bad_next_point(const std::vector<uint8_t> &bytes, int32_t count) {
    ByteSpan s{bytes.data(), bytes.size()};
    for (int32_t i = 0; i < count; i++) {
        int32_t next = rd_i32(s, (uint64_t)i * T2_SPLINE_NODE_SIZE + T2NODE_NEXT.off);
        // Indices count from 0, so a path of 10 points may lead to 0..9 and a link to 10 is
        // already outside.
        if (next < 0 || next >= count) return i;
    }
    return -1;
}

// Sets just these three fields; the rest of the record keeps what it held. Callers come here last,
// once the points are in the memory image, so a refused path never gets its record filled.
void fill_spline(GuestAddr spline, GuestAddr points, int32_t count, int32_t head) {
    t2_set(spline, T2SPLINE_NODES_WORD, points);
    t2_set(spline, T2SPLINE_COUNT, count);
    t2_set(spline, T2SPLINE_HEAD, head);
}

}  // namespace

int t2r_read_paths(const char *name, GuestAddr table, int max_paths, bool check_next) {
    InFile in(name);
    std::vector<uint8_t> bytes;
    int paths = 0;
    // A file that could not be opened skips the loop and gives 0 paths without a note.
    while (in.f && paths < max_paths) {
        int32_t count, head;
        const int h = in.head(&count, &head);
        if (h <= 0) {
            // A result of 0 after at least one path is the normal end of the file and needs no
            // note.
            if (h < 0)
                std::fprintf(stderr, "tarvok 2: %s is cut short in the head of path %d; the paths from there are dropped\n",
                             name, paths);
            else if (paths == 0)
                std::fprintf(stderr, "tarvok 2: %s is empty (0 bytes); no path is read\n", name);
            break;
        }
        if (count < 1 || count > T2_SPLINE_MAX_NODES) {
            std::fprintf(stderr, "tarvok 2: %s: path %d claims %d points, outside 1..%d; the paths from there are dropped\n",
                         name, paths, (int)count, T2_SPLINE_MAX_NODES);
            break;
        }
        size_t got = 0;
        GuestAddr points = read_points(in, count, bytes, &got);
        if (!points) {
            if (got < (size_t)count * T2_SPLINE_NODE_SIZE)
                std::fprintf(stderr,
                             "tarvok 2: %s is cut short in path %d (%zu of the %zu bytes of its %d points); the paths "
                             "from there are dropped\n",
                             name, paths, got, (size_t)count * T2_SPLINE_NODE_SIZE, (int)count);
            break;
        }
        // The links can be checked only after the whole path is read, since a point may lead to a
        // later one. Paths accepted before a bad one stay in the table and in the count.
        if (check_next) {
            int bad = bad_next_point(bytes, count);
            if (bad >= 0) {
                std::fprintf(
                    stderr,
                    "tarvok 2: %s: point %d of path %d leads to point %d of %d; the paths from there are dropped\n",
                    name, bad, paths,
                    rd_i32(ByteSpan{bytes.data(), bytes.size()}, (uint64_t)bad * T2_SPLINE_NODE_SIZE + T2NODE_NEXT.off),
                    count);
                break;
            }
        }
        fill_spline(t2_spline(table, paths), points, count, head);
        paths++;
    }
    return paths;
}

// Reads a single head and its points; whatever follows them in the file is ignored.
GuestAddr t2r_read_one_path(const char *name, int max_points) {
    InFile in(name);
    if (!in.f) return 0;
    int32_t count, head;
    if (const int h = in.head(&count, &head); h != 1) {
        if (h == 0)
            std::fprintf(stderr, "tarvok 2: %s is empty (0 bytes); no path is read\n", name);
        else
            std::fprintf(stderr, "tarvok 2: %s is cut short before its path's head; it is not read\n", name);
        return 0;
    }
    if (count < 1 || count > max_points) {
        std::fprintf(stderr, "tarvok 2: %s: its path claims %d points, outside 1..%d; it is not read\n", name,
                     (int)count, max_points);
        return 0;
    }
    GuestAddr spline = t2_block_alloc(T2_SPLINE_SIZE);
    if (!spline) return 0;
    std::vector<uint8_t> bytes;
    size_t got = 0;
    GuestAddr points = read_points(in, count, bytes, &got);
    if (!points) {
        if (got < (size_t)count * T2_SPLINE_NODE_SIZE)
            std::fprintf(stderr, "tarvok 2: %s is cut short (%zu of the %zu bytes of its %d points); it is not read\n",
                         name, got, (size_t)count * T2_SPLINE_NODE_SIZE, (int)count);
        return 0;
    }
    fill_spline(spline, points, count, head);
    return spline;
}

// Both letter cases meet on the same numbers: 'a' (97 - 88) and 'A' (65 - 56) give 9, 'z' and 'Z'
// give 34. '0' gives -1 and is refused by the range test.
int t2r_anim_path_number(uint8_t c) {
    int n;
    if (c >= '0' && c <= '9')
        n = c - '1';
    else if (c >= 'a' && c <= 'z')
        n = c - 88;
    else
        n = c - 56;
    return n >= 0 && n < T2_ANIM_PATHS ? n : -1;
}

int t2r_read_anim_paths(const char *name, T2AnimPath *paths) {
    InFile in(name);
    if (!in.f) return 0;
    int32_t header;
    // The header's value is not used; reading it moves the stream to the first node. On failure, a
    // position of 0 means an empty file, while 1 to 3 bytes read have moved it.
    if (!in.read_i32(&header)) {
        std::fprintf(stderr, "tarvok 2: %s %s; no animation path is read\n", name,
                     std::ftell(in.f) == 0 ? "is empty (0 bytes)" : "is cut short before its first node");
        return 0;
    }
    int kept = 0;
    uint8_t node[T2_PTH_NODE_SIZE], channel[T2_PTH_CHANNEL_SIZE], key[T2_PTH_KEY_SIZE];
    // Counts the nodes met, from 0, dropped ones included, so the note below names the node's
    // place in the file; kept counts just those stored.
    for (int read = 0;; read++) {
        const size_t got = in.take(node, sizeof node);
        if (got == 0) break;  // the end of the file, between nodes
        bool whole = got == sizeof node;
        // The node is gathered aside and kept only once it was read whole.
        T2AnimPath path{};
        for (int c = 0; c < 3 && whole; c++) {
            if (!in.read(channel, sizeof channel)) {
                whole = false;
                break;
            }
            int32_t keys = rd_i32(ByteSpan{channel, sizeof channel}, T2_PTH_KEY_COUNT);
            // Without a valid key count the start of the next channel is unknown, so reading can't
            // go on. Nodes stored earlier stay.
            if (keys < 0) {
                std::fprintf(stderr, "tarvok 2: %s: a channel of %d keys; the animation paths from there are dropped\n",
                             name, keys);
                return kept;
            }
            T2AnimChannel &ch = path.channel[c];
            ch.count = keys < T2_ANIM_KEYS ? keys : T2_ANIM_KEYS;
            // Runs over the file's count, not the clamped one: with 30 keys, 24 are stored and the
            // other 6 are still read, so that the stream stands at the next channel.
            for (int32_t k = 0; k < keys; k++) {
                if (!in.read(key, sizeof key)) {
                    whole = false;
                    break;
                }
                if (k >= T2_ANIM_KEYS) continue;
                ByteSpan s{key, sizeof key};
                ch.time[k] = rd_f32(s, 8);
                ch.value[k] = rd_f32(s, 12);
                ch.start_slope[k] = rd_f32(s, 16);
                ch.end_slope[k] = rd_f32(s, 20);
            }
        }
        if (!whole) {
            std::fprintf(stderr, "tarvok 2: %s is cut short in its node %d; it and what follows are dropped\n", name,
                         read);
            break;
        }
        int n = t2r_anim_path_number(node[T2_PTH_NAME_BYTE]);
        // Tested only after the three channels were read, which leaves the stream at the next
        // node.
        if (n < 0) continue;
        path.loaded = 1;
        // When two nodes give the same number the later one wins, yet both are counted, so the
        // result can exceed the number of distinct paths.
        paths[n] = path;
        kept++;
    }
    return kept;
}

int t2r_read_camera_points(const char *name, GuestAddr camera) {
    InFile in(name);
    if (!in.f) return 0;
    int32_t count;
    if (!in.read_i32(&count)) {
        std::fprintf(stderr, "tarvok 2: %s %s; no trackside camera is used\n", name,
                     std::ftell(in.f) == 0 ? "is empty (0 bytes)" : "is cut short before its camera count");
        return 0;
    }
    if (count < 1 || count > T2_CAMERA_POINTS) {
        std::fprintf(stderr, "tarvok 2: %s claims %d trackside cameras, outside 1..%d; none is used\n", name,
                     (int)count, T2_CAMERA_POINTS);
        return 0;
    }
    // Sized for the largest count allowed, so the range check above is what keeps the read inside
    // this buffer.
    uint8_t bytes[T2_CAMERA_POINTS * T2_CAMERA_POINT_SIZE];
    size_t want = (size_t)count * T2_CAMERA_POINT_SIZE;
    size_t got = in.take(bytes, want);
    // Even a short read is copied into the camera's points; the point count is left as it was in
    // that case.
    t2_guest_write(t2_camera_point(camera, 0), bytes, (uint32_t)got);
    if (got != want) {
        std::fprintf(stderr, "tarvok 2: %s is cut short (%zu of the %zu bytes of its %d cameras); none is used\n", name,
                     got, want, (int)count);
        return 0;
    }
    t2_set(camera, T2CAM_POINT_COUNT, count);
    return count;
}
