// PCX and .PKC pictures, and the high-resolution name rule.
#include "world/picture.h"

#include <cstdio>
#include <cstring>

#include "platform/bytes.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "world/file_bytes.h"

namespace {

// A returned name lives in a ring of four buffers: it survives the next three calls and is
// overwritten by the fourth, so a caller that needs it longer must copy it.
constexpr int kNameBuffers = 4;
constexpr int kNameSize = 600;

struct PictureRun {
    char names[kNameBuffers][kNameSize] = {};
    int next = 0;
};
PictureRun g_pic;

// Every setting other than 2 counts as 1, so the buffers filled here hold either 64000 or 256000
// entries.
int screen_scale() { return g_geom.scale == 2 ? 2 : 1; }

// The header fields both readers use.
struct PcxHeader {
    // Both corners are inclusive: xmin 0 and xmax 319 make 320 pixels. per_line can exceed that
    // width; the surplus is row padding, which the callbacks drop.
    int xmin, ymin, xmax, ymax, per_line;
};
PcxHeader pcx_header(ByteSpan s) {
    return {rd_u16(s, 4), rd_u16(s, 6), rd_u16(s, 8), rd_u16(s, 10), rd_u16(s, 66)};
}

// Run-length decoding of PCX rows from offset 128 to `data_end`.  Each row is
// `per_line` pixels; `put(x, y, value)` gets every pixel of rows 0..rows-1.
// Gives the rows decoded whole (fewer than `rows` when the data runs out).
template <typename Put>
int decode_rows(const uint8_t *bytes, int64_t data_end, int per_line, int rows, Put put) {
    int64_t at = 128;
    int whole = 0;
    for (int y = 0; y < rows && at < data_end; y++) {
        int x = 0;
        while (x < per_line && at < data_end) {
            uint8_t b = bytes[at++];
            int count = 1;
            uint8_t value = b;
            // Byte 0xC5 is 197, and 197 & 63 = 5, so the next byte is written five times. 0xC0
            // gives a count of 0: both bytes are used up and nothing is written. A pixel value of
            // 192 or more therefore has to be stored as a run, if only of length one.
            if (b >= 192) {
                count = b & 63;
                // A run byte with no value after it ends the data; x stays short of per_line, so
                // this row is not counted as whole.
                if (at >= data_end) break;
                value = bytes[at++];
            }
            // A run is cut at the row's end and its rest is dropped, not carried into the next
            // row.
            for (int i = 0; i < count && x < per_line; i++, x++) put(x, y, value);
        }
        if (x >= per_line) whole = y + 1;
    }
    return whole;
}

}  // namespace

void pic_reset_run() { g_pic = PictureRun{}; }

// A null name is treated as an empty one. Only a capital 'L' directly before the last dot is
// changed, so at scale 2 "SKYL.PCX" becomes "SKYH.PCX" while "SKYl.PCX" stays. The test dot > out
// keeps dot[-1] inside the buffer.
const char *pic_hires_name(const char *name) {
    char *out = g_pic.names[g_pic.next];
    g_pic.next = (g_pic.next + 1) % kNameBuffers;
    std::snprintf(out, kNameSize, "%s", name ? name : "");
    if (screen_scale() == 2) {
        char *dot = std::strrchr(out, '.');
        if (dot && dot > out && dot[-1] == 'L') dot[-1] = 'H';
    }
    return out;
}

// Fills *pic only on success; every failure leaves it untouched. The name is used as given,
// without the high-resolution rule.
int pic_load_pcx_rgb(RgbPicture *pic, const char *path) {
    uint8_t *bytes = nullptr;
    int64_t length = 0;
    if (world_read_file(path, &bytes, &length) != WORLD_READ_OK) return -1;
    PcxHeader hd = pcx_header({bytes, (uint64_t)length});
    // The length test comes first because the later tests and the palette offset rely on it. The
    // extent limit keeps each side at 4096 pixels or fewer, so the pixel block is at most about 50
    // MB.
    if (length < PIC_MIN_FILE || bytes[0] != 0x0A || hd.xmax - hd.xmin > PIC_MAX_EXTENT ||
        hd.ymax - hd.ymin > PIC_MAX_EXTENT || hd.xmax < hd.xmin || hd.ymax < hd.ymin) {
        mem_free(bytes);
        return -1;
    }
    int w = hd.xmax - hd.xmin + 1, h = hd.ymax - hd.ymin + 1;
    uint8_t *pixels = (uint8_t *)mem_calloc((size_t)w * (size_t)h, 3);
    if (!pixels) {
        mem_free(bytes);
        return -1;
    }
    // The palette is the last 768 bytes. Decoding stops before length - 769, so the marker byte
    // ahead of the palette is never taken for pixel data.
    const uint8_t *pal = bytes + length - 768;
    // The rows stop at the picture's height, whatever data follows.
    const int whole = decode_rows(bytes, length - 769, hd.per_line, h, [&](int x, int y, uint8_t v) {
        if (x >= w) return;
        uint8_t *p = pixels + 3 * ((size_t)y * (size_t)w + (size_t)x);
        p[0] = pal[3 * v];
        p[1] = pal[3 * v + 1];
        p[2] = pal[3 * v + 2];
    });
    // Rows that run out before the palette: the file was cut short.
    if (whole < h && world_first_saying(path))
        std::fprintf(stderr, "note: %s is cut short: %d of its %d rows; the rest stays black\n", path, whole, h);
    mem_free(bytes);
    pic->width = w;
    pic->height = h;
    pic->pixels = pixels;
    return 0;
}

// Returns 0 before touching either buffer when the file is unreadable or too short. Otherwise the
// palette is always filled, even if no row is decoded, and pixels the picture does not cover keep
// the caller's values.
int pic_load_pcx_indexed(const char *path, uint8_t *pixels, uint32_t *palette) {
    uint8_t *bytes = nullptr;
    int64_t length = 0;
    if (world_read_file(pic_hires_name(path), &bytes, &length) != WORLD_READ_OK) return 0;
    if (length < PIC_MIN_FILE) {
        mem_free(bytes);
        return 0;
    }
    PcxHeader hd = pcx_header({bytes, (uint64_t)length});
    int scale = screen_scale();
    int stride = 320 * scale;
    if (hd.ymax >= hd.ymin && hd.per_line != 0) {
        int rows = hd.ymax - hd.ymin + 1;
        if (rows > 200 * scale) rows = 200 * scale;
        decode_rows(bytes, length - 769, hd.per_line, rows, [&](int x, int y, uint8_t v) {
            // Without the stride test a wide row would spill into the start of the next one.
            if (x < stride && x <= hd.xmax - hd.xmin) pixels[(size_t)y * (size_t)stride + (size_t)x] = v;
        });
    }
    const uint8_t *pal = bytes + length - 768;
    for (int i = 0; i < 256; i++)
        palette[i] = 0xFF000000u | (uint32_t)pal[3 * i] << 16 | (uint32_t)pal[3 * i + 1] << 8 | pal[3 * i + 2];
    mem_free(bytes);
    return 1;
}

int pic_load_pkc(const char *path, int16_t *buffer) {
    int scale = screen_scale();
    const int64_t size = 64000ll * scale * scale;
    // The fill comes before the file is opened, so a return of 0 also leaves a fully transparent
    // overlay.
    for (int64_t i = 0; i < size; i++) buffer[i] = -1;
    const char *name = pic_hires_name(path);
    uint8_t *bytes = nullptr;
    int64_t length = 0;
    WorldReadResult r = world_read_file(name, &bytes, &length);
    if (r == WORLD_READ_NO_FILE || r == WORLD_READ_SAID) {
        if (r == WORLD_READ_NO_FILE) std::fprintf(stderr, "note: no picture at %s\n", name);
        return 0;
    }
    if (r != WORLD_READ_OK) return 1;  // opened but unreadable: all transparent
    ByteSpan s{bytes, (uint64_t)length};
    // The position is kept in 64 bits: a huge skip word just ends the picture.
    int64_t pos = 0;
    // With the words -10 and 3 followed by bytes 7, 8, 9, entries 0..9 stay -1 and entries 10..12
    // become 7, 8, 9. The next word then starts at offset 11: words need not be aligned.
    for (int64_t at = 0; at + 4 <= length && pos < size;) {
        int32_t word = rd_i32(s, at);
        at += 4;
        if (word < 0) {
            // Widened before the sign is turned, since the lowest 32-bit value has no positive
            // counterpart.
            pos += -(int64_t)word;
        } else {
            int64_t n = word;
            if (n > length - at) n = length - at;
            for (int64_t i = 0; i < n; i++)
                if (pos + i < size) buffer[pos + i] = bytes[at + i];
            at += n;
            pos += n;
        }
    }
    mem_free(bytes);
    return 1;
}
