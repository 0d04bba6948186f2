// The memory image: mapping, slow path, bulk helpers, tables, numeric rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "sequel/runtime/guest.h"
#include "sequel/runtime/runtime_reset.h"

namespace {

struct GuestTest : testing::Test {
    void SetUp() override {
        t2_runtime_reset_all();
        t2_guest_reset();
    }
};

int count_lines(const std::string &s, const std::string &needle) {
    int n = 0;
    for (size_t p = s.find(needle); p != std::string::npos; p = s.find(needle, p + 1)) n++;
    return n;
}

std::string guest_str(GuestAddr a) {
    char buf[256];
    t2_guest_string(a, buf, sizeof buf);
    return buf;
}

TEST_F(GuestTest, FastPathEndsAt0x90FFEF) {
    EXPECT_EQ(t2_guest_ptr(0x110000), g_t2mem.image);
    EXPECT_EQ(t2_guest_ptr(0x90FFEF), g_t2mem.image + 0x7FFFEF);
    testing::internal::CaptureStderr();
    uint8_t *p = t2_guest_ptr(0x90FFF0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p, g_t2mem.image);
    EXPECT_EQ(err, "tarvok 2: a routine reached outside its memory (0x90fff0)\n");
}

TEST_F(GuestTest, ZeroPageReadsZeroAfterAWrite) {
    for (GuestAddr a : {0u, 4u, 0xFFCu}) {
        t2_wr_u32(a, 0xDEADBEEF);
        EXPECT_EQ(t2_rd_u32(a), 0u) << a;
    }
    // The slack covers a 16-byte access from the last byte.
    EXPECT_LE(t2_guest_ptr(0xFFF) + T2_ACCESS_SLACK, g_t2mem.zero_page + T2_ZERO_PAGE_SIZE);
}

// Raw pointers into the zero page read whole runs of it (a text, a row):
// the page reads as zeros through them after typed writes, and typed reads
// see zeros after a holder wrote through one.
TEST_F(GuestTest, ZeroPageReadsZeroThroughRawPointersToo) {
    auto all_zero = [](const uint8_t *p, size_t n) {
        for (size_t i = 0; i < n; i++)
            if (p[i]) return false;
        return true;
    };
    t2_wr_u32(0x20, 0xDEADBEEF);
    t2_wr_u8(0xFFF, 0x55);
    EXPECT_TRUE(all_zero(t2_guest_ptr(0), 4096));
    uint8_t *w = t2_guest_ptr(0x100);
    std::memset(w, 0xAB, 64);
    EXPECT_EQ(t2_rd_u32(0x100), 0u);
    EXPECT_EQ(t2_rd_u32(0x13C), 0u);
    std::memset(w, 0xAB, 64);  // the holder writes again, after a typed read
    t2_wr_u32(0x400, 7);
    EXPECT_EQ(t2_rd_u8(0x120), 0u);
    EXPECT_TRUE(all_zero(t2_guest_ptr(0), 4096));
}

TEST_F(GuestTest, LowPagesKeepTheirContents) {
    t2_wr_i32(0x4CB98, 1234);
    t2_wr_u16(0x4CE0A, 77);  // unaligned
    t2_wr_u8(0x100002 + 0x48, 1);
    EXPECT_EQ(t2_rd_i32(0x4CB98), 1234);
    EXPECT_EQ(t2_rd_u16(0x4CE0A), 77);
    EXPECT_EQ(t2_rd_u8(0x10004A), 1);
    EXPECT_EQ(g_t2mem.pages[0].tag, 0x4C000u);
    EXPECT_EQ(g_t2mem.pages[1].tag, 0x100000u);
}

TEST_F(GuestTest, The33rdPageIsReportedAndTheOthersStay) {
    for (int i = 0; i < 32; i++) t2_wr_i32(0x10000 + 0x1000 * i, i + 1);
    testing::internal::CaptureStderr();
    uint8_t *p = t2_guest_ptr(0x10000 + 0x1000 * 32);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p, g_t2mem.image);
    EXPECT_EQ(err, "tarvok 2: a routine reached outside its memory (0x30000)\n");
    for (int i = 0; i < 32; i++) EXPECT_EQ(t2_rd_i32(0x10000 + 0x1000 * i), i + 1);
}

TEST_F(GuestTest, PageOffsetsFrom0xFF0AreNotServed) {
    for (GuestAddr a : {0x4CFF0u, 0x4CFFFu, 0x10FFF0u, 0x1000u, 0xFFFFu, 0x910000u, 0xFFFFFFFFu}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(t2_guest_ptr(a), g_t2mem.image) << std::hex << a;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count_lines(err, "outside its memory"), 1) << std::hex << a;
    }
    for (const T2PageSlot &s : g_t2mem.pages) EXPECT_EQ(s.tag, 0u);
    // 0x4CFEF is served and claims the page.
    EXPECT_NE(t2_guest_ptr(0x4CFEF), g_t2mem.image);
    EXPECT_EQ(g_t2mem.pages[0].tag, 0x4C000u);
}

// A span is given only where the typed accessors would serve each of its
// bytes from the same place, and the page it claims is the one a typed
// write claims; anything else is null and reports nothing.
TEST_F(GuestTest, SpansAreWholeOrNull) {
    struct Case {
        GuestAddr a;
        uint32_t n;
        uint8_t *want;  // null: not a span
    };
    const Case cases[] = {
        {0x110000, 16, g_t2mem.image},
        {0x90FFEC, 4, g_t2mem.image + 0x7FFFEC},  // ends on the fast path's last byte
        {0x90FFEC, 5, nullptr},                   // runs onto an address the fast path leaves
        {0x90FFF0, 1, nullptr},
        {0x10FFF0, 0x20, nullptr},                // the low pages' end into the gap before the image
        {0x0, 4, nullptr},                        // the zero page
        {0xFF0, 0x20, nullptr},
        {0x4CB98, 0, nullptr},
        {0x4CB98, 0xFF1, nullptr},
        {0x4CFED, 4, nullptr},                    // runs onto 0x4CFF0: offsets from 0xFF0 are not served
        {0x4CFFC, 8, nullptr},                    // across two pages
        {0xFFFFFFF0, 0x20, nullptr},              // wraps
        {0x5000, 4, nullptr},                     // below the low pages
    };
    testing::internal::CaptureStderr();
    for (const Case &c : cases) EXPECT_EQ(t2_guest_span(c.a, c.n), c.want) << std::hex << c.a << " " << c.n;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const T2PageSlot &s : g_t2mem.pages) EXPECT_EQ(s.tag, 0u);

    // A low page: claimed (zeroed) on first use, the same bytes the typed
    // accessors then read.
    uint8_t *p = t2_guest_span(0x4CB98, 0x58);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(g_t2mem.pages[0].tag, 0x4C000u);
    EXPECT_EQ(p, g_t2mem.pages[0].data + 0xB98);
    std::memcpy(p + 0x54, "\x01\x02\x03\x04", 4);
    EXPECT_EQ(t2_rd_u32(0x4CBEC), 0x04030201u);
    EXPECT_EQ(t2_guest_span(0x4CFEB, 4), g_t2mem.pages[0].data + 0xFEB);
    t2_wr_u32(0x60000, 9);  // another page served last
    EXPECT_EQ(t2_guest_span(0x4C000, 4), g_t2mem.pages[0].data);

    // Every slot holding another page: null, and still nothing reported.
    for (int i = 0; i < T2_PAGE_SLOTS - 2; i++) t2_wr_u8(0x70000 + 0x1000 * (GuestAddr)i, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2_guest_span(0x70000 + 0x1000 * (T2_PAGE_SLOTS - 2), 4), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(GuestTest, ReportsStopAfterEightLines) {
    testing::internal::CaptureStderr();
    for (int i = 0; i < 20; i++) t2_guest_ptr(0x2000 + i);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_lines(err, "outside its memory"), 8);
    EXPECT_EQ(g_t2mem.reports, 20);
    // A new run starts counting afresh.
    t2_runtime_reset_all();
    testing::internal::CaptureStderr();
    t2_guest_ptr(0x2000);
    EXPECT_EQ(count_lines(testing::internal::GetCapturedStderr(), "outside its memory"), 1);
}

// A run that wrote all over the memory object leaves the next one a fresh
// object: the image, the low pages and the host words all back to zero.
TEST_F(GuestTest, TheRunResetLeavesTheWholeObjectZero) {
    t2_guest_fill(T2_IMAGE_BASE, T2_IMAGE_SIZE, 0x5A);
    t2_wr_u32(0x4C000, 0x12345678);
    t2_guest_ptr(0x500);
    g_t2mem.pool_start = 0x200000;
    t2_random_seed(77);
    t2_runtime_reset_all();
    // Only the two stack tops start elsewhere than zero.
    EXPECT_EQ(g_t2mem.block_top, T2_BLOCK_BASE);
    EXPECT_EQ(g_t2mem.scratch_top, T2_SCRATCH_BASE);
    g_t2mem.block_top = g_t2mem.scratch_top = 0;
    const uint8_t *bytes = (const uint8_t *)&g_t2mem;
    size_t nonzero = 0;
    for (size_t i = 0; i < sizeof g_t2mem; i++) nonzero += bytes[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    t2_runtime_reset_all();
    EXPECT_EQ(t2_rd_u32(0x4C000), 0u);
}

TEST_F(GuestTest, StringTableIsOrderedAndDisjoint) {
    ASSERT_EQ(sizeof T2_STRING_RELOCS / sizeof T2_STRING_RELOCS[0], 167u);
    std::set<std::string> distinct;
    GuestAddr end = 0;
    for (const T2StringReloc &r : T2_STRING_RELOCS) {
        EXPECT_GE(r.addr, end) << std::hex << r.addr;
        EXPECT_EQ(r.zero, 0u);
        end = r.addr + (GuestAddr)std::strlen(r.text) + 1;
        distinct.insert(r.text);
    }
    EXPECT_EQ(distinct.size(), 86u);
    EXPECT_EQ(T2_STRING_RELOCS[0].addr, 0x110094u);
    EXPECT_EQ(end, 0x11235Eu);  // the last string ends at 0x11235D
}

TEST_F(GuestTest, ResetWritesTheStrings) {
    struct Case {
        GuestAddr addr;
        const char *text;
    } cases[] = {
        {0x110094, "%s\\anims\\scene%02d%c.dat"},
        {0x110F91, "JRV"},
        {0x110F9D, "JRV"},
        {0x11114E, "\x01%c.%s   "},
        {0x111592, "\x01 %s. %s      %s"},
        {0x110EAC, "%s\\data\\local.dat"},
        {0x112357, "BKKPAL"},
    };
    for (const Case &c : cases) EXPECT_EQ(guest_str(c.addr), c.text) << std::hex << c.addr;
    EXPECT_EQ(t2_rd_u8(0x110093), 0);
    EXPECT_EQ(g_t2mem.block_top, 0x140000u);
    EXPECT_EQ(g_t2mem.scratch_top, 0x890000u);
}

TEST_F(GuestTest, PatchesAndWheelNames) {
    t2_guest_patch_init();
    EXPECT_EQ(t2_rd_f32(0x112E24), 2.5);
    EXPECT_EQ(t2_rd_f32(0x112E2C), (double)1.6f);
    EXPECT_EQ(t2_rd_i32(0x112E38), 0);  // tyre type 0 stays 0
    EXPECT_EQ(t2_rd_i32(0x112E40), 6);
    EXPECT_EQ(t2_rd_i32(0x112E60), 127);
    EXPECT_EQ(t2_rd_i32(0x112E70), 0);
    EXPECT_EQ(t2_rd_i32(0x113738), -45000);
    EXPECT_EQ(guest_str(0x112F00), "flx");
    EXPECT_EQ(guest_str(0x112F1C), "rri");
    int patches = 0;
    GuestAddr last = 0;
    for (const T2GuestPatch &p : T2_GUEST_PATCHES) {
        EXPECT_GT(p.addr, last);
        last = p.addr;
        patches++;
    }
    EXPECT_EQ(patches, 24);
}

TEST_F(GuestTest, FloatsAreReadAsDoubleAndRoundedWhenStored) {
    t2_wr_f32(0x120000, 0.1);
    EXPECT_EQ(t2_rd_f32(0x120000), (double)0.1f);
    t2_wr_f32(0x120000, 1e300);
    EXPECT_TRUE(std::isinf(t2_rd_f32(0x120000)));
    t2_wr_f32(0x120000, -1e300);
    EXPECT_LT(t2_rd_f32(0x120000), 0);
    t2_wr_f32(0x120000, std::nan(""));
    EXPECT_TRUE(std::isnan(t2_rd_f32(0x120000)));
    t2_wr_f32(0x120000, 3.4028234e38);
    EXPECT_EQ(t2_rd_f32(0x120000), (double)3.4028234e38f);
}

TEST(GuestNumbers, TruncationAndWrap) {
    EXPECT_EQ(f2i(-1.9), -1);
    EXPECT_EQ(f2i(2147483647.5), 2147483647);
    EXPECT_EQ(f2i(2147483648.0), INT32_MIN);
    EXPECT_EQ(f2i(std::nan("")), INT32_MIN);
    EXPECT_EQ(t2_add32(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(t2_sub32(INT32_MIN, 1), INT32_MAX);
    EXPECT_EQ(t2_mul32(0x10000, 0x10000), 0);
    EXPECT_EQ(t2_neg32(INT32_MIN), INT32_MIN);
    EXPECT_EQ(t2_div32(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(t2_div32(5, 0), 0);
    EXPECT_EQ(t2_low32(0x1234567890LL), 0x34567890);
}

TEST_F(GuestTest, BulkWriteStopsAtTheImageEnd) {
    uint8_t src[64];
    std::memset(src, 0xAB, sizeof src);
    testing::internal::CaptureStderr();
    t2_guest_write(0x90FFE0, src, sizeof src);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_lines(err, "outside its memory (0x910000)"), 1);
    EXPECT_EQ(g_t2mem.image[T2_IMAGE_SIZE - 1], 0xAB);
    EXPECT_EQ(g_t2mem.image[0], 0);  // nothing redirected to the image start
    uint8_t back[64];
    testing::internal::CaptureStderr();
    t2_guest_read(0x90FFE0, back, sizeof back);
    testing::internal::GetCapturedStderr();
    for (int i = 0; i < 32; i++) EXPECT_EQ(back[i], 0xAB);
    for (int i = 32; i < 64; i++) EXPECT_EQ(back[i], 0);
}

TEST_F(GuestTest, BulkSplitsAtLowPagesAndTheZeroPage) {
    uint8_t src[40];
    for (int i = 0; i < 40; i++) src[i] = (uint8_t)(i + 1);
    // 0x4CFE0..0x4CFEF served, 0x4CFF0..0x4CFFF not, 0x4D000.. the next page.
    testing::internal::CaptureStderr();
    t2_guest_write(0x4CFE0, src, 40);
    EXPECT_EQ(count_lines(testing::internal::GetCapturedStderr(), "(0x4cff0)"), 1);
    EXPECT_EQ(t2_rd_u8(0x4CFE0), 1);
    EXPECT_EQ(t2_rd_u8(0x4CFEF), 16);
    EXPECT_EQ(t2_rd_u8(0x4D000), 33);
    EXPECT_EQ(t2_rd_u8(0x4D007), 40);
    // The zero page takes writes silently and reads back zeros.
    testing::internal::CaptureStderr();
    t2_guest_write(0xFF0, src, 16);
    uint8_t back[16] = {1};
    t2_guest_read(0xFF0, back, 16);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (uint8_t b : back) EXPECT_EQ(b, 0);
}

TEST_F(GuestTest, GuestCopyOverlapsLikeMemmove) {
    for (int i = 0; i < 16; i++) t2_wr_u8(0x120000 + i, (uint8_t)i);
    t2_guest_copy(0x120004, 0x120000, 12);
    for (int i = 0; i < 12; i++) EXPECT_EQ(t2_rd_u8(0x120004 + i), i);
    // Between a low page and the image, in both directions.
    t2_wr_u32(0x4C100, 0x11223344);
    t2_guest_copy(0x120100, 0x4C100, 4);
    EXPECT_EQ(t2_rd_u32(0x120100), 0x11223344u);
}

TEST_F(GuestTest, StringsAreCappedAndTerminated) {
    EXPECT_EQ(t2_guest_put_string(0x120000, "abcdef", 4), 3u);
    EXPECT_EQ(guest_str(0x120000), "abc");
    char small[3];
    EXPECT_EQ(t2_guest_string(0x110094, small, sizeof small), 2u);
    EXPECT_STREQ(small, "%s");
    // An unterminated string at the image's end stops there.
    t2_guest_fill(0x90FF00, 0x100, 'x');
    EXPECT_EQ(t2_guest_strnlen(0x90FF00, 0x100), 0x100u);
    EXPECT_EQ(t2_guest_strnlen(0x90FF00, 0x80), 0x80u);
}

TEST_F(GuestTest, ScratchFramesNestAndStartZeroed) {
    t2_guest_fill(T2_SCRATCH_BASE, 1024, 0xAB);
    {
        T2ScratchFrame a(736);
        EXPECT_TRUE(a.ok());
        EXPECT_EQ(a.addr, 0x890000u);
        EXPECT_EQ(t2_rd_u32(a.addr), 0u);
        EXPECT_EQ(t2_rd_u32(a.addr + 732), 0u);
        T2ScratchFrame b(10, T2Frame::RAW);
        EXPECT_EQ(b.addr, 0x890000u + 736);
        EXPECT_EQ(t2_rd_u8(b.addr), 0xAB) << "a raw frame keeps what was there";
        EXPECT_EQ(t2_scratch_top(), 0x890000u + 736 + 12);
    }
    EXPECT_EQ(t2_scratch_top(), 0x890000u);
}

// A frame that does not fit is refused with one line per run and handed the
// sink: never address 0, never bytes of a live frame.
TEST_F(GuestTest, ScratchFramesThatDoNotFitGetTheSink) {
    testing::internal::CaptureStderr();
    {
        T2ScratchFrame big(T2_SCRATCH_SINK - T2_SCRATCH_BASE - 16, T2Frame::RAW);
        EXPECT_TRUE(big.ok());
        t2_wr_u32(T2_SCRATCH_SINK - 20, 0x11223344);  // the live frame's last word
        T2ScratchFrame over(32);
        EXPECT_FALSE(over.ok());
        EXPECT_EQ(over.addr, T2_SCRATCH_SINK);
        for (GuestAddr a = over.addr; a < over.addr + 32; a += 4) t2_wr_u32(a, 0xFFFFFFFF);
        EXPECT_EQ(t2_rd_u32(T2_SCRATCH_SINK - 20), 0x11223344u);
        T2ScratchFrame again(32);
        EXPECT_FALSE(again.ok());
        EXPECT_EQ(t2_rd_u32(again.addr), 0u) << "a refused zeroed frame still reads zeros";
        T2ScratchFrame fits(16);  // exactly up to the sink
        EXPECT_TRUE(fits.ok());
        EXPECT_EQ(fits.addr, T2_SCRATCH_SINK - 16);
    }
    EXPECT_EQ(t2_scratch_top(), 0x890000u);
    {
        T2ScratchFrame huge(0xFFFFFFFFu);  // no wrap in the size; the zeroing stops at the image's end
        EXPECT_FALSE(huge.ok());
        EXPECT_EQ(huge.addr, T2_SCRATCH_SINK);
        EXPECT_EQ(t2_scratch_top(), 0x890000u);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_lines(err, "tarvok 2: the scratch stack is full ("), 1);
    EXPECT_EQ(err.find("tarvok 2: the scratch stack is full (32 bytes wanted at 0x"), 0u);
    EXPECT_EQ(t2_scratch_top(), 0x890000u);
}

TEST(GuestFpu, ScopeSetsAndRestoresTheMode) {
    uint32_t before = t2_fpu_mxcsr();
    uint16_t x87 = t2_fpu_x87_control();
    {
        T2FpuScope scope;
        EXPECT_EQ(t2_fpu_mxcsr() & ~0x3Fu, T2_MXCSR);
        EXPECT_EQ(t2_fpu_x87_control(), T2_X87_CONTROL);
    }
    EXPECT_EQ(t2_fpu_mxcsr() & ~0x3Fu, before & ~0x3Fu);
    EXPECT_EQ(t2_fpu_x87_control(), x87);
}

TEST_F(GuestTest, MemsetSkipsAddressZero) {
    t2_guest_memset(0x120000, 8, 0x5A);
    EXPECT_EQ(t2_rd_u32(0x120004), 0x5A5A5A5Au);
    t2_guest_memset(0, 8, 0x5A);  // nothing, no report
    EXPECT_EQ(g_t2mem.reports, 0);
}

}  // namespace
