// The shared rules of the sequel's routines: the heading of a ground vector,
// the angle wraps, 2048 units a turn, the kept sines and cosines and the
// time text.  Expected values are
// worked out from the true pi; the rules use the single-precision constants.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "sequel/runtime/guest_math.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(GuestMath, HeadingOfAGroundVector) {
    const double pi = kPi;
    const struct {
        double a, b;
        double want;
    } cases[] = {
        {1, 0, pi / 2},     {-1, 0, 1.5 * pi},    {0, -1, 0},          {0, 1, pi},
        {1, -1, pi / 4},    {1, 1, 0.75 * pi},    {-1, 1, 1.25 * pi},  {-1, -1, 1.75 * pi},
        {0, 0, pi / 2},     {-5, 0, 1.5 * pi},
    };
    for (const auto &c : cases) EXPECT_NEAR(t2_heading(c.a, c.b), c.want, 1e-6) << c.a << ", " << c.b;
    // The constants are the single-precision ones.
    EXPECT_EQ((float)t2_heading(1, 0), 1.5707964f);
    EXPECT_EQ((float)t2_heading(0, 1), 3.1415927f);
    EXPECT_TRUE(std::isnan(t2_heading(NAN, 1)));
}

TEST(GuestMath, WrapsEndForEveryAngle) {
    EXPECT_NEAR(t2_wrap_pi(1.5 * kPi), -0.5 * kPi, 1e-6);
    EXPECT_NEAR(t2_wrap_pi(-4.0), -4.0 + 2 * kPi, 1e-6);
    EXPECT_NEAR(t2_wrap_pi(20.0), 20.0 - 6 * kPi, 1e-5);
    EXPECT_EQ(t2_wrap_pi(1.0), 1.0);
    EXPECT_EQ(t2_wrap_pi(T2_PI), T2_PI) << "pi itself stays";
    EXPECT_NEAR(t2_wrap_2pi(-0.5), 2 * kPi - 0.5, 1e-6);
    EXPECT_NEAR(t2_wrap_2pi(7.0), 7.0 - 2 * kPi, 1e-6);
    EXPECT_EQ(t2_wrap_2pi(T2_2PI), 0.0);
    EXPECT_EQ(t2_wrap_2pi(0.0), 0.0);
    // NaN, infinities and angles too large to move end instead of spinning.
    EXPECT_TRUE(std::isnan(t2_wrap_pi(NAN)));
    EXPECT_TRUE(std::isnan(t2_wrap_2pi(NAN)));
    EXPECT_EQ(t2_wrap_pi(INFINITY), INFINITY);
    EXPECT_EQ(t2_wrap_pi(-INFINITY), -INFINITY);
    EXPECT_EQ(t2_wrap_2pi(INFINITY), INFINITY);
    EXPECT_EQ(t2_wrap_pi(1e30), 1e30);
}

TEST(GuestMath, RadiansTo2048Units) {
    EXPECT_EQ(t2_angle_2048(0.0), 0);
    EXPECT_EQ(t2_angle_2048(T2_PI), 1024);
    EXPECT_EQ(t2_angle_2048(T2_PI_2), 512);
    EXPECT_EQ(t2_angle_2048(-T2_PI_2), 1536);
    EXPECT_EQ(t2_angle_2048(T2_2PI), 0);
    EXPECT_EQ(t2_angle_2048(1.0), 325);  // trunc(325.949)
    EXPECT_EQ(t2_angle_2048(NAN), 0);
    EXPECT_EQ(t2_angle_2048(1e30), 0);
}

TEST(GuestMath, TimeText) {
    const struct {
        double seconds;
        const char *text;
    } cases[] = {
        {59.5, "00:59:50"},
        {(double)61.234f, "01:01:23"},
        {0.0, "00:00:00"},
        {(double)3599.998f, "59:59:99"},
        {T2_EMPTY_TIME, "--:--:--"},
        {(double)3599.999f, "--:--:--"},
        {3599.999, "--:--:--"},  // the same time before its rounding to f32
    };
    for (const auto &c : cases) {
        char out[T2_TIME_TEXT_CAP];
        EXPECT_EQ(t2_time_text(out, sizeof out, c.seconds), 8) << c.seconds;
        EXPECT_STREQ(out, c.text);
    }
    EXPECT_EQ(std::bit_cast<uint32_t>(T2_EMPTY_TIME_F), 0x4560FFFCu);
    EXPECT_FALSE(t2_time_is_empty(3600.0));
    // A short buffer is cut and terminated; a damaged time stays in bounds.
    char small[4];
    EXPECT_EQ(t2_time_text(small, sizeof small, 59.5), 8);
    EXPECT_STREQ(small, "00:");
    char out[T2_TIME_TEXT_CAP];
    t2_time_text(out, sizeof out, NAN);
    EXPECT_LT(std::strlen(out), sizeof out);
    t2_time_text(out, sizeof out, -1e12);
    EXPECT_LT(std::strlen(out), sizeof out);
}

// The kept sines and cosines are std::sin's and std::cos's bit for bit:
// zeros of both signs, NaN and the infinities, angles that share a slot
// (asked in turn, so each pushes the other out), one asked again after
// another took its slot, and a second thread with a table of its own.
TEST(GuestMath, KeptSinesAndCosinesAreTheLibrarysOwn) {
    auto same = [](double x) {
        double s = -7, c = -7;
        t2_sincos(x, &s, &c);
        const double ws = std::sin(x), wc = std::cos(x);
        return std::bit_cast<uint64_t>(s) == std::bit_cast<uint64_t>(ws) &&
               std::bit_cast<uint64_t>(c) == std::bit_cast<uint64_t>(wc);
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : {0.0, -0.0, 1.0, -1.0, 3.1415927410125732, 1e-300, -5e-324, 1e300, inf, -inf,
                     std::numeric_limits<double>::quiet_NaN()})
        EXPECT_TRUE(same(x)) << x;
    // Angles as a race has them, many to a slot, each asked twice in a row
    // and again after the others.
    std::mt19937_64 rng(47);
    std::vector<double> angles;
    for (int i = 0; i < 4000; i++) angles.push_back(std::ldexp((double)(rng() >> 11), -53) * 12.0 - 6.0);
    for (int round = 0; round < 2; round++)
        for (double x : angles) {
            ASSERT_TRUE(same(x)) << x;
            ASSERT_TRUE(same(x)) << x;
        }
    bool other = true;
    std::thread t([&] {
        for (double x : angles) other = other && same(x);
    });
    t.join();
    EXPECT_TRUE(other);
}

}  // namespace
