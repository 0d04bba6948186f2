// The sequel's memory image: the mapping's slow path, the bulk helpers, the
// scratch stack, the floating-point scope and the image's set-up with its
// compiled-in strings and constants.
#include "sequel/runtime/guest.h"

#include <cstdio>

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#include <xmmintrin.h>
// Chooses the x87/MXCSR versions of the floating-point functions further down; on other processors
// <cfenv> stands in and only the rounding mode is set.
#define T2_HAVE_X86_FPU 1
#else
#include <cfenv>
#endif

#include "platform/mem.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/menu_services.h"

// The one object all functions here share: image, low-page slots, zero page, stack tops and report
// counters. Pointers handed out by the slow paths point into it, so they stay usable but their
// bytes change when a reset clears it.
GuestMemory g_t2mem;

namespace {

// Printing ends after T2_REPORT_LINES strays while the count goes on. It stops at INT32_MAX, so
// the signed counter cannot overflow.
void report_stray(GuestAddr a) {
    if (g_t2mem.reports < T2_REPORT_LINES)
        std::fprintf(stderr, "tarvok 2: a routine reached outside its memory (0x%x)\n", a);
    if (g_t2mem.reports < INT32_MAX) g_t2mem.reports++;
}

// The cache slot serving the page of `a` (claimed when free), or null when
// every slot holds another page.
uint8_t *low_page(GuestAddr a) {
    // The page's start address is its tag; the mask relies on T2_PAGE_SIZE being a power of two.
    GuestAddr tag = a & ~(T2_PAGE_SIZE - 1);
    // The slot found is kept for last_low_page, which the typed accessors
    // try first.
    for (int i = 0; i < T2_PAGE_SLOTS; i++) {
        T2PageSlot &s = g_t2mem.pages[i];
        if (s.tag == tag) {
            g_t2mem.last_page_slot = i;
            return s.data + (a & (T2_PAGE_SIZE - 1));
        }
        // Tag 0 marks a free slot. Slots are claimed from the front, so the first free one ends
        // the search; a gap before a used slot would let one page be claimed twice.
        if (s.tag == 0) {
            s.tag = tag;
            // A page reads as zeros until something is written to it.
            std::memset(s.data, 0, sizeof s.data);
            g_t2mem.last_page_slot = i;
            return s.data + (a & (T2_PAGE_SIZE - 1));
        }
    }
    // No page is ever evicted to make room. low_or_stray and piece_at both have to cope with this
    // null.
    return nullptr;
}

// Two conditions: the address lies in the low range, and its offset within the page is below
// T2_PAGE_OFFSET_LIMIT. The tail of each low page is therefore unserved, although its slot has
// storage for a whole page.
bool low_page_served(GuestAddr a) {
    return a >= T2_LOW_BASE && a <= T2_LOW_LAST && (a & (T2_PAGE_SIZE - 1)) < T2_PAGE_OFFSET_LIMIT;
}

// One piece of a bulk range: where it lies in host memory (null for bytes
// no range serves, or the zero page) and how many bytes it covers.
struct Piece {
    uint8_t *host;
    // At least 1 whenever bytes were asked for, which is what keeps walk moving forward.
    uint32_t n;
    bool zero;  // the zero page: reads 0, writes are lost
};

// Tries the image, the zero page and the low pages in turn, and cuts the length at the end of the
// range found. With 3 bytes left in a range and n = 8 the piece covers 3, and walk asks again for
// the other 5.
Piece piece_at(GuestAddr a, uint32_t n) {
    // Unsigned: an address below the base wraps to a huge offset, so the single comparison that
    // follows checks both ends.
    uint32_t off = a - T2_IMAGE_BASE;
    if (off < T2_IMAGE_SIZE) {
        uint32_t room = T2_IMAGE_SIZE - off;
        return {g_t2mem.image + off, n < room ? n : room, false};
    }
    if (a < T2_ZERO_PAGE_END) {
        uint32_t room = T2_ZERO_PAGE_END - a;
        return {nullptr, n < room ? n : room, true};
    }
    if (low_page_served(a)) {
        uint32_t room = T2_PAGE_OFFSET_LIMIT - (a & (T2_PAGE_SIZE - 1));
        uint32_t len = n < room ? n : room;
        // Null when every slot is taken. The piece then counts as stray: walk reports it and its
        // bytes are skipped.
        uint8_t *p = low_page(a);
        return {p, len, false};
    }
    // Unserved: up to the next address that some range serves.
    GuestAddr next;
    // Skipping to the next served address lets walk cross a large hole in a few steps. Inside the
    // low range the hole is a page's tail, which ends at the next page.
    if (a < T2_LOW_BASE) next = T2_LOW_BASE;
    else if (a <= T2_LOW_LAST + 16) next = (a & ~(T2_PAGE_SIZE - 1)) + T2_PAGE_SIZE;
    else if (a < T2_IMAGE_BASE) next = T2_IMAGE_BASE;
    else next = 0;  // past the image: nothing is served up to the wrap
    // When next is 0 the room runs to the 32-bit wrap, which needs 64 bits: for a = 0xFFFFFFF0 it
    // is 0x100000000 - 0xFFFFFFF0 = 16.
    uint64_t room = next > a ? (uint64_t)(next - a) : (uint64_t)0x100000000ull - a;
    return {nullptr, (uint32_t)(n < room ? n : room), false};
}

// Walks [a, a + n) piece by piece (addresses wrap in 32 bits).  Stray
// pieces are reported once per call.
template <typename F>
void walk(GuestAddr a, uint32_t n, F &&f) {
    // The callback gets each piece with its distance from the start of the range, so the host side
    // stays in step even over pieces that have no host memory. With n = 0 it is not called at all.
    bool reported = false;
    uint32_t done = 0;
    while (done < n) {
        Piece p = piece_at(a, n - done);
        if (!p.host && !p.zero && !reported) {
            // This is the start of the first stray piece, which may lie well past the address the
            // caller gave.
            report_stray(a);
            reported = true;
        }
        f(p, done);
        done += p.n;
        a += p.n;
    }
}

}  // namespace

namespace {

// Past the image and the zero page: the low-memory cache, else a stray.
uint8_t *low_or_stray(GuestAddr a) {
    // A served address still ends as a stray when its page is new and no slot is free.
    if (low_page_served(a)) {
        if (uint8_t *p = low_page(a)) return p;
    }
    report_stray(a);
    // The accessors need a pointer they can use, so a stray gets the image's first bytes instead
    // of null. A stray write through it changes those bytes, whereas the bulk helpers drop such
    // writes.
    return g_t2mem.image;
}

// Leaves zero_exposed set on purpose of its callers' logic: a pointer from t2_guest_ptr_slow may
// still be written through after this clear.
void clear_zero_page() {
    std::memset(g_t2mem.zero_page, 0, sizeof g_t2mem.zero_page);
    g_t2mem.zero_dirty = false;
}

}  // namespace

// Returns a pointer for reading or writing. What the caller later does with it cannot be seen, so
// a zero-page pointer is marked exposed, and from then on t2_guest_rd_slow clears that page before
// every read of it.
uint8_t *t2_guest_ptr_slow(GuestAddr a) {
    if (a - T2_IMAGE_BASE <= T2_FAST_LIMIT) return g_t2mem.image + (a - T2_IMAGE_BASE);
    if (a < T2_ZERO_PAGE_END) {
        clear_zero_page();
        g_t2mem.zero_exposed = true;
        return g_t2mem.zero_page + a;
    }
    return low_or_stray(a);
}

namespace {

// The page the cache served last, when it serves `a`: a slot's tag is only
// ever a served page's, so a matching tag and an offset below the limit are
// the whole test.
uint8_t *last_low_page(GuestAddr a) {
    T2PageSlot &last = g_t2mem.pages[g_t2mem.last_page_slot];
    // The test for tag 0 matters: address 0 masks to page 0 and would otherwise match a free slot.
    if (last.tag == 0 || (a & ~(T2_PAGE_SIZE - 1)) != last.tag || (a & (T2_PAGE_SIZE - 1)) >= T2_PAGE_OFFSET_LIMIT)
        return nullptr;
    return last.data + (a & (T2_PAGE_SIZE - 1));
}

}  // namespace

const uint8_t *t2_guest_rd_slow(GuestAddr a) {
    if (const uint8_t *p = last_low_page(a)) return p;
    if (a - T2_IMAGE_BASE <= T2_FAST_LIMIT) return g_t2mem.image + (a - T2_IMAGE_BASE);
    if (a < T2_ZERO_PAGE_END) {
        // Wipes what was written since the last clear, so a read of the zero page gives 0. A page
        // neither written nor exposed is already zero and skips the work.
        if (g_t2mem.zero_dirty || g_t2mem.zero_exposed) clear_zero_page();
        return g_t2mem.zero_page + a;
    }
    return low_or_stray(a);
}

uint8_t *t2_guest_wr_slow(GuestAddr a) {
    if (uint8_t *p = last_low_page(a)) return p;
    if (a - T2_IMAGE_BASE <= T2_FAST_LIMIT) return g_t2mem.image + (a - T2_IMAGE_BASE);
    if (a < T2_ZERO_PAGE_END) {
        // The write is lost: the next read clears it away.
        if (g_t2mem.zero_exposed) clear_zero_page();
        // The caller stores its value only after this returns, so the page cannot be cleaned here;
        // the flag leaves that to t2_guest_rd_slow.
        g_t2mem.zero_dirty = true;
        return g_t2mem.zero_page + a;
    }
    return low_or_stray(a);
}

// Gives one host pointer good for all n bytes, or null when the range is not contiguous in host
// memory or is too long. Null is not an error and prints nothing; the range can still go through
// the piecewise helpers.
uint8_t *t2_guest_span_slow(GuestAddr a, uint32_t n) {
    // With n = 0 the last address would come out as a - 1. The upper limit is the most one low
    // page can serve, and it holds for spans in the image too.
    if (n == 0 || n > T2_PAGE_OFFSET_LIMIT) return nullptr;
    const GuestAddr last = a + (n - 1);
    // For a = 0xFFFFFFFE and n = 4 the last address is 1, below a.
    if (last < a) return nullptr;  // wraps
    if (a - T2_IMAGE_BASE <= T2_FAST_LIMIT && last - T2_IMAGE_BASE <= T2_FAST_LIMIT)
        return g_t2mem.image + (a - T2_IMAGE_BASE);
    // One low page, every byte below its served limit.
    if (!low_page_served(a) || !low_page_served(last) || (a & ~(T2_PAGE_SIZE - 1)) != (last & ~(T2_PAGE_SIZE - 1)))
        return nullptr;
    if (uint8_t *p = last_low_page(a)) return p;
    // Still null if the page has no slot and none is free.
    return low_page(a);
}

// Fills all n bytes of dst: the zero page and strays give zeros, so the caller never sees leftover
// host bytes.
void t2_guest_read(GuestAddr src, void *dst, uint32_t n) {
    uint8_t *out = (uint8_t *)dst;
    walk(src, n, [&](const Piece &p, uint32_t at) {
        if (p.host) std::memcpy(out + at, p.host, p.n);
        else std::memset(out + at, 0, p.n);
    });
}

// Bytes for the zero page or a stray are dropped, but their place in src is used up, so the bytes
// after them still land at their own addresses.
void t2_guest_write(GuestAddr dst, const void *src, uint32_t n) {
    const uint8_t *in = (const uint8_t *)src;
    walk(dst, n, [&](const Piece &p, uint32_t at) {
        if (p.host) std::memcpy(p.host, in + at, p.n);
    });
}

void t2_guest_fill(GuestAddr dst, uint32_t n, uint8_t fill) {
    walk(dst, n, [&](const Piece &p, uint32_t) {
        if (p.host) std::memset(p.host, fill, p.n);
    });
}

void t2_guest_copy(GuestAddr dst, GuestAddr src, uint32_t n) {
    // Leaving early also means that a stray range copied onto itself is not reported.
    if (n == 0 || dst == src) return;
    // Both ends inside the image: one move.
    if (t2_range_in_image(dst, n) && t2_range_in_image(src, n)) {
        std::memmove(g_t2mem.image + (dst - T2_IMAGE_BASE), g_t2mem.image + (src - T2_IMAGE_BASE), n);
        return;
    }
    // Otherwise through a host buffer, in chunks chosen so that an overlap
    // copies as memmove would.
    uint8_t buf[4096];
    // True when dst lies fewer than n bytes above src. With src 0x1000, dst 0x1800 and n 0x1800
    // the difference is 0x800, so the copy starts at the end. A dst below src wraps to a large
    // difference and normally goes forward.
    bool backward = (uint32_t)(dst - src) < n;
    uint32_t left = n;
    while (left) {
        uint32_t k = left < sizeof buf ? left : (uint32_t)sizeof buf;
        // In that example the first chunk of 0x1000 bytes is at offset 0x800 and the second, of
        // 0x800, at 0. Going forward, it would overwrite source bytes not yet read.
        uint32_t at = backward ? left - k : n - left;
        // The chunk is read completely before any of it is written, so an overlap within one chunk
        // does no harm.
        t2_guest_read(src + at, buf, k);
        t2_guest_write(dst + at, buf, k);
        left -= k;
    }
}

// Searches image bytes in one run and others singly. Returns max when no zero byte comes before
// it, so a result of max does not prove that the string ends there.
uint32_t t2_guest_strnlen(GuestAddr a, uint32_t max) {
    uint32_t len = 0;
    while (len < max) {
        uint32_t off = (a + len) - T2_IMAGE_BASE;
        if (off < T2_IMAGE_SIZE) {
            uint32_t room = T2_IMAGE_SIZE - off;
            uint32_t want = max - len < room ? max - len : room;
            const void *z = std::memchr(g_t2mem.image + off, 0, want);
            if (z) return len + (uint32_t)((const uint8_t *)z - (g_t2mem.image + off));
            // No zero up to the image's end or the limit; the loop goes on from the next address.
            len += want;
            continue;
        }
        uint8_t c;
        // The zero page and strays read as 0, so a string that runs into them ends there.
        t2_guest_read(a + len, &c, 1);
        if (c == 0) break;
        len++;
    }
    return len;
}

size_t t2_guest_string(GuestAddr a, char *out, size_t cap) {
    if (!out || cap == 0) return 0;
    // Keeps one byte for the terminator and fits the limit to 32 bits. With cap 16, a 20-character
    // string gives 15 characters, a zero and the result 15.
    uint32_t max = cap - 1 > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)(cap - 1);
    uint32_t len = t2_guest_strnlen(a, max);
    t2_guest_read(a, out, len);
    out[len] = 0;
    return len;
}

// Writes at most cap bytes with the terminator and returns the length without it. A null s counts
// as an empty string, and cap 0 writes nothing. "splines" with cap 4 becomes "spl" and a zero,
// result 3.
uint32_t t2_guest_put_string(GuestAddr dst, const char *s, uint32_t cap) {
    if (cap == 0) return 0;
    size_t len = s ? std::strlen(s) : 0;
    if (len > cap - 1) len = cap - 1;
    t2_guest_write(dst, s ? s : "", (uint32_t)len);
    uint8_t zero = 0;
    t2_guest_write(dst + (uint32_t)len, &zero, 1);
    return (uint32_t)len;
}

GuestAddr t2_scratch_try_take(uint32_t n) {
    // Rounds up to a multiple of 4, so n = 5 takes 8 bytes. The 64-bit sum keeps an n near the
    // 32-bit limit from wrapping to a small size.
    uint64_t size = ((uint64_t)n + 3) & ~(uint64_t)3;
    GuestAddr top = g_t2mem.scratch_top;
    // The first test also catches a top of 0, as in a g_t2mem that no reset has set up. The stack
    // must end before the sink, which T2ScratchFrame keeps for requests that do not fit.
    if (top < T2_SCRATCH_BASE || (uint64_t)top + size > T2_SCRATCH_SINK) {
        if (!g_t2mem.scratch_reported)
            std::fprintf(stderr, "tarvok 2: the scratch stack is full (%u bytes wanted at 0x%x)\n", n, top);
        g_t2mem.scratch_reported = 1;
        return 0;
    }
    // Blocks are not freed singly: putting an earlier top back releases everything taken since, so
    // frames must end in reverse order.
    g_t2mem.scratch_top = top + (uint32_t)size;
    return top;
}

// The top is saved before the take moves it, so it is the value to return to. When the take fails,
// fits is false and addr is the sink, which all failed frames share.
T2ScratchFrame::T2ScratchFrame(uint32_t n, T2Frame how) : saved(g_t2mem.scratch_top) {
    addr = t2_scratch_try_take(n);
    fits = addr != 0;
    if (!fits) {
        // Writes of a caller that does not look land in the sink.
        addr = T2_SCRATCH_SINK;
        // Without this cut, zeroing a large failed request would run past the sink.
        if (n > T2_SCRATCH_SINK_SIZE) n = T2_SCRATCH_SINK_SIZE;
    }
    // A frame that is not ZEROED starts with whatever its earlier users left there.
    if (how == T2Frame::ZEROED) std::memset(g_t2mem.image + (addr - T2_IMAGE_BASE), 0, n);
}

// The seed is a word of guest memory, not a host clock, so the same word gives the same seed.
void t2_random_seed_from_clock() { t2_random_seed(t2_rd_u32(T2_MENU_CLOCK_ADDR)); }

// --- Floating-point mode ---

#ifdef T2_HAVE_X86_FPU
uint16_t t2_fpu_x87_control() {
    fpu_control_t cw;
    _FPU_GETCW(cw);
    return (uint16_t)cw;
}
uint32_t t2_fpu_mxcsr() { return _mm_getcsr(); }

T2FpuScope::T2FpuScope() {
    // Both registers are saved before either is changed, so the destructor can restore the
    // caller's exact mode.
    saved_x87_ = t2_fpu_x87_control();
    saved_mxcsr_ = _mm_getcsr();
    fpu_control_t cw = T2_X87_CONTROL;
    _FPU_SETCW(cw);
    // Keep the sticky flags; set masks and rounding, clear flush-to-zero.
    _mm_setcsr(T2_MXCSR | (saved_mxcsr_ & 0x3F));
}

T2FpuScope::~T2FpuScope() {
    fpu_control_t cw = saved_x87_;
    _FPU_SETCW(cw);
    // Puts back the whole register, so SSE exception flags raised inside the scope are dropped
    // with it.
    _mm_setcsr(saved_mxcsr_);
}
#else
// These two return the expected constants, not a state read from the processor.
uint16_t t2_fpu_x87_control() { return T2_X87_CONTROL; }
uint32_t t2_fpu_mxcsr() { return T2_MXCSR; }

T2FpuScope::T2FpuScope() {
    // Here the field holds the <cfenv> rounding mode, not a register value; the destructor casts
    // it back.
    saved_mxcsr_ = (uint32_t)std::fegetround();
    std::fesetround(FE_TONEAREST);
}
T2FpuScope::~T2FpuScope() { std::fesetround((int)saved_mxcsr_); }
#endif

// --- The compiled-in tables ---

const T2StringReloc T2_STRING_RELOCS[T2_STRING_RELOC_COUNT] = {
    {0x110094, 0, "%s\\anims\\scene%02d%c.dat"},
    {0x1100AD, 0, "rb"},
    {0x1100B0, 0, "splines.pth"},
    {0x1100BC, 0, "SPLNAM"},
    {0x1100C3, 0, "map%c"},
    {0x1100C9, 0, "%s\\anims\\sccar%c%c.dat"},
    {0x1100E0, 0, "%s\\anims\\team%c%c.dat"},
    {0x1100F6, 0, "team"},
    {0x1100FB, 0, "%s\\anims\\scene%02d%c.dat"},
    {0x110114, 0, "map%02d"},
    {0x11011C, 0, "%s\\anims\\scene%02d%c.dat"},
    {0x110135, 0, "env"},
    {0x110139, 0, "SPLNAM"},
    {0x110158, 0, "MV_mauto"},
    {0x110179, 0, "rt"},
    {0x11017C, 0, "splines.txt"},
    {0x110D59, 0, "misc"},
    {0x110D5E, 0, "ashadow"},
    {0x110D66, 0, "%s\\gfx\\cars%c%c%c.dat"},
    {0x110D7C, 0, "auto%c"},
    {0x110D83, 0, "fauto"},
    {0x110D89, 0, "MV_mauto"},
    {0x110D92, 0, "rauto"},
    {0x110D98, 0, "fai"},
    {0x110EAC, 0, "%s\\data\\local.dat"},
    {0x110EBE, 0, "%s.txt"},
    {0x110EC5, 0, "rt"},
    {0x110EC8, 0, "TEXT"},
    {0x110ECD, 0, "TEXT"},
    {0x110F66, 0, "%s\\data\\gen.dat"},
    {0x110F76, 0, "rb"},
    {0x110F79, 0, "%s\\config\\choice.dat"},
    {0x110F8E, 0, "rb"},
    {0x110F91, 0, "JRV"},
    {0x110F95, 0, "JRV"},
    {0x110F99, 0, "JRV"},
    {0x110F9D, 0, "JRV"},
    {0x110FA1, 0, "%s\\config\\choice.dat"},
    {0x110FB6, 0, "wb"},
    {0x110FC8, 0, "NET_SPACE"},
    {0x110FD2, 0, "CPU"},
    {0x110FD6, 0, "CPU"},
    {0x110FDA, 0, "CPU"},
    {0x110FDE, 0, "CPU"},
    {0x110FE2, 0, "CPU"},
    {0x110FE6, 0, "CPU"},
    {0x110FEA, 0, "gfx\\graf%c.dat"},
    {0x110FF9, 0, "load_%c%c.bkk"},
    {0x111007, 0, "%s %s"},
    {0x11100D, 0, "%s %s"},
    {0x111013, 0, "%s%c.pth"},
    {0x11101C, 0, "%s\\data\\gen.dat"},
    {0x11102C, 0, "rb"},
    {0x11113A, 0, "NET_SPACE"},
    {0x111144, 0, "NET_SPACE"},
    {0x11114E, 0, "\x01" "%c.%s   "},
    {0x111158, 0, "%s %s"},
    {0x11115E, 0, "%s %s"},
    {0x111164, 0, "NET_SPACE"},
    {0x11116E, 0, "NET_SPACE"},
    {0x111178, 0, "\x01" "%c.%s   "},
    {0x1111D0, 0, "NET_SPACE"},
    {0x11120A, 0, "leag_%c%c.bkk"},
    {0x11121C, 0, "bkg_4%c.bkk"},
    {0x11124C, 0, "%s %c"},
    {0x111252, 0, "\x01" "%s"},
    {0x111256, 0, "-"},
    {0x111260, 0, "bkg_5%c.bkk"},
    {0x111280, 0, "%s %c"},
    {0x111292, 0, "arcade_%c.bkk"},
    {0x1112A0, 0, "scene"},
    {0x1112E2, 0, "bkg_6%c.bkk"},
    {0x1112EE, 0, "NET_SPACE"},
    {0x1112F8, 0, "NET_SPACE"},
    {0x111302, 0, "NET_SPACE"},
    {0x11130C, 0, "NET_SPACE"},
    {0x111316, 0, "NET_SPACE"},
    {0x111320, 0, "NET_SPACE"},
    {0x11132E, 0, "attract"},
    {0x111396, 0, "\x01" "%03d"},
    {0x1113AC, 0, "\x01" "%03d"},
    {0x11144A, 0, "tkg_%c%c.bkk"},
    {0x111467, 0, "leag_0%c.bkk"},
    {0x111488, 0, "logo%c.bkk"},
    {0x1114AF, 0, "\x01" "%s"},
    {0x1114B3, 0, "-"},
    {0x1114BD, 0, "p_%c.mcm"},
    {0x1114C6, 0, "bkg_2%c.bkk"},
    {0x1114F6, 0, "\x01" "%03d"},
    {0x11150C, 0, "\x01" "%03d"},
    {0x11151E, 0, "bkg_1%c.bkk"},
    {0x111542, 0, "bkg_6%c.bkk"},
    {0x11154E, 0, "bkg_7%c.bkk"},
    {0x11155A, 0, ":"},
    {0x111568, 0, "hiscore%c.bkk"},
    {0x111576, 0, "REP%c%c%c%c"},
    {0x111592, 0, "\x01" " %s. %s      %s"},
    {0x1115A3, 0, "\x01" "%s. %s      %s"},
    {0x1115B3, 0, "\x01" " %s. %s      %s"},
    {0x1115C4, 0, "\x01" "%s. %s      %s"},
    {0x1115D8, 0, "bkg_3%c.bkk"},
    {0x1115E8, 0, "leag_%c%c.bkk"},
    {0x1115F6, 0, "\x01" "%c.  %s  %d"},
    {0x111603, 0, "\x01" "%c.  %s %d"},
    {0x11160F, 0, "%s %d"},
    {0x111615, 0, "%s %d"},
    {0x11161F, 0, "%s\\gfx\\graf%c.dat"},
    {0x111631, 0, "menu%c.fnt"},
    {0x11163C, 0, "%s\\data\\sound"},
    {0x11164A, 0, "menu"},
    {0x11164F, 0, "%s\\gfx\\graf%c.dat"},
    {0x111661, 0, "menu%c.spr"},
    {0x11166C, 0, "strings"},
    {0x111674, 0, "gfx\\graf%c.dat"},
    {0x111683, 0, "%s\\gfx\\menu%c%c.dat"},
    {0x111697, 0, "map%c"},
    {0x11169D, 0, "ashadow"},
    {0x1116A5, 0, "%s\\gfx\\cars%c0%c.dat"},
    {0x1116BA, 0, "auto%c"},
    {0x1116C1, 0, "%s\\gfx\\envm%c%c.dat"},
    {0x1116D5, 0, "env"},
    {0x1116D9, 0, "%s\\gfx\\cars%c0%c.dat"},
    {0x1116EE, 0, "auto%c"},
    {0x1116F5, 0, "%s\\gfx\\cars%c0%c.dat"},
    {0x11170A, 0, "auto%c"},
    {0x111711, 0, "%s\\gfx\\envm%c%c.dat"},
    {0x111725, 0, "env"},
    {0x111729, 0, "%s\\gfx\\logo%c.dat"},
    {0x11173B, 0, "logo"},
    {0x111740, 0, "a%clog-00"},
    {0x11174A, 0, "a%clog-00"},
    {0x111754, 0, "ALETTER"},
    {0x11175C, 0, "logo"},
    {0x111761, 0, "%s\\gfx\\maps%c.dat"},
    {0x111773, 0, "maps"},
    {0x111778, 0, "amap%c-vs"},
    {0x111782, 0, "maps"},
    {0x111787, 0, "%s\\gfx\\plates%c.dat"},
    {0x11179B, 0, "plates"},
    {0x1117A2, 0, "a%cplate"},
    {0x1117AB, 0, "plates"},
    {0x1117B2, 0, "%s\\gfx\\menu%c%c.dat"},
    {0x1117C6, 0, "map%c"},
    {0x1117CC, 0, "%s\\gfx\\cars%c0%c.dat"},
    {0x1117E1, 0, "auto%c"},
    {0x1117E8, 0, "%s\\gfx\\envm%c%c.dat"},
    {0x1117FC, 0, "env"},
    {0x111800, 0, "%s\\gfx\\cars%c0%c.dat"},
    {0x111815, 0, "auto%c"},
    {0x11181C, 0, "%s\\gfx\\cars%c0%c.dat"},
    {0x111831, 0, "auto%c"},
    {0x111838, 0, "%s\\gfx\\envm%c%c.dat"},
    {0x11184C, 0, "env"},
    {0x111850, 0, "%s\\gfx\\maps%c.dat"},
    {0x111862, 0, "maps"},
    {0x111867, 0, "%s\\gfx\\plates%c.dat"},
    {0x11187B, 0, "plates"},
    {0x1122EC, 0, "rb"},
    {0x1122EF, 0, "SPRITES"},
    {0x1122F7, 0, "SPRITES"},
    {0x1122FF, 0, "rb"},
    {0x112302, 0, "FONTS INFO"},
    {0x11230D, 0, "CHAR INFO"},
    {0x112317, 0, "FONTS"},
    {0x112334, 0, "rb"},
    {0x112353, 0, "BKK"},
    {0x112357, 0, "BKKPAL"},
};

namespace {
// Lets floats and integers share one table of 32-bit values: 1.0f becomes 0x3F800000.
constexpr int32_t float_bits(float f) { return std::bit_cast<int32_t>(f); }
}  // namespace

// Each entry is a guest address and the 32-bit word for it. Words left out, such as 0x112E38 and
// entries 8 and 9 of the table from 0x112E50, are not touched by the patching. Entry k of that
// table is at 0x112E50 + 4k, so 127 at 0x112E60 is entry 4.
const T2GuestPatch T2_GUEST_PATCHES[T2_GUEST_PATCH_COUNT] = {
    {0x112E20, float_bits(1.0f)},  // steering divisor (the race set-up makes it 0.8)
    {0x112E24, float_bits(2.5f)},  // gear ratios 0..4
    {0x112E28, float_bits(2.5f)},
    {0x112E2C, float_bits(1.6f)},
    {0x112E30, float_bits(1.2f)},
    {0x112E34, float_bits(1.0f)},
    {0x112E3C, 3},  // tyre penalties of tyre types 1 and 2
    {0x112E40, 6},
    {0x112E44, float_bits(2.0f)},  // constants of the car routines
    {0x112E48, float_bits(1.5f)},
    {0x112E4C, float_bits(1.0f)},
    {0x112E54, 15},  // the table from 0x112E50: entries 1..4
    {0x112E58, 31},
    {0x112E5C, 63},
    {0x112E60, 127},
    {0x112E64, 3},  // entries 5..7
    {0x112E68, 2},
    {0x112E6C, 2},
    {0x112E78, 1},  // entries 10..12
    {0x112E7C, 1},
    {0x112E80, 3},
    {0x113738, -45000},  // the cameras' two far distances
    {0x11373C, -4000},
    {0x113744, 1},
};

// Eight names of three letters and a zero, so name k starts at byte 4k: name 5 is at byte 20,
// "fri".
const char T2_WHEEL_NAMES[T2_WHEEL_NAMES_SIZE] = {
    'f', 'l', 'x', 0, 'f', 'l', 'i', 0, 'b', 'l', 'x', 0, 'r', 'l', 'i', 0,
    'f', 'r', 'x', 0, 'f', 'r', 'i', 0, 'b', 'r', 'x', 0, 'r', 'r', 'i', 0,
};

// --- Image set-up ---

int t2_guest_reset() {
    mem_clear_large(g_t2mem.image, sizeof g_t2mem.image);
    // Sets every tag to 0, which frees all slots. last_page_slot may keep its old value, since
    // last_low_page rejects a tag of 0.
    mem_clear_large(g_t2mem.pages, sizeof g_t2mem.pages);
    // Must follow the clears. The length includes the terminator, and the texts are packed: "rb"
    // at 0x1100AD takes 3 bytes and the next text starts at 0x1100B0, so a longer one would
    // overwrite its neighbour.
    for (const T2StringReloc &r : T2_STRING_RELOCS)
        t2_guest_write(r.addr, r.text, (uint32_t)std::strlen(r.text) + 1);
    g_t2mem.block_top = T2_BLOCK_BASE;
    g_t2mem.scratch_top = T2_SCRATCH_BASE;
    return 1;
}

// Has to run after t2_guest_reset, whose clears would wipe these values.
void t2_guest_patch_init() {
    for (const T2GuestPatch &p : T2_GUEST_PATCHES) t2_wr_i32(p.addr, p.value);
    t2_guest_write(T2_WHEEL_NAMES_ADDR, T2_WHEEL_NAMES, T2_WHEEL_NAMES_SIZE);
}

void t2_guest_memset(GuestAddr a, uint32_t n, int fill) {
    // A null guest address is ignored without a stray report.
    if (a == 0) return;
    // A fill that starts exactly at the menu's screen address is passed to t2m_fill_screen as
    // well; the guest bytes are filled in either case. A fill starting further inside the screen
    // does not match.
    if (t2_menu_is_live() && a == t2_rd_u32(T2_MENU_SCREEN_WORD)) t2m_fill_screen((uint8_t)fill);
    t2_guest_fill(a, n, (uint8_t)fill);
}

// A run of the first game never touches the image: its clear costs nothing.
void t2_guest_reset_run() {
    // Goes further than t2_guest_reset: report counts, the zero page flags and the pool bounds are
    // cleared too. It writes no strings, so the image still needs t2_guest_reset before a routine
    // relies on them.
    mem_clear_large(&g_t2mem, sizeof g_t2mem);
    g_t2mem.block_top = T2_BLOCK_BASE;
    // Left at 0, the top would be below T2_SCRATCH_BASE and every scratch request would fail.
    g_t2mem.scratch_top = T2_SCRATCH_BASE;
}

// Stores the four values unchecked. t2_guest_reset sets the two tops again, so a call made before
// it loses them.
void t2_mem_set_tops(GuestAddr block_top, GuestAddr scratch_top, GuestAddr pool_start, GuestAddr pool_end) {
    g_t2mem.block_top = block_top;
    g_t2mem.scratch_top = scratch_top;
    g_t2mem.pool_start = pool_start;
    g_t2mem.pool_end = pool_end;
}

// The tag must be a page's start address, or 0 for a free slot, because lookups compare it with a
// masked address. data must hold T2_PAGE_SIZE bytes; a slot number out of range is ignored.
void t2_mem_set_page(int slot, uint32_t tag, const uint8_t *data) {
    if (slot < 0 || slot >= T2_PAGE_SLOTS) return;
    g_t2mem.pages[slot].tag = tag;
    std::memcpy(g_t2mem.pages[slot].data, data, T2_PAGE_SIZE);
}

// Replaces the whole image, strings and patched constants included, so the source must hold
// T2_IMAGE_SIZE bytes. Low pages and stack tops are separate and need t2_mem_set_page and
// t2_mem_set_tops.
void t2_mem_set_image(const uint8_t *image) { std::memcpy(g_t2mem.image, image, T2_IMAGE_SIZE); }
