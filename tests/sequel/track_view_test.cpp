// The sequel track's rules for the host's drawing: which tracks have night,
// a backdrop and a distance table, and the distance table's read.  (What
// TRACK_DATA gives a whole race loading is in tests/race/race_load_test.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "platform/env.h"
#include "render/filler.h"
#include "sequel/runtime/track_view.h"
#include "sequel_fixture.h"

namespace {

struct TrackViewTest : SequelFolderTest {
    // The distance table's answer and what it told, for the track's view folder.
    int distance(int track, int condition, std::string *err, T2DistanceTable *t) {
        char folder[64];
        t2_track_view_folder(track, condition, folder, sizeof folder);
        testing::internal::CaptureStderr();
        int r = t2_track_distance_table(folder, track, condition, t);
        *err = testing::internal::GetCapturedStderr();
        return r;
    }
};

TEST_F(TrackViewTest, NightAndBackdropByTrack) {
    struct Case {
        int track;
        const char *cond;
        int want, backdrop;
    } cases[] = {
        {1, nullptr, 0, 1}, {1, "1", 1, 1}, {1, "2", 2, 0},  // fog: no backdrop
        {5, "1", 0, 1},     {7, "1", 0, 0},                  // no night on 5 and 7; 7 has no backdrop
        {4, "1", 1, 1},     {1, "3", 0, 1}, {1, "-1", 0, 1}, // out of range: day
    };
    for (const Case &c : cases) {
        if (c.cond) env_set("GV_COND", c.cond);
        int cond = t2_track_condition(c.track);
        env_unset("GV_COND");
        EXPECT_EQ(cond, c.want) << c.track << " " << (c.cond ? c.cond : "-");
        EXPECT_EQ(t2_track_has_backdrop(c.track, cond), c.backdrop) << c.track << " " << cond;
    }
}

TEST_F(TrackViewTest, DistanceTableOnlyInFogOrAtNightAndNeverOnTrackSeven) {
    struct Case {
        int track, condition;
        bool asked;  // the track has one: a missing file is told
    } cases[] = {
        {1, 0, false}, {1, 1, true}, {1, 2, true}, {4, 1, false}, {4, 2, true}, {7, 2, false},
    };
    for (const Case &c : cases) {
        std::string err;
        T2DistanceTable t;
        EXPECT_EQ(distance(c.track, c.condition, &err, &t), 0);
        EXPECT_EQ(err.find("note: no distance table at") != std::string::npos, c.asked)
            << c.track << " " << c.condition << ": " << err;
    }
}

TEST_F(TrackViewTest, DistanceTableReadWholeWithTheConditionsDistances) {
    std::string bytes(R_DISTANCE_TABLE_BYTES, '\0');
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (char)(i * 7);
    put("MAP2L01/DEPTH2.DPT", bytes);
    put("MAP2L11/DEPTH1.DPT", bytes.substr(1));  // one byte short
    std::string err;
    T2DistanceTable t;
    ASSERT_EQ(distance(2, 2, &err, &t), 1) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(std::string(t.bytes.begin(), t.bytes.end()), bytes);
    EXPECT_EQ(t.near_distance, 25000.0f);
    EXPECT_EQ(t.far_distance, 0.0f);
    EXPECT_EQ(distance(2, 1, &err, &t), 0);
    EXPECT_EQ(err, "note: no distance table at build/dec/MAP2L11/DEPTH1.DPT\n");
    env_set("GV_NOFADE", "1");
    EXPECT_EQ(distance(2, 2, &err, &t), 0) << "GV_NOFADE leaves it out";
    env_unset("GV_NOFADE");
    EXPECT_EQ(err, "note: no distance table at build/dec/MAP2L01/DEPTH2.DPT\n");
}

}  // namespace
