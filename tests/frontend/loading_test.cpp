// The loading screen's hold time.
#include <gtest/gtest.h>

#include "frontend/loading.h"
#include "platform/env.h"

// Sets GV_LOADHOLD to each text and compares the hold exactly: 1 second when unset, while
// negatives, NaN of either sign and text that is no number all give 0.
TEST(LoadingTest, TheHoldIsOneSecondUnsetAndNeverNegative) {
    env_unset("GV_LOADHOLD");
    EXPECT_EQ(menu_loading_hold_seconds(), 1.0);
    const struct {
        const char *text;
        double want;
    } cases[] = {{"0", 0.0}, {"2.5", 2.5}, {"-3", 0.0}, {"nan", 0.0}, {"-nan", 0.0}, {"x", 0.0}};
    for (const auto &c : cases) {
        env_set("GV_LOADHOLD", c.text);
        EXPECT_EQ(menu_loading_hold_seconds(), c.want) << c.text;
    }
    env_unset("GV_LOADHOLD");
}
