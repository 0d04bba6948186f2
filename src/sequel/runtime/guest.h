// The sequel's memory: an 8 MB image at guest 0x110000 and the mapping of a
// 32-bit guest address to host memory.  Every guest access of the sequel's
// routines goes through the accessors here: a fast path (one subtraction and
// one unsigned comparison) for the image, a slow path for the zero page, the
// low-memory page cache and stray addresses.  No host struct is ever laid
// over guest memory and no pointer is ever cast: guest words are read and
// written by the typed little-endian accessors, by named offsets.
//
// Numeric rules of the sequel's routines:
//   - guest floats are read as double (t2_rd_f32) and rounded to float only
//     when stored (t2_wr_f32); compute in double locals;
//   - float to integer is f2i (platform/arith.h): truncation toward zero,
//     INT32_MIN for NaN and out-of-range values;
//   - integer results are 32-bit and wrap (t2_add32 and friends): no
//     signed overflow;
//   - every entry into the sequel's routines holds a T2FpuScope.
//
// Main thread only; nothing here takes a lock.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/arith.h"

static_assert(std::endian::native == std::endian::little, "guest words are little-endian");

using GuestAddr = uint32_t;  // an address in the sequel's address space; arithmetic wraps

// --- The map of the image ---
constexpr GuestAddr T2_IMAGE_BASE = 0x110000;    // byte 0 of the image
constexpr uint32_t T2_IMAGE_SIZE = 0x800000;     // 8,388,608 bytes
constexpr GuestAddr T2_IMAGE_END = 0x910000;     // one past the image's last byte
constexpr uint32_t T2_FAST_LIMIT = 0x7FFFEF;     // largest offset the fast path serves
constexpr GuestAddr T2_STATIC_BASE = 0x110000;   // static data ..0x13FFFF
constexpr GuestAddr T2_BLOCK_BASE = 0x140000;    // guest blocks ..0x88FFFF
constexpr GuestAddr T2_BLOCK_LIMIT = 0x890000;   // the blocks end where the scratch stack starts
constexpr GuestAddr T2_SCRATCH_BASE = 0x890000;  // scratch stack ..0x90FFFF
constexpr GuestAddr T2_SCRATCH_END = T2_IMAGE_END;

// Guest 0..0xFFF read as zeros; 16 bytes of slack past the page.
constexpr GuestAddr T2_ZERO_PAGE_END = 0x1000;
constexpr uint32_t T2_ZERO_PAGE_SIZE = 4096 + 16;
// Guest 0x10000..0x10FFEF: the low-memory variables, served by a page cache.
constexpr GuestAddr T2_LOW_BASE = 0x10000;
constexpr GuestAddr T2_LOW_LAST = 0x10FFEF;
constexpr uint32_t T2_PAGE_SIZE = 4096;
constexpr uint32_t T2_PAGE_OFFSET_LIMIT = 0xFF0;  // offsets at or above this are not served
constexpr int T2_PAGE_SLOTS = 32;
// Reports of stray addresses printed per run.
constexpr int T2_REPORT_LINES = 8;

// Every pointer that t2_guest_ptr gives is good for this many bytes.
constexpr uint32_t T2_ACCESS_SLACK = 16;

// The fixed guest variables and the guest record layouts are in guest_map.h.
constexpr uint32_t T2_WHEEL_NAMES_SIZE = 32;  // the compiled-in wheel-name block

struct T2PageSlot {
    uint32_t tag;  // the page's base address; 0 = free
    uint8_t data[T2_PAGE_SIZE];
};

// The one memory object of the sequel: the image, the zero page, the page
// cache and the host words that belong to the image.  Static storage.
struct GuestMemory {
    alignas(4096) uint8_t image[T2_IMAGE_SIZE];
    uint8_t zero_page[T2_ZERO_PAGE_SIZE];
    T2PageSlot pages[T2_PAGE_SLOTS];
    int last_page_slot;     // the slot the page cache's last look found (0..T2_PAGE_SLOTS-1)
    GuestAddr block_top;    // next free byte of the bump allocator (blocks.h moves it)
    GuestAddr scratch_top;  // next free byte of the scratch stack
    GuestAddr pool_start;   // the menu's block pool [start, end); 0 = no pool
    GuestAddr pool_end;
    int menu_live;          // 1 while the sequel menu's page loop runs
    uint32_t random_state;  // the random generator's state (t2_random_*)
    int reports;            // stray addresses seen this run
    int scratch_reported;   // the scratch stack's overrun was reported
    // The zero page is cleared before it is read only when a typed write
    // left bytes there, or always once a raw pointer into it was given out
    // (its holder may write through it at any time).
    bool zero_dirty;
    bool zero_exposed;
};
extern GuestMemory g_t2mem;

// --- Address mapping ---
// The slow path: addresses outside the image.  Never null.
uint8_t *t2_guest_ptr_slow(GuestAddr a);

// The host pointer of a guest address, good for T2_ACCESS_SLACK bytes.
inline uint8_t *t2_guest_ptr(GuestAddr a) {
    uint32_t off = a - T2_IMAGE_BASE;
    if (off <= T2_FAST_LIMIT) [[likely]]
        return g_t2mem.image + off;
    return t2_guest_ptr_slow(a);
}

// The slow paths of the typed reads and writes: the same memory as
// t2_guest_ptr_slow, with the zero page cleared only when it may not read
// as zeros.
const uint8_t *t2_guest_rd_slow(GuestAddr a);
uint8_t *t2_guest_wr_slow(GuestAddr a);
inline const uint8_t *t2_guest_rd_ptr(GuestAddr a) {
    uint32_t off = a - T2_IMAGE_BASE;
    if (off <= T2_FAST_LIMIT) [[likely]]
        return g_t2mem.image + off;
    return t2_guest_rd_slow(a);
}
inline uint8_t *t2_guest_wr_ptr(GuestAddr a) {
    uint32_t off = a - T2_IMAGE_BASE;
    if (off <= T2_FAST_LIMIT) [[likely]]
        return g_t2mem.image + off;
    return t2_guest_wr_slow(a);
}

// The host bytes of the n bytes from `a` (n >= 1) when the typed accessors
// would serve every one of them from one place without a report: the
// image's fast path, or one low page that the cache holds (at most 4,080
// bytes; claimed as a typed write would claim it).  Null otherwise: the
// typed accessors then take the address one at a time, as they would have.
// The pointer stays good until the next t2_guest_reset_run.
uint8_t *t2_guest_span_slow(GuestAddr a, uint32_t n);
inline uint8_t *t2_guest_span(GuestAddr a, uint32_t n) {
    const uint32_t off = a - T2_IMAGE_BASE;
    // n - 1 wraps for n = 0, which the slow path refuses.
    if (off <= T2_FAST_LIMIT && n - 1 <= T2_FAST_LIMIT - off) [[likely]]
        return g_t2mem.image + off;
    return t2_guest_span_slow(a, n);
}

// 1 when the n bytes from `a` all lie inside the image (no wrap).
inline bool t2_range_in_image(GuestAddr a, uint64_t n) {
    uint64_t off = (uint32_t)(a - T2_IMAGE_BASE);
    return a >= T2_IMAGE_BASE && off + n <= T2_IMAGE_SIZE;
}

// --- Typed accessors (little-endian, unaligned allowed) ---
inline uint8_t t2_rd_u8(GuestAddr a) { return *t2_guest_rd_ptr(a); }
inline int8_t t2_rd_i8(GuestAddr a) { return (int8_t)*t2_guest_rd_ptr(a); }
inline uint16_t t2_rd_u16(GuestAddr a) {
    uint16_t v;
    std::memcpy(&v, t2_guest_rd_ptr(a), 2);
    return v;
}
inline int16_t t2_rd_i16(GuestAddr a) { return (int16_t)t2_rd_u16(a); }
inline uint32_t t2_rd_u32(GuestAddr a) {
    uint32_t v;
    std::memcpy(&v, t2_guest_rd_ptr(a), 4);
    return v;
}
inline int32_t t2_rd_i32(GuestAddr a) { return (int32_t)t2_rd_u32(a); }
// A guest float, widened: the routines compute in double.
inline double t2_rd_f32(GuestAddr a) {
    float f;
    std::memcpy(&f, t2_guest_rd_ptr(a), 4);
    return (double)f;
}
// The float's bits as they stand (for tests and dumps).
inline uint32_t t2_rd_f32_bits(GuestAddr a) { return t2_rd_u32(a); }

inline void t2_wr_u8(GuestAddr a, uint8_t v) { *t2_guest_wr_ptr(a) = v; }
inline void t2_wr_u16(GuestAddr a, uint16_t v) { std::memcpy(t2_guest_wr_ptr(a), &v, 2); }
inline void t2_wr_i16(GuestAddr a, int16_t v) { t2_wr_u16(a, (uint16_t)v); }
inline void t2_wr_u32(GuestAddr a, uint32_t v) { std::memcpy(t2_guest_wr_ptr(a), &v, 4); }
inline void t2_wr_i32(GuestAddr a, int32_t v) { t2_wr_u32(a, (uint32_t)v); }

// A double rounded to the nearest float; beyond the float range it is an
// infinity (a plain conversion is undefined there), NaN stays NaN.
inline float t2_round_f32(double v) {
    constexpr double kOverflow = 0x1.ffffffp+127;  // halfway past FLT_MAX: rounds to infinity
    if (v < kOverflow && v > -kOverflow) return (float)v;
    if (v != v) return (float)v;
    return v > 0 ? __builtin_inff() : -__builtin_inff();
}
// Stores a value into a guest float, rounded to nearest.
inline void t2_wr_f32(GuestAddr a, double v) {
    float f = t2_round_f32(v);
    std::memcpy(t2_guest_wr_ptr(a), &f, 4);
}
// The same, giving back the float stored.
inline float t2_put_f32(GuestAddr a, double v) {
    float f = t2_round_f32(v);
    std::memcpy(t2_guest_wr_ptr(a), &f, 4);
    return f;
}
inline void t2_wr_f32_bits(GuestAddr a, uint32_t bits) { t2_wr_u32(a, bits); }

// --- 32-bit integer arithmetic with wrap-around ---
inline int32_t t2_add32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
inline int32_t t2_sub32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
inline int32_t t2_mul32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }
inline int32_t t2_neg32(int32_t a) { return (int32_t)(0u - (uint32_t)a); }
inline int32_t t2_shl32(int32_t a, unsigned s) { return (int32_t)((uint32_t)a << (s & 31)); }
// Only the low 32 bits of a wider result count.
inline int32_t t2_low32(int64_t v) { return (int32_t)(uint32_t)(uint64_t)v; }
// Division as the routines do it: truncating; x / 0 gives 0 and
// INT32_MIN / -1 gives INT32_MIN instead of trapping.
inline int32_t t2_div32(int32_t a, int32_t b) {
    if (b == 0) return 0;
    if (b == -1) return t2_neg32(a);
    return a / b;
}
inline int32_t t2_mod32(int32_t a, int32_t b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}

// --- Bulk helpers ---
// Each splits its range at the image's end, the zero page's end and the
// low pages' 0xFF0 limit.  Bytes that no range serves are reported (as the
// slow path does, once per call) and skipped: reads give zeros there,
// writes are dropped.  Nothing is ever written outside the image, the page
// cache or the zero page.
void t2_guest_read(GuestAddr src, void *dst, uint32_t n);          // guest -> host
void t2_guest_write(GuestAddr dst, const void *src, uint32_t n);   // host -> guest
void t2_guest_fill(GuestAddr dst, uint32_t n, uint8_t fill);
void t2_guest_copy(GuestAddr dst, GuestAddr src, uint32_t n);      // guest -> guest, overlap safe
// Length of the guest string at `a`, at most `max`.
uint32_t t2_guest_strnlen(GuestAddr a, uint32_t max);
// Copies the guest string at `a` into `out` (cap bytes, always terminated);
// returns its length as copied.
size_t t2_guest_string(GuestAddr a, char *out, size_t cap);
// Writes a host string with its terminator to guest `dst`, at most `cap`
// bytes in all (cut and terminated when longer); returns the length written.
uint32_t t2_guest_put_string(GuestAddr dst, const char *s, uint32_t cap);

// --- The scratch stack ---
// Frames for routine locals with guest addresses.  Frames are taken from
// 0x890000 up to T2_SCRATCH_SINK; the last 64 KB of the image are never
// handed out as a frame of their own.  A frame that does not fit (or is
// larger than the sink) is refused: the first refusal of a run prints one
// "tarvok 2: ..." line, ok() is false, and the frame's address is the sink,
// never 0, so a caller that writes through it anyway writes into bytes that
// no live frame uses.  The caller's pattern is: take the frame, and when
// !ok() give up the routine's work.
constexpr GuestAddr T2_SCRATCH_SINK = 0x900000;
constexpr uint32_t T2_SCRATCH_SINK_SIZE = T2_SCRATCH_END - T2_SCRATCH_SINK;  // 64 KB
// Takes n bytes (rounded up to 4) and returns their address, or 0 when they
// do not fit (reported once per run; the top stays).  T2ScratchFrame is the
// way to use it.
GuestAddr t2_scratch_try_take(uint32_t n);
inline GuestAddr t2_scratch_top() { return g_t2mem.scratch_top; }
inline void t2_scratch_restore(GuestAddr top) { g_t2mem.scratch_top = top; }

enum class T2Frame { ZEROED, RAW };

// A frame given back when the object goes (also when a menu exit unwinds
// through it).  Zeroed unless asked for RAW: almost every routine expects
// its locals to start at 0.
struct T2ScratchFrame {
    GuestAddr saved;
    GuestAddr addr;  // the frame, or T2_SCRATCH_SINK when it was refused
    bool fits;
    explicit T2ScratchFrame(uint32_t n, T2Frame how = T2Frame::ZEROED);
    ~T2ScratchFrame() { g_t2mem.scratch_top = saved; }
    T2ScratchFrame(const T2ScratchFrame &) = delete;
    T2ScratchFrame &operator=(const T2ScratchFrame &) = delete;
    bool ok() const { return fits; }
};

// --- The random generator ---
// The sequel's one generator: state = state x 0x41C64E6D + 12345 (32-bit),
// a draw is (state >> 16) AND 0x7FFF.  The race set-up seeds it (the
// league's seed), the spark spawner seeds it from the menu clock word before
// its draws; the guest dump writes the state.
inline void t2_random_seed(uint32_t seed) { g_t2mem.random_state = seed; }
inline uint32_t t2_random_state() { return g_t2mem.random_state; }
inline int32_t t2_random_next() {
    g_t2mem.random_state = g_t2mem.random_state * 0x41C64E6Du + 12345u;
    return (int32_t)((g_t2mem.random_state >> 16) & 0x7FFF);
}
// Seeds the generator with the menu clock word (guest 0x4CE0A).
void t2_random_seed_from_clock();

// --- Floating-point mode ---
// The sequel's routines run with round-to-nearest, double precision and
// every exception masked (their x87 control word 0x127F; on SSE the MXCSR
// 0x1F80).  The five entry points hold one of these; the previous mode
// comes back when it goes, also when an exception unwinds through it.
class T2FpuScope {
public:
    T2FpuScope();
    ~T2FpuScope();
    T2FpuScope(const T2FpuScope &) = delete;
    T2FpuScope &operator=(const T2FpuScope &) = delete;

private:
    uint32_t saved_mxcsr_ = 0;
    uint16_t saved_x87_ = 0;
};
constexpr uint16_t T2_X87_CONTROL = 0x127F;
constexpr uint32_t T2_MXCSR = 0x1F80;
// The current modes (tests).
uint16_t t2_fpu_x87_control();
uint32_t t2_fpu_mxcsr();

// --- Image set-up ---
// Zeroes the image and the page cache, writes the static strings, sets the
// block top to 0x140000 and the scratch top to 0x890000; returns 1.
int t2_guest_reset();
// Writes the initial constants and the wheel-name block.
void t2_guest_patch_init();
// Fills n guest bytes from `a` with `fill` (nothing when a is 0); the menu's
// screen buffer also fills the host frame.
void t2_guest_memset(GuestAddr a, uint32_t n, int fill);

// The compiled-in tables, for the tests and the dumps.
struct T2StringReloc {
    GuestAddr addr;
    uint32_t zero;
    const char *text;
};
struct T2GuestPatch {
    GuestAddr addr;
    int32_t value;  // an integer or the bits of a float
};
constexpr int T2_STRING_RELOC_COUNT = 167;
constexpr int T2_GUEST_PATCH_COUNT = 24;
extern const T2StringReloc T2_STRING_RELOCS[T2_STRING_RELOC_COUNT];
extern const T2GuestPatch T2_GUEST_PATCHES[T2_GUEST_PATCH_COUNT];
extern const char T2_WHEEL_NAMES[T2_WHEEL_NAMES_SIZE];

// --- A snapshot put back (the menu's across a race) ---
// The allocators' words, a page slot's tag and bytes, the whole image.
void t2_mem_set_tops(GuestAddr block_top, GuestAddr scratch_top, GuestAddr pool_start, GuestAddr pool_end);
void t2_mem_set_page(int slot, uint32_t tag, const uint8_t *data);
void t2_mem_set_image(const uint8_t *image);

// --- Per-run state ---
// The image's own state back to zero (image, zero page, cache, host words).
void t2_guest_reset_run();
