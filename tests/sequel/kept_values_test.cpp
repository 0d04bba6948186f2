// The car steps that keep a value they stored instead of reading it back
// (for a car in the image) against the forms that read every value back:
// on cars filled with random words, nasty floats among them, and on damaged
// step times, both leave the same bytes.
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "car_fixture.h"
#include "sequel/race/attitude.h"
#include "sequel/race/geometry.h"

namespace {

struct KeptValuesTest : T2CarTest {
    // What the steps may write: the static data (the cars, the query words,
    // the stray sink at the image's start), the image's last page, the low
    // pages and the zero page.
    struct Snapshot {
        std::vector<uint8_t> image, tail, pages, zero;
        int last_slot = 0, reports = 0;
        bool zero_dirty = false, zero_exposed = false;
    };
    static constexpr uint32_t kStatic = T2_BLOCK_BASE - T2_IMAGE_BASE, kTail = T2_IMAGE_SIZE - 4096;
    // Into `s`, whose buffers are used again from trial to trial.
    static void take(Snapshot &s) {
        s.image.assign(g_t2mem.image, g_t2mem.image + kStatic);
        s.tail.assign(g_t2mem.image + kTail, g_t2mem.image + T2_IMAGE_SIZE);
        const uint8_t *pages = (const uint8_t *)g_t2mem.pages;
        s.pages.assign(pages, pages + sizeof g_t2mem.pages);
        s.zero.assign(g_t2mem.zero_page, g_t2mem.zero_page + sizeof g_t2mem.zero_page);
        s.last_slot = g_t2mem.last_page_slot;
        s.reports = g_t2mem.reports;
        s.zero_dirty = g_t2mem.zero_dirty;
        s.zero_exposed = g_t2mem.zero_exposed;
    }
    static void put(const Snapshot &s) {
        std::memcpy(g_t2mem.image, s.image.data(), kStatic);
        std::memcpy(g_t2mem.image + kTail, s.tail.data(), T2_IMAGE_SIZE - kTail);
        std::memcpy((uint8_t *)g_t2mem.pages, s.pages.data(), sizeof g_t2mem.pages);
        std::memcpy(g_t2mem.zero_page, s.zero.data(), sizeof g_t2mem.zero_page);
        g_t2mem.last_page_slot = s.last_slot;
        g_t2mem.reports = s.reports;
        g_t2mem.zero_dirty = s.zero_dirty;
        g_t2mem.zero_exposed = s.zero_exposed;
    }
    static bool same(const Snapshot &a, const Snapshot &b) {
        return a.image == b.image && a.tail == b.tail && a.pages == b.pages && a.zero == b.zero && a.last_slot == b.last_slot &&
               a.reports == b.reports && a.zero_dirty == b.zero_dirty && a.zero_exposed == b.zero_exposed;
    }

    std::mt19937_64 rng{47};
    // A word as a damaged or racing car may hold: small integers (kinds,
    // flags, rate entries), floats of a race's size, angles, the nasty
    // floats, and any bits at all.
    uint32_t word() {
        static const float nasty[] = {0.0f,
                                      -0.0f,
                                      std::numeric_limits<float>::denorm_min(),
                                      -3 * std::numeric_limits<float>::denorm_min(),
                                      std::numeric_limits<float>::max(),
                                      -std::numeric_limits<float>::max(),
                                      std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(),
                                      std::numeric_limits<float>::quiet_NaN(),
                                      1e30f,
                                      -1e-30f,
                                      0.5f,
                                      1.0f,
                                      16384.0f,
                                      std::bit_cast<float>(0x7FC00001u),
                                      std::bit_cast<float>(0xFFC00002u),
                                      std::bit_cast<float>(0x7F800003u),
                                      std::bit_cast<float>(0xFFFFFFFFu),
                                      std::bit_cast<float>(0x7FA00000u)};
        auto uni = [&](double lo, double hi) { return lo + (hi - lo) * std::ldexp((double)(rng() >> 11), -53); };
        switch (rng() % 10) {
        case 0:
        case 1:
        case 2: return (uint32_t)(int32_t)(rng() % 124) - 3;
        case 3:
        case 4: return std::bit_cast<uint32_t>((float)uni(-3000.0, 3000.0));
        case 5:
        case 6: return std::bit_cast<uint32_t>((float)uni(-7.0, 7.0));
        case 7: return std::bit_cast<uint32_t>(nasty[rng() % std::size(nasty)]);
        case 8: return (uint32_t)rng();
        default: return std::bit_cast<uint32_t>((float)uni(-200000.0, 200000.0));
        }
    }
    void fill_car(GuestAddr car) {
        for (uint32_t off = 0; off < T2_CAR_SIZE; off += 4) t2_wr_u32(car + off, word());
        // A race's draw pointer most of the time: puffs then read a state.
        if (rng() % 4) t2_set(car, T2CAR_DRAW_STATE_WORD, t2_car_state(car));
    }
    void fill_step() {
        static const float steps[] = {0.02f,  0.0f, -0.0f, 0.5f, 0.07f, 3.0f,
                                      1e-40f, std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::infinity(), -0.02f};
        const float dt = steps[rng() % std::size(steps)];
        t2_wr_f32(T2_STEP_SMOOTH_ADDR, dt);
        t2_wr_f32(T2_STEP_RAW_ADDR, rng() % 2 ? dt : 0.02f);
    }

    // Each trial: the same start, the reading form, then the keeping form.
    template <class Read, class Keep>
    void compare(int trials, Read as_read, Keep kept) {
        Snapshot start, read, after;
        for (int i = 0; i < trials; i++) {
            fill_car(car(0));
            fill_step();
            take(start);
            as_read(car(0));
            take(read);
            put(start);
            kept(car(0));
            take(after);
            ASSERT_TRUE(same(read, after)) << "trial " << i;
        }
    }
};

TEST_F(KeptValuesTest, WheelsVertical) {
    t2_wr_i32(T2_WATCHED_CAR_ADDR, 99999);  // no landing sound to start: the test is of the car's bytes
    compare(3000, t2r_wheels_vertical_as_read, t2r_wheels_vertical);
}

TEST_F(KeptValuesTest, Corners) { compare(3000, t2r_car_corners_as_read, t2r_car_corners); }

// A car outside the image takes the reading form: a car at the zero page
// reads back zeros for what it stored, and the step must not see its own
// copies there.
TEST_F(KeptValuesTest, ACarOutsideTheImageReadsBack) {
    EXPECT_FALSE(t2r_car_in_image(0));
    EXPECT_FALSE(t2r_car_in_image(T2_IMAGE_END - T2_CAR_SIZE + 1));
    EXPECT_FALSE(t2r_car_in_image(T2_IMAGE_BASE - 4));
    EXPECT_TRUE(t2r_car_in_image(T2_IMAGE_END - 16 - T2_CAR_SIZE));
    EXPECT_FALSE(t2r_car_in_image(T2_IMAGE_END - 15 - T2_CAR_SIZE));
    EXPECT_TRUE(t2r_car_in_image(car(3)));
    for (GuestAddr c : {GuestAddr(0), GuestAddr(0x10000)}) {
        Snapshot start, read, after;
        take(start);
        t2r_wheels_vertical_as_read(c);
        t2r_car_corners_as_read(c);
        take(read);
        put(start);
        t2r_wheels_vertical(c);
        t2r_car_corners(c);
        take(after);
        EXPECT_TRUE(same(read, after)) << c;
    }
}

// The vector helpers' one-test path for points in the image against their
// value-by-value path: the same bytes in the image and in a low page (where
// the accessors serve memory as well), points overlapping each other, spans
// ending at the fast path's last word; floats of every kind.
TEST_F(KeptValuesTest, VectorHelpersAsTheAccessorsDo) {
    constexpr uint32_t kSpan = 96;
    const GuestAddr last = T2_IMAGE_BASE + T2_FAST_LIMIT + 4;  // one past the last fast word
    for (int i = 0; i < 20000; i++) {
        GuestAddr fast;
        switch (rng() % 3) {
        case 0: fast = last - kSpan - (uint32_t)(rng() % 8); break;
        case 1: fast = car(0) + (uint32_t)(rng() % 256); break;
        default: fast = T2_IMAGE_BASE + (uint32_t)(rng() % (T2_BLOCK_BASE - T2_IMAGE_BASE - kSpan));
        }
        const GuestAddr slow = T2_LOW_BASE + 0x1000 * (uint32_t)(rng() % 4) + (uint32_t)(rng() % 64);
        for (uint32_t k = 0; k < kSpan; k += 4) {
            const uint32_t w = word();
            t2_wr_u32(fast + k, w);
            t2_wr_u32(slow + k, w);
        }
        const float v[3] = {std::bit_cast<float>(word()), std::bit_cast<float>(word()), std::bit_cast<float>(word())};
        const uint32_t dst = (uint32_t)(rng() % 9) * 4, src = (uint32_t)(rng() % 9) * 4;
        const uint32_t pp = (uint32_t)(rng() % 12) * 4, pa = (uint32_t)(rng() % 21) * 4, pb = (uint32_t)(rng() % 21) * 4;
        double param[2];
        int at = 0;
        for (GuestAddr base : {fast, slow}) {
            t2g_vec3_overshoot(base + dst, base + src, v);
            param[at] = t2g_segment_param(nullptr, base + pp, base + pa, base + pb);
            at++;
        }
        for (uint32_t k = 0; k < kSpan; k += 4) ASSERT_EQ(t2_rd_u32(fast + k), t2_rd_u32(slow + k)) << i << " " << k;
        ASSERT_EQ(std::bit_cast<uint64_t>(param[0]), std::bit_cast<uint64_t>(param[1])) << i;
    }
}

}  // namespace
