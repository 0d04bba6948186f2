// Guest blocks, the menu pool and the menu's exits.
#include <gtest/gtest.h>

#include <string>

#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/runtime_reset.h"

namespace {

// Checks a bump allocator over guest addresses 0x140000 to 0x890000, a pool of reusable blocks
// laid over what is left of that range, and the ways out of a running menu loop. The base fixture
// resets the runtime and the guest memory, so the tests can expect fixed addresses. The pool needs
// an order: bump allocations first, then t2_pool_setup, then t2_menu_set_live(1), after which
// t2_block_alloc is served from the pool. The exit tests run small loops through t2_menu_run and
// compare the error word and the quit result it hands back.
struct BlocksTest : testing::Test {
    void SetUp() override {
        t2_runtime_reset_all();
        t2_guest_reset();
    }
    void TearDown() override { t2_menu_set_live(0); }
};

TEST_F(BlocksTest, BumpAllocatorRoundsAndZeroes) {
    // A request for 0 bytes returns the current top without moving it, so the next request gets
    // the same address.
    EXPECT_EQ(t2_block_alloc(0), 0x140000u);
    EXPECT_EQ(g_t2mem.block_top, 0x140000u);
    // Dirties the memory about to be handed out, to show that the allocator clears it.
    t2_wr_u32(0x140000, 0xFFFFFFFF);
    EXPECT_EQ(t2_block_alloc(1), 0x140000u);
    EXPECT_EQ(g_t2mem.block_top, 0x140010u);
    EXPECT_EQ(t2_rd_u8(0x140000), 0);
    EXPECT_EQ(t2_block_alloc(17), 0x140010u);
    EXPECT_EQ(g_t2mem.block_top, 0x140030u);
}

TEST_F(BlocksTest, BumpAllocatorLimit) {
    uint32_t room = 0x890000 - 0x140000;
    ASSERT_EQ(t2_block_alloc(room - 32), 0x140000u);
    testing::internal::CaptureStderr();
    // 33 rounds up to 48, more than the 32 bytes left. The failure must not move the top, or the
    // exact fit below would fail too.
    EXPECT_EQ(t2_block_alloc(33), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tarvok 2: out of the block's memory (48 more)\n");
    EXPECT_EQ(g_t2mem.block_top, 0x890000u - 32);
    EXPECT_EQ(t2_block_alloc(32), 0x890000u - 32);  // an exact fit
    EXPECT_EQ(g_t2mem.block_top, 0x890000u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2_block_alloc(0xFFFFFFF8u), 0u);  // no wrap near 2^32
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tarvok 2: out of the block's memory (4294967296 more)\n");
}

struct PoolTest : BlocksTest {
    void SetUp() override {
        BlocksTest::SetUp();
        // Moves the pool's start to 0x140100; once the menu is live this call would go to the pool
        // instead.
        t2_block_alloc(0x100);
        t2_pool_setup();
        t2_menu_set_live(1);
    }
    // The 16 bytes before a user address are the block's header: its size, header included, then
    // its free flag.
    int32_t size_of(GuestAddr user) { return t2_rd_i32(user - 16); }
    int32_t free_of(GuestAddr user) { return t2_rd_i32(user - 12); }
};

TEST_F(PoolTest, SetupLaysOneFreeBlock) {
    EXPECT_EQ(g_t2mem.pool_start, 0x140100u);
    EXPECT_EQ(g_t2mem.pool_end, 0x890000u);
    EXPECT_EQ(t2_rd_i32(0x140100), 0x890000 - 0x140100);
    EXPECT_EQ(t2_rd_i32(0x140104), 1);
}

TEST_F(PoolTest, HundredBytesTake128AndBlockAllocGoesToThePool) {
    // 100 bytes and the 16 of the header make 116, rounded up to 128.
    GuestAddr a = t2_block_alloc(100);
    EXPECT_EQ(a, 0x140110u);
    EXPECT_EQ(size_of(a), 128);
    EXPECT_EQ(free_of(a), 0);
    GuestAddr b = t2_pool_alloc(1);
    EXPECT_EQ(b, 0x140100u + 128 + 16);
    EXPECT_EQ(size_of(b), 32);
}

TEST_F(PoolTest, WholeOrSplitByTheRest) {
    // A request for 100 needs 128. The rest becomes a block of its own from 32 bytes up: 160 is
    // split into 128 and 32, while 144 would leave 16 and is taken whole.
    struct Case {
        int32_t free_size;
        int32_t taken;
    } cases[] = {{128, 128}, {144, 144}, {159 & ~15, 144}, {160, 128}, {256, 128}};
    for (const Case &c : cases) {
        t2_runtime_reset_all();
        t2_guest_reset();
        t2_block_alloc(0x100);
        t2_pool_setup();
        t2_menu_set_live(1);
        // A free block of the case's size, then a block in use.
        GuestAddr first = g_t2mem.pool_start;
        t2_wr_i32(first, c.free_size);
        t2_wr_i32(first + 4, 1);
        t2_wr_i32(first + c.free_size, 0x890000 - (first + c.free_size));
        t2_wr_i32(first + c.free_size + 4, 0);
        GuestAddr a = t2_pool_alloc(100);
        EXPECT_EQ(a, first + 16) << c.free_size;
        EXPECT_EQ(size_of(a), c.taken) << c.free_size;
        if (c.taken < c.free_size) {
            EXPECT_EQ(t2_rd_i32(first + 128), c.free_size - 128);
            EXPECT_EQ(t2_rd_i32(first + 128 + 4), 1);
        }
    }
}

TEST_F(PoolTest, FreedNeighboursMergeOnTheNextWalk) {
    GuestAddr a = t2_pool_alloc(100);  // 128
    GuestAddr b = t2_pool_alloc(100);  // 128
    GuestAddr c = t2_pool_alloc(100);  // keeps the rest apart
    (void)c;
    t2_pool_free(a);
    t2_pool_free(b);
    EXPECT_EQ(size_of(a), 128);  // lazy: nothing merged yet
    GuestAddr d = t2_pool_alloc(220);  // needs 240: more than 128, less than 256
    EXPECT_EQ(d, a);
    EXPECT_EQ(size_of(d), 256);  // 256 < 240 + 32: taken whole
    t2_pool_free(d);
    t2_pool_free(d);  // a second free changes nothing
    EXPECT_EQ(free_of(d), 1);
}

TEST_F(PoolTest, ExhaustionAndABrokenHeader) {
    testing::internal::CaptureStderr();
    // The pool holds 0x74FF00 bytes; the message counts the header too, 8388608 + 16.
    EXPECT_EQ(t2_pool_alloc(0x800000), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "menu: out of the block's memory (8388624 wanted)\n");
    GuestAddr a = t2_pool_alloc(16);
    t2_wr_i32(a - 16, 8);  // size below 16
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2_pool_alloc(16), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "menu: the block's memory is broken at 0x140100\n");
    t2_wr_i32(a - 16, 0x7FFFFFF0);  // past the pool's end
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2_pool_alloc(16), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "menu: the block's memory is broken at 0x140100\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2_pool_alloc(0xFFFFFFF0u), 0u);  // no wrap in n + 31
    testing::internal::GetCapturedStderr();
}

TEST_F(BlocksTest, NoPoolOutsideTheMenu) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2_pool_alloc(16), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "menu: out of the block's memory (32 wanted)\n");
}

// --- Menu exits ---

void loop_that_exits(void *ctx) {
    *(int *)ctx = 1;
    // The exit skips the rest of this function, yet the test expects the scratch top back at
    // 0x890000.
    T2ScratchFrame frame(64);
    t2_set_error_word(3);
    t2_menu_exit();
    *(int *)ctx = 2;  // never reached
}

void loop_that_quits(void *) {
    T2ScratchFrame frame(64);
    T2FpuScope inner;
    // A quit must drop this 7: t2_menu_run returns 0 for it.
    t2_set_error_word(7);
    t2_menu_quit();
}

void loop_that_returns(void *) { t2_set_error_word(5); }

TEST_F(BlocksTest, MenuExitComesBackToTheEntry) {
    int reached = 0, quit = -1;
    EXPECT_EQ(t2_menu_run(loop_that_exits, &reached, &quit), 3);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(quit, 0);
    EXPECT_EQ(t2_scratch_top(), 0x890000u);
    EXPECT_EQ(t2_menu_is_live(), 0);
}

TEST_F(BlocksTest, MenuQuitClearsTheErrorAndRestoresTheMode) {
    // Masks out the six sticky exception flags of MXCSR, which ordinary arithmetic may set; the
    // control bits are compared.
    uint32_t mxcsr = t2_fpu_mxcsr() & ~0x3Fu;
    int quit = -1;
    EXPECT_EQ(t2_menu_run(loop_that_quits, nullptr, &quit), 0);
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(t2_quit_flag(), 0);
    EXPECT_EQ(t2_fpu_mxcsr() & ~0x3Fu, mxcsr);
    // A plain return after a quit must overwrite the quit result of 1 with 0.
    EXPECT_EQ(t2_menu_run(loop_that_returns, nullptr, &quit), 5);
    EXPECT_EQ(quit, 0);
}

TEST_F(BlocksTest, MenuExitOutsideTheMenuReturns) {
    testing::internal::CaptureStderr();
    t2_menu_exit();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tarvok 2: a routine left the menu while no menu runs\n");
}

}  // namespace
