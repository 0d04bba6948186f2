// Typed guest fields: the width of a read follows from the field's name, a
// float field reads and stores exactly as the float accessors do, and sizes,
// sub-records and fields of other types cannot stand in for one another.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>

#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/runtime_reset.h"

namespace {

// What a read gives is fixed by the declaration.
static_assert(std::is_same_v<decltype(t2_get(GuestAddr{}, T2CAR_COUNTDOWN)), double>);
static_assert(std::is_same_v<decltype(t2_get(GuestAddr{}, T2CAR_INDEX)), int32_t>);
static_assert(std::is_same_v<decltype(t2_get(GuestAddr{}, T2CAR_FLAGS)), uint8_t>);
static_assert(std::is_same_v<decltype(t2_get(GuestAddr{}, T2CAR_WHEEL_DAMAGE, 1)), double>);

// A record size, a sub-record or a bare number is not a field.
template <class F>
concept Gettable = requires(GuestAddr a, F f) { t2_get(a, f); };
static_assert(!Gettable<decltype(T2_CAR_STATE_SIZE)>);
static_assert(!Gettable<decltype(T2CAR_STATE)>);
static_assert(!Gettable<uint32_t>);
static_assert(Gettable<decltype(T2STATE_HEADING)>);
// Only float fields have bits; an array needs its index.
template <class F>
concept HasBits = requires(GuestAddr a, F f) { t2_get_bits(a, f); };
static_assert(HasBits<decltype(T2STATE_HEADING)>);
static_assert(!HasBits<decltype(T2CAR_INDEX)>);
static_assert(!Gettable<decltype(T2CAR_WHEEL_DAMAGE)>);
template <class F>
concept SetsBits = requires(GuestAddr a, F f) { t2_set_bits(a, f, 0u); };
static_assert(SetsBits<decltype(T2CAR_COUNTDOWN)>);
static_assert(!SetsBits<decltype(T2CAR_INDEX)>);

// The raw accessors take an address, and a field is not one: its offset has
// to be spelt out as .off, so a read of the wrong width cannot slip through.
static_assert(!std::is_convertible_v<T2Field<float>, uint32_t>);
static_assert(!std::is_convertible_v<T2Array<int32_t>, uint32_t>);
static_assert(!std::is_convertible_v<T2Sub, uint32_t>);
template <class F>
concept RawReadable = requires(GuestAddr a, F f) { t2_rd_i32(a + f); };
template <class F>
concept RawWritable = requires(GuestAddr a, F f) { t2_wr_f32(a + f, 0.0); };
template <class S, class F>
concept RawInSub = requires(GuestAddr a, S s, F f) { t2_rd_f32(a + s + f); };
static_assert(!RawReadable<decltype(T2CAR_COUNTDOWN)>);
static_assert(!RawReadable<decltype(T2CAR_WHEEL_DAMAGE)>);
static_assert(!RawWritable<decltype(T2CAR_INDEX)>);
static_assert(!RawInSub<decltype(T2CAR_STATE), decltype(T2STATE_HEADING)>);
static_assert(RawReadable<decltype(T2CAR_COUNTDOWN.off)>);
static_assert(RawInSub<decltype(T2CAR_STATE.off), decltype(T2STATE_HEADING.off)>);

// Offsets and addresses stay what the map says.
static_assert(t2_addr(0x1000, T2CAR_COUNTDOWN) == 0x1004);
static_assert(t2_addr(0x1000, T2CAR_WHEEL_DAMAGE, 3) == 0x1000 + 12 + 12);
static_assert(t2_addr(0x1000, T2CAR_STATE) == 0x1000 + 1240);

struct GuestFieldTest : testing::Test {
    void SetUp() override {
        t2_runtime_reset_all();
        t2_guest_reset();
    }
    void TearDown() override { t2_runtime_reset_all(); }
};

TEST_F(GuestFieldTest, FloatFieldsRoundAndWidenAsTheAccessorsDo) {
    const GuestAddr car = t2_car_addr(1);
    const double values[] = {0.1, -2.5e-40, 1e39, -1e39, 3.4028235677973366e38, std::nan("")};
    for (double v : values) {
        t2_set(car, T2CAR_COUNTDOWN, v);
        const uint32_t typed = t2_rd_u32(car + 4);
        t2_wr_f32(car + 4, v);
        EXPECT_EQ(typed, t2_rd_u32(car + 4)) << v;
        const double got = t2_get(car, T2CAR_COUNTDOWN), plain = t2_rd_f32(car + 4);
        EXPECT_EQ(std::memcmp(&got, &plain, sizeof got), 0) << v;
    }
    t2_set_bits(car, T2CAR_COUNTDOWN, 0x7FC00001u);  // a NaN's payload survives a bits copy
    EXPECT_EQ(t2_get_bits(car, T2CAR_COUNTDOWN), 0x7FC00001u);
}

TEST_F(GuestFieldTest, FieldsTouchOnlyTheirOwnBytes) {
    const GuestAddr car = t2_car_addr(2);
    t2_guest_fill(car, 200, 0xAA);
    t2_set(car, T2CAR_FLAGS, 0x01);  // a byte field inside the record
    EXPECT_EQ(t2_rd_u32(car + 76), 0xAAAAAA01u);
    t2_set(car, T2CAR_TYRE_TYPE, -1);
    EXPECT_EQ(t2_rd_i32(car + 80), -1);
    EXPECT_EQ(t2_rd_u32(car + 84), 0xAAAAAAAAu);
    t2_set(car, T2CAR_WHEEL_DAMAGE, 2, 1.5);  // element 2 of the wheels' floats
    EXPECT_EQ(t2_rd_f32(car + 12 + 8), 1.5);
    EXPECT_EQ(t2_rd_u32(car + 12 + 4), 0xAAAAAAAAu);
    EXPECT_EQ(t2_rd_u32(car + 12 + 12), 0xAAAAAAAAu);
    EXPECT_EQ(t2_get(car, T2CAR_WHEEL_DAMAGE, 2), 1.5);
}

}  // namespace
