// The state line, the car words and the guest dump.
#include <string>

#include "sequel/runtime/dumps.h"
#include "sequel_fixture.h"

namespace {

using DumpsTest = SequelFolderTest;

TEST_F(DumpsTest, StateLine) {
    t2_wr_f32(0x13335C, 12.345);
    t2_wr_u32(0x130D10, 0x81);
    t2_wr_u32(0x11F0A8, 0x10);
    t2_wr_i32(0x130D4C, 2);
    // Each level has a row of seven floats, 28 bytes long, so level 2 starts 56 bytes in. The
    // values run 1, 1.25 up to 2.5; exact halves print to the even digit, hence 1.25 as 1.2 but
    // 1.75 as 1.8.
    for (int i = 0; i < 7; i++) t2_wr_f32(0x11F0F4 + 28 * 2 + 4 * i, 0.25 * i + 1);
    testing::internal::CaptureStdout();
    t2_debug_print_state();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "clock 12.35 (0x13335c)  mode 0x81 (0x130d10)  flags 0x10 (0x11f0a8)  level 2  skills"
              " 1.0 1.2 1.5 1.8 2.0 2.2 2.5\n");
}

TEST_F(DumpsTest, CarWords) {
    t2_wr_f32(0x119FC0, 1.5);
    // Each word prints both as a float and as an integer: 1.5 has the bits 0x3FC00000, which is
    // 1069547520, while -7 is 0xFFFFFFF9, a NaN with its sign bit set.
    t2_wr_i32(0x119FC4, -7);
    testing::internal::CaptureStdout();
    t2_debug_dump_car(1, 0, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  car +0x000        1.5000  1069547520\n"
              "  car +0x004          -nan  -7\n");
    testing::internal::CaptureStdout();
    t2_debug_dump_car(0, 0x4A0, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  car +0x4a0        0.0000  0\n");
}

TEST_F(DumpsTest, GuestDumpLayout) {
    t2_guest_patch_init();
    t2_wr_u32(0x1192F4, 0x119000);
    uint8_t last = 0x5C;
    // The image covers guest 0x110000 to 0x90FFFF, 8388608 bytes, so this byte must land at file
    // offset 8388607.
    t2_guest_write(0x90FFFF, &last, 1);  // the accessors stop 16 bytes short of the end
    t2_random_seed(0x01020304);
    std::string path = tmp / "dump.bin";
    ASSERT_EQ(t2_dump_guest(path.c_str()), 1);
    Bytes b = read_bytes(path);
    ASSERT_EQ(b.size(), 8388608u + 12);
    EXPECT_EQ(b[0x94], '%');                 // guest 0x110094
    EXPECT_EQ(b[0x2F00], 'f');               // guest 0x112F00
    EXPECT_EQ(b[8388607], 0x5C);
    // Reads a little-endian word; the top byte is widened first so that the shift by 24 cannot
    // reach an int's sign bit.
    auto word = [&](size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24; };
    EXPECT_EQ(word(8388608), 0x01020304u);
    EXPECT_EQ(word(8388612), 0x119000u);
    EXPECT_EQ(word(8388616), 0u);  // no hook log
    EXPECT_EQ(t2_dump_guest((tmp / "no/such/dir/d.bin").c_str()), 0);
}

TEST(SequelBuild, BuiltIn) {
    EXPECT_EQ(t2_is_built_in(), 1);
}

}  // namespace
