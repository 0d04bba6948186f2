// The saves of the home folder: reading one to a bound, keeping a damaged
// one aside, and refusing a save where a folder or a damaged file stands.
#include <sys/stat.h>

#include <filesystem>

#include "platform/paths.h"
#include "platform/saves.h"
#include "record_fixture.h"

namespace {

struct SavesTest : RecordTest {
    std::string home(const std::string &rel) { return tmp / ("home/" + rel); }
};

}  // namespace

TEST_F(SavesTest, ASaveIsReadWholeOrToItsBound) {
    SaveRead r;
    save_read("gravlin.test", 64, &r);
    EXPECT_EQ(r.found, SAVE_MISSING);

    write_text(home("gravlin.test"), std::string(100, 'a') + "b");
    save_read("gravlin.test", 1000, &r);
    EXPECT_EQ(r.found, SAVE_READ);
    EXPECT_EQ(r.bytes.size(), 101u);
    EXPECT_FALSE(r.over_limit());

    // Larger than the bound: its start is read, never the whole refused.
    save_read("gravlin.test", 10, &r);
    EXPECT_EQ(r.found, SAVE_READ);
    EXPECT_EQ(r.bytes, Bytes(10, 'a'));
    EXPECT_EQ(r.size, 101u);
    EXPECT_TRUE(r.over_limit());
}

TEST_F(SavesTest, WhatIsNoFileToReadIsUnreadableAndAFolderIsAFolder) {
    ASSERT_EQ(mkfifo(home("gravlin.fifo").c_str(), 0644), 0);
    SaveRead r;
    save_read("gravlin.fifo", 64, &r);  // a FIFO would block a plain open
    EXPECT_EQ(r.found, SAVE_UNREADABLE);
    EXPECT_STREQ(save_unreadable_reason(r), "it is not a file");

    ASSERT_TRUE(std::filesystem::create_directory(home("gravlin.dir")));
    testing::internal::CaptureStderr();
    save_read("gravlin.dir", 64, &r);
    EXPECT_EQ(r.found, SAVE_FOLDER);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: " + home("gravlin.dir") + " is a folder, not a file; it cannot be saved\n");
}

TEST_F(SavesTest, ADamagedSaveIsKeptAsideTheNewestReplacingTheOlder) {
    write_text(home("gravlin.test.damaged"), "older");
    write_text(home("gravlin.test"), "newer");
    EXPECT_STREQ(save_keep_damaged("gravlin.test"), "it is kept as gravlin.test.damaged");
    EXPECT_EQ(read_text(home("gravlin.test.damaged")), "newer");
    EXPECT_FALSE(file_exists(home("gravlin.test")));
    EXPECT_EQ(save_refused("gravlin.test"), 0);
    EXPECT_EQ(path_write_atomic("gravlin.test", "fresh", 5), 1);
    EXPECT_EQ(read_text(home("gravlin.test")), "fresh");
    EXPECT_EQ(read_text(home("gravlin.test.damaged")), "newer");

    // A name in a folder of the home folder keeps its last part.
    std::filesystem::create_directory(home("gravlin.ghosts"));
    write_text(home("gravlin.ghosts/MAP1.ATK"), "ghost");
    EXPECT_STREQ(save_keep_damaged("REPLAYS/MAP1.ATK"), "it is kept as MAP1.ATK.damaged");
    EXPECT_EQ(read_text(home("gravlin.ghosts/MAP1.ATK.damaged")), "ghost");
}

TEST_F(SavesTest, ADamagedSaveThatCannotBeKeptAsideIsNotWrittenOver) {
    write_text(home("gravlin.test"), "the user's");
    ASSERT_TRUE(std::filesystem::create_directories(home("gravlin.test.damaged/inside")));
    const std::string said = save_keep_damaged("gravlin.test");
    EXPECT_EQ(said.rfind("it cannot be kept aside (", 0), 0u) << said;
    EXPECT_NE(said.find("), so it is not written over"), std::string::npos) << said;
    EXPECT_EQ(save_refused("gravlin.test"), 1);
    EXPECT_EQ(path_write_atomic("gravlin.test", "defaults", 8), 0);
    EXPECT_EQ(read_text(home("gravlin.test")), "the user's");
    // Nor in a later run, whose writer may save what an earlier run loaded
    // without looking at the file again.
    saves_reset_run();
    EXPECT_EQ(save_refused("gravlin.test"), 1);
    EXPECT_EQ(path_write_atomic("gravlin.test", "defaults", 8), 0);
    EXPECT_EQ(read_text(home("gravlin.test")), "the user's");
    // Once a load keeps it aside, its place is written again.
    std::filesystem::remove_all(home("gravlin.test.damaged"));
    EXPECT_STREQ(save_keep_damaged("gravlin.test"), "it is kept as gravlin.test.damaged");
    EXPECT_EQ(save_refused("gravlin.test"), 0);
    EXPECT_EQ(path_write_atomic("gravlin.test", "defaults", 8), 1);
    EXPECT_EQ(read_text(home("gravlin.test.damaged")), "the user's");
}

TEST_F(SavesTest, AFolderInASavesPlaceIsToldOnceAProcessAndNeverWritten) {
    ASSERT_TRUE(std::filesystem::create_directories(home("gravlin.test/inside")));
    testing::internal::CaptureStderr();
    for (int run = 0; run < 2; run++) {
        EXPECT_EQ(path_write_atomic("gravlin.test", "x", 1), 0);
        EXPECT_EQ(save_refused("gravlin.test"), 1);
        EXPECT_EQ(save_look("gravlin.test"), SAVE_FOLDER);
        saves_reset_run();  // a new run: still told only once
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: " + home("gravlin.test") + " is a folder, not a file; it cannot be saved\n");
    EXPECT_TRUE(std::filesystem::is_directory(home("gravlin.test/inside")));
    // Another save's folder is told too.
    ASSERT_TRUE(std::filesystem::create_directory(home("gravlin.other")));
    testing::internal::CaptureStderr();
    EXPECT_EQ(save_refused("gravlin.other"), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("gravlin.other is a folder"), std::string::npos);
}
