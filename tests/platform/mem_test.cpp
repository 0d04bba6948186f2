#include <cstring>
#include <vector>

#include "record_fixture.h"

namespace {

// The list from newest to oldest, checked both ways.
std::vector<void *> list_of(AppRecord *rec) {
    std::vector<void *> out;
    TrackedBlock *prev = nullptr;
    for (TrackedBlock *b = rec->tracked_newest; b; b = b->older) {
        EXPECT_EQ(b->newer, prev);
        out.push_back(b + 1);
        prev = b;
    }
    return out;
}

}  // namespace

using MemTest = RecordTest;

TEST_F(MemTest, FreeingOldestNewestAndMiddleKeepsTheListWhole) {
    void *a = mem_alloc(10), *b = mem_alloc(20), *c = mem_alloc(30), *d = mem_alloc(40);
    EXPECT_EQ(list_of(rec), (std::vector<void *>{d, c, b, a}));
    mem_free(a);
    EXPECT_EQ(list_of(rec), (std::vector<void *>{d, c, b}));
    mem_free(d);
    EXPECT_EQ(list_of(rec), (std::vector<void *>{c, b}));
    void *e = mem_alloc(1);
    mem_free(c);
    EXPECT_EQ(list_of(rec), (std::vector<void *>{e, b}));
    mem_free(e);
    mem_free(b);
    EXPECT_EQ(rec->tracked_newest, nullptr);
}

TEST_F(MemTest, HeaderKeepsSizeTagAndAlignment) {
    void *p = mem_calloc(3, 5);
    TrackedBlock *h = (TrackedBlock *)p - 1;
    EXPECT_EQ(h->size, 15u);
    EXPECT_EQ(h->tag, 0x4756626C6F636B21ull);
    EXPECT_EQ((uintptr_t)p % 16, 0u);
    for (int i = 0; i < 15; i++) EXPECT_EQ(((unsigned char *)p)[i], 0);
}

TEST_F(MemTest, ResetFreesWhatIsLeftButNotWhatWasFreed) {
    mem_alloc(8);
    void *freed = mem_alloc(8);
    mem_alloc(8);
    mem_free(freed);
    EXPECT_EQ(mem_tracked_count(), 2);
    mem_reset_globals();  // under the sanitizer a second free would show
    EXPECT_EQ(mem_tracked_count(), 0);
}

TEST_F(MemTest, KeptMemorySurvivesTheResetAndFreesPlainly) {
    int *kept = (int *)mem_calloc_keep(4, sizeof(int));
    ASSERT_NE(kept, nullptr);
    mem_reset_globals();
    kept[3] = 5;  // still ours
    EXPECT_EQ(mem_tracked_count(), 0);
    mem_free(kept);
    mem_free(nullptr);
}

TEST_F(MemTest, OverflowingSizesFail) {
    EXPECT_EQ(mem_calloc(SIZE_MAX / 2, 4), nullptr);
    EXPECT_EQ(mem_calloc(1, SIZE_MAX - 8), nullptr);
    EXPECT_EQ(mem_alloc(SIZE_MAX - 8), nullptr);
    EXPECT_EQ(mem_calloc_keep(SIZE_MAX, 2), nullptr);
}

// Blocks of every size come back zeroed and tracked, also where the
// allocator hands out memory that an earlier block dirtied.
TEST_F(MemTest, CallocIsZeroAlsoInReusedMemory) {
    for (size_t n : {size_t(15), size_t(4099), size_t(200000), size_t(3) << 20}) {
        SCOPED_TRACE(n);
        uint8_t *dirty = (uint8_t *)mem_calloc(n, 1);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xAB, n);
        mem_free(dirty);
        uint8_t *p = (uint8_t *)mem_calloc(1, n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(((TrackedBlock *)p - 1)->size, n);
        EXPECT_EQ(list_of(rec).front(), p);
        size_t nonzero = 0;
        for (size_t i = 0; i < n; i++) nonzero += p[i] != 0;
        EXPECT_EQ(nonzero, 0u);
        mem_free(p);
    }
    EXPECT_EQ(mem_tracked_count(), 0);
}

namespace {
// Zero at start-up, as the static objects the clear is for.
alignas(4096) uint8_t g_static_block[40 * 4096 + 300];
}  // namespace

// The clear zeroes exactly its range, whole pages or not, on first use and
// after the pages were dirtied again; the bytes around it stay.  A static
// object and a heap block.
TEST(MemClearLarge, ClearsExactlyItsRange) {
    struct Case {
        size_t from, n;
    };
    const size_t size = sizeof g_static_block;
    const Case cases[] = {
        {0, size}, {7, size - 12}, {4096, 20 * 4096}, {4095, 17 * 4096 + 2}, {100, 10}, {4096, 4096}, {50, 0},
    };
    std::vector<uint8_t> heap(size);
    for (uint8_t *block : {g_static_block, heap.data()}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << (block == heap.data() ? "heap " : "static ") << c.from << " + " << c.n);
            for (int round = 0; round < 2; round++) {
                std::memset(block, 0xAB, size);
                mem_clear_large(block + c.from, c.n);
                size_t wrong = 0;
                for (size_t i = 0; i < size; i++) {
                    bool inside = i >= c.from && i < c.from + c.n;
                    wrong += block[i] != (inside ? 0 : 0xAB);
                }
                EXPECT_EQ(wrong, 0u);
            }
        }
    }
}

TEST(MemNoRecord, BlocksBeforeTheRecordAreNotLinked) {
    ASSERT_EQ(app_record(), nullptr);
    void *p = mem_alloc(16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(((TrackedBlock *)p - 1)->older, nullptr);
    mem_free(p);
}
