// Replay files and the replay buffer, the playback's small operations,
// time-attack ghosts and the running animations.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>


#include "mk_t2replays.h"
#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "sequel/race/replays.h"
#include "sequel/race/setup.h"
#include "sequel_fixture.h"
#include "test_util.h"

namespace {

// Tests that drive the replay and ghost code directly, with no race running: a test plants
// recordings, modes and car flags in the guest image, calls one operation, then checks the file,
// the buffer or the image it leaves. The fixtures build on one another: ReplaysTest resets the run
// state and gives a four-car single race, GhostTest turns the set-up inputs to time attack, and
// GhostSaveTest adds a won race waiting to be saved. Files go under the test's own home folder, so
// a read meets just what the test put there. The replay buffer sits in an app slot that outlives a
// guest reset, and it is freed in TearDown.
constexpr GuestAddr kFrames = 0x400000, kCamera = 0x310000;

struct ReplaysTest : SequelFolderTest {
    // The base SetUp runs first. The two run resets then drop replay, ghost and set-up state kept
    // from an earlier test in the same process, and only after them are the race record, the car
    // indices and the main camera's address planted for the tests to change.
    void SetUp() override {
        SequelFolderTest::SetUp();
        t2r_replays_reset_run();
        t2r_setup_reset_run();
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 4);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_SINGLE);
        for (int i = 0; i < 4; i++) t2_set(t2_car_addr(i), T2CAR_INDEX, i);
        t2_wr_u32(T2_MAIN_CAMERA_WORD, kCamera);
    }
    // The log switches live in the process environment and the buffer in an app slot, so both
    // would reach the next test if left. The slot is set to null straight after the free, so that
    // nothing finds the freed buffer there, and this is done before the base fixture tears down.
    void TearDown() override {
        for (const char *s : {"GV_T2REPLAYLOG", "GV_T2GHOSTLOG"}) env_unset(s);
        mem_free(app_slot_get(SLOT_T2_REPLAY));
        app_slot_set(SLOT_T2_REPLAY, nullptr);
        SequelFolderTest::TearDown();
    }
    std::string home(const std::string &rel) { return tmp / ("home/" + rel); }
    // The first argument only serves to have the mapped folder made, which is why its file part
    // can be a plain X; the bytes go to the host path in rel. The ASSERT in here returns from this
    // helper alone, so after a failed write the calling test still goes on.
    void put_home(const std::string &folder_name, const std::string &rel, const Bytes &b) {
        path_map(folder_name.c_str());  // makes the folder
        ASSERT_TRUE(mk_write_file(home(rel), b));
    }
    void put_replay(const char *name, const Bytes &b) {
        put_home("T2REPLAYS/X", std::string("gravlin.t2replays/") + name, b);
    }
    void put_ghost(const Bytes &b, int track = 1) {
        put_home("REPLAYS/X", "gravlin.ghosts/t2attack" + std::to_string(track) + ".rpl", b);
    }
    // A race recorded into the frame buffer: `frames` frames of a pattern.
    static void recorded(int frames, GuestAddr at = kFrames) {
        // The two halves of the frame area: playback at kFrames, recording T2_REPLAY_HALF further
        // on. By default the pattern goes in the first half, where a single race's replay is taken
        // from; the time-attack tests pass the second half as `at`, where the player's own
        // recording lies. A frame is 8 words of 4 bytes, so frame 2 starts at byte 64 with the
        // value 1016. Both flags are set to 1, so a test that wants them otherwise has to change
        // them after this call.
        t2_wr_u32(T2_PLAYBACK_BUFFER_WORD, kFrames);
        t2_wr_u32(T2_RECORD_BUFFER_WORD, kFrames + T2_REPLAY_HALF);
        t2_wr_i32(T2_RECORDING_ADDR, 1);
        t2_wr_i32(T2_SAVE_PENDING_ADDR, 1);
        t2_wr_i32(T2_RECORDED_FRAMES_ADDR, frames);
        for (int k = 0; k < frames * 8; k++) t2_wr_i32(at + 4u * k, 1000 + k);
    }
    // Built once and shared by reference: four team and car pairs, track index 2, a single race, 5
    // laps. A test that needs a damaged record copies it first and changes the copy.
    static const Bytes &race4() {
        static const Bytes r = mk_t2_race_record({{0, 1}, {1, 2}, {2, 3}, {3, 0}}, 2, T2MODE_SINGLE, 5);
        return r;
    }
    // Both streams are captured, and both captures are ended, whether or not the caller wants the
    // text: the test library allows one capture per stream at a time, so one left open would break
    // the next.
    int read(const char *name, std::string *out = nullptr, std::string *err = nullptr) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int ok = t2r_replay_read(name);
        std::string o = testing::internal::GetCapturedStdout(), e = testing::internal::GetCapturedStderr();
        if (out) *out = o;
        if (err) *err = e;
        return ok;
    }
};

// --- The replay file ---

TEST_F(ReplaysTest, TheReplayFileIsTheHeaderThenTheFramesFieldByField) {
    recorded(3);
    t2_wr_i32(T2_PLAYER_CAR_ADDR, 1);
    // Marks the first word of the first binding set and the last word of the second. A set is 168
    // bytes, so they must turn up at file offsets 8 and 176 + 164 = 340, right before the race
    // record at 344; a set written short or shifted would miss one of them.
    t2_wr_u32(t2_controls_addr(0), 0x11223344);
    t2_wr_u32(t2_controls_addr(1) + 164, 0x55667788);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_LAPS, 5);
    env_set("GV_T2REPLAYLOG", "1");
    testing::internal::CaptureStdout();
    t2r_replay_write();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "replay: T2REPLAYS/TEMP.RPL written, 3 frames\n");
    const Bytes file = read_bytes(home("gravlin.t2replays/TEMP.RPL"));
    // The header is 4 bytes of frame count, 4 of car, two binding sets of 168 and a race record of
    // 292, which makes 636. Three frames of 32 bytes follow, so the file is 732 bytes long.
    ASSERT_EQ(file.size(), 636u + 3 * 32);
    const ByteSpan f{file.data(), file.size()};
    EXPECT_EQ(rd_i32(f, 0), 3);
    EXPECT_EQ(rd_i32(f, 4), 1);
    EXPECT_EQ(rd_u32(f, 8), 0x11223344u);
    EXPECT_EQ(rd_u32(f, 176 + 164), 0x55667788u);
    EXPECT_EQ(std::memcmp(file.data() + 344, t2_guest_ptr(T2_RACE_RECORD_ADDR), 292), 0);
    EXPECT_EQ(rd_i32(f, 344 + 256), 5);
    for (int k = 0; k < 24; k++) EXPECT_EQ(rd_i32(f, 636 + 4u * k), 1000 + k) << k;
    // The buffer holds the same frames for the next run.
    T2ReplayBuffer *b = t2r_replay_buffer(false);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->frames, 3);
    EXPECT_EQ(b->car, 1);
    // Writing fills the buffer but does not ask for playback; that takes a read of a file or
    // t2r_replay_set_loaded.
    EXPECT_EQ(b->loaded, 0);
    EXPECT_EQ(std::memcmp(b->frame_bytes, file.data() + 636, 96), 0);
}

TEST_F(ReplaysTest, NothingIsWrittenUnlessARecordingIsPendingAndNoReplayPlays) {
    struct Case {
        const char *what;
        int32_t recording, pending;
        uint32_t mode;
    };
    // Each case spoils one of the three conditions and leaves the other two met, so a dropped
    // check shows up under its own name.
    const Case cases[] = {
        {"not recording", 0, 1, T2MODE_SINGLE},
        {"nothing pending", 1, 0, T2MODE_SINGLE},
        {"a replay plays", 1, 1, T2MODE_SINGLE | T2MODE_PLAYBACK},
    };
    for (const Case &c : cases) {
        // Comes before the case's own values because it sets both flags to 1 itself.
        recorded(4);
        t2_wr_i32(T2_RECORDING_ADDR, c.recording);
        t2_wr_i32(T2_SAVE_PENDING_ADDR, c.pending);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, c.mode);
        t2r_replay_write();
        EXPECT_FALSE(file_exists(home("gravlin.t2replays/TEMP.RPL"))) << c.what;
        EXPECT_FALSE(t2r_replay_written_this_run()) << c.what;
    }
}

TEST_F(ReplaysTest, ATimeAttacksBufferAndFileBothHoldThePlayersRecording) {
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_TIME_ATTACK);
    recorded(5, kFrames + T2_REPLAY_HALF);
    // In a time attack the playback half holds the ghost being raced. The 7 planted there would
    // come out as the file's first frame word if the wrong half were written; the player's
    // recording starts with 1000.
    t2_wr_i32(kFrames, 7);  // the ghost's first frame
    t2r_replay_write();
    const Bytes file = read_bytes(home("gravlin.t2replays/TEMP.RPL"));
    ASSERT_EQ(file.size(), 636u + 5 * 32);
    EXPECT_EQ(rd_i32(ByteSpan{file.data(), file.size()}, 636), 1000);
    EXPECT_EQ(std::memcmp(t2r_replay_buffer(false)->frame_bytes, file.data() + 636, 5 * 32), 0);
}

TEST_F(ReplaysTest, AReplayIsReadIntoTheBufferAndTheImageKeepingThisMachinesSettings) {
    put_replay("REP112C.RPL", mk_t2replay_bytes(30, 2, race4(), mk_t2_frames(30)));
    // Settings of the machine that sit inside the race record. The file carries a whole record
    // with these fields in it, so the read must keep the values already in the image while the
    // track, laps and entries around them change.
    const uint32_t kept[][2] = {
        {T2RACE_DETAIL.off, 1}, {T2RACE_FX_VOLUME.off, 111}, {T2RACE_CD_VOLUME.off, 222}, {T2RACE_VIEW.off, 3}};
    for (const auto &k : kept) t2_wr_u32(t2_race_addr(k[0]), k[1]);
    env_set("GV_T2REPLAYLOG", "1");
    std::string out;
    ASSERT_EQ(read("rep112c", &out), 1);
    // The log counts tracks from 1, so the record's index 2 is printed as track 3. The name was
    // given in small letters without an ending and is reported as the file it led to.
    EXPECT_EQ(out, "replay: T2REPLAYS/REP112C.RPL read, 30 frames, track 3, mode 0x1\n");
    for (const auto &k : kept) EXPECT_EQ(t2_rd_u32(t2_race_addr(k[0])), k[1]) << k[0];
    EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_TRACK), 2);
    EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_LAPS), 5);
    EXPECT_EQ(t2_get(t2_car_entry(2), T2ENTRY_CAR), 3);
    // The bindings: key bindings with the arrows' codes (the second set + 0x40).
    EXPECT_EQ(t2_get(t2_controls_addr(0), T2BIND_CODE), 0x48);
    // A binding takes 28 bytes and a set holds six, so 5 * 28 = 140 is the last binding of the
    // second set.
    EXPECT_EQ(t2_get(t2_controls_addr(1) + 5 * 28, T2BIND_CODE), 0x1D + 0x40);
    T2ReplayBuffer *b = t2r_replay_buffer(false);
    EXPECT_EQ(b->loaded, 1);
    EXPECT_EQ(b->frames, 30);
    EXPECT_EQ(b->car, 2);
    const Bytes file = mk_t2replay_bytes(30, 2, race4(), mk_t2_frames(30));
    EXPECT_EQ(std::memcmp(b->frame_bytes, file.data() + 636, 30 * 32), 0);
}

TEST_F(ReplaysTest, AReplayHeaderIsCheckedBeforeAnyOfItReachesTheImage) {
    struct Case {
        const char *what;
        Bytes bytes;
        const char *why;  // null: read
    };
    // Tracks are given here as the record stores them, counted from 0: index 7 is the track 8 that
    // must be refused, and index 0 is track 1.
    auto record = [](std::vector<MkT2Entry> e, int32_t track) { return mk_t2_race_record(e, track, 1, 3); };
    const std::vector<MkT2Entry> two = {{0, 1}, {1, 2}};
    Bytes cut_header = mk_t2replay_bytes(5, 0, race4(), {});
    cut_header.resize(635);
    Bytes five_cars = race4();
    // The car count is the record's first field, stored low byte first, so changing one byte turns
    // 4 cars into 5.
    five_cars[0] = 5;
    Bytes no_cars = race4();
    no_cars[0] = 0;
    // The order matters. The first case is read and leaves its 2 frames in the buffer, and the
    // refused cases after it expect the log to report that same count. A readable case of another
    // length put between them would change the expected line.
    const Case cases[] = {
        {"2 frames", mk_t2replay_bytes(2, 0, race4(), mk_t2_frames(2)), nullptr},
        {"1 frame", mk_t2replay_bytes(1, 0, race4(), mk_t2_frames(1)), "holds fewer than 2 frames"},
        {"-5 frames", mk_t2replay_bytes(-5, 0, race4(), {}), "holds fewer than 2 frames"},
        {"car 4", mk_t2replay_bytes(4, 4, race4(), mk_t2_frames(4)), "names a recorded car outside 0..3"},
        {"car -1", mk_t2replay_bytes(4, -1, race4(), mk_t2_frames(4)), "names a recorded car outside 0..3"},
        {"header cut", cut_header, "is cut short in its header"},
        {"5 cars", mk_t2replay_bytes(4, 0, five_cars, mk_t2_frames(4)), "races a car count outside 1..4"},
        {"no cars", mk_t2replay_bytes(4, 0, no_cars, mk_t2_frames(4)), "races a car count outside 1..4"},
        {"car 3 of 2", mk_t2replay_bytes(4, 3, record(two, 0), mk_t2_frames(4)),
         "names a recorded car the race does not have"},
        {"track 8", mk_t2replay_bytes(4, 0, record(two, 7), mk_t2_frames(4)), "is on a track outside 1..7"},
        {"team 4", mk_t2replay_bytes(4, 0, record({{0, 1}, {4, 0}}, 0), mk_t2_frames(4)),
         "has an entry outside the 4 teams and 5 cars"},
        {"car number 5", mk_t2replay_bytes(4, 0, record({{0, 5}}, 0), mk_t2_frames(4)),
         "has an entry outside the 4 teams and 5 cars"},
        // Entries past the car count are not the race's.
        {"a fifth car's entry", mk_t2replay_bytes(4, 0, record({{0, 1}, {1, 0}}, 0), mk_t2_frames(4)), nullptr},
    };
    env_set("GV_T2REPLAYLOG", "1");
    for (const Case &c : cases) {
        // Clears what an earlier case read into the image. The track and mode set next are known
        // values that a refused file must leave alone: index 4 is logged as track 5, and the
        // binding code stays 0.
        t2_guest_reset();
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, 4);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, 0x41);
        put_replay("X.RPL", c.bytes);
        std::string out, err;
        const int ok = read("x", &out, &err);
        EXPECT_EQ(ok, c.why ? 0 : 1) << c.what;
        if (!c.why) continue;
        EXPECT_EQ(err, std::string("replay: T2REPLAYS/X.RPL ") + c.why + "\n") << c.what;
        EXPECT_EQ(out, "replay: T2REPLAYS/X.RPL NOT read, 2 frames, track 5, mode 0x41\n") << c.what;
        EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_TRACK), 4) << c.what;
        EXPECT_EQ(t2_get(t2_controls_addr(0), T2BIND_CODE), 0) << c.what;
    }
}

TEST_F(ReplaysTest, AtMostTheBuffersFramesAreReadAndACutFileIsNotPlayed) {
    // 14,001 announced, 14,000 there: the first 14,000 are the replay.
    put_replay("LONG.RPL", mk_t2replay_bytes(14001, 0, race4(), mk_t2_frames(14000)));
    ASSERT_EQ(read("long"), 1);
    EXPECT_EQ(t2r_replay_buffer(false)->frames, 14000);
    Bytes cut = mk_t2replay_bytes(30, 0, race4(), mk_t2_frames(30));
    // One byte less leaves 29 whole frames and 31 bytes of the last. The replay is refused rather
    // than shortened, and the loaded mark set by the long replay is taken back.
    cut.resize(cut.size() - 1);
    put_replay("CUT.RPL", cut);
    std::string err;
    EXPECT_EQ(read("cut", nullptr, &err), 0);
    EXPECT_EQ(err, "replay: T2REPLAYS/CUT.RPL is cut short in its frames\n");
    EXPECT_EQ(t2r_replay_buffer(false)->loaded, 0);
}

TEST_F(ReplaysTest, AMissingReplayOrABadNameIsRefusedInOneLine) {
    std::string err;
    EXPECT_EQ(read("nothere", nullptr, &err), 0);
    EXPECT_EQ(err, "tarvok 2: no replay T2REPLAYS/NOTHERE.RPL\n");
    EXPECT_EQ(read("../../ESCAPE", nullptr, &err), 0);
    // The first line break must also be the last character, so the refusal is a single line; the
    // next check makes sure that it is a refusal.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_NE(err.find("refused"), std::string::npos) << err;
}

TEST_F(ReplaysTest, ReloadingTheLastReplayEmptiesTheBufferFirst) {
    T2ReplayBuffer *b = t2r_replay_buffer(true);
    b->frames = 99;
    b->loaded = 1;
    b->car = 3;
    // Frame 200 lies well past the 99 frames counted above, so finding its byte at 0 later shows
    // that the whole frame area is cleared, not just the counted part. The car number is not
    // cleared: it stays 3 until a file that can be read replaces it with 1.
    b->frame_bytes[200 * 32] = 9;
    std::string err;
    EXPECT_EQ(read("temp", nullptr, &err), 0);  // nothing yet: as a read
    testing::internal::CaptureStderr();
    // The pointer taken at the start is used again after this call, so the test also relies on the
    // buffer being emptied in place and not allocated anew.
    EXPECT_EQ(t2r_replay_reload_last(), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(b->frames, 0);
    EXPECT_EQ(b->loaded, 0);
    EXPECT_EQ(b->car, 3);
    EXPECT_EQ(b->frame_bytes[200 * 32], 0);
    put_replay("TEMP.RPL", mk_t2replay_bytes(5, 1, race4(), mk_t2_frames(5)));
    EXPECT_EQ(t2r_replay_reload_last(), 1);
    EXPECT_EQ(b->frames, 5);
    EXPECT_EQ(b->car, 1);
    t2r_replay_set_loaded(0);
    EXPECT_EQ(b->loaded, 0);
}

TEST_F(ReplaysTest, AFailedReplayWriteIsReportedAndWhatStoodThereStays) {
    // A folder in the way of the new file: the rename over it fails.
    put_replay("TEMP.RPL/kept", mk_bytes("the last one"));
    recorded(4);
    testing::internal::CaptureStderr();
    t2r_replay_write();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: " + home("gravlin.t2replays/TEMP.RPL") + " is a folder, not a file; it cannot be saved\n");
    // Said once: the next race's replay adds nothing.
    testing::internal::CaptureStderr();
    t2r_replay_write();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read_text(home("gravlin.t2replays/TEMP.RPL/kept")), "the last one");
    EXPECT_FALSE(t2r_replay_written_this_run());
    // No temporary file is left beside it.
    int files = 0;
    // The walk does not go down into folders, so the kept file inside TEMP.RPL is not counted; a
    // temporary file left beside it would be.
    for (const auto &e : std::filesystem::directory_iterator(home("gravlin.t2replays"))) files += e.is_regular_file();
    EXPECT_EQ(files, 0);
}

// --- Playback's small operations ---

TEST_F(ReplaysTest, TheReplayIsOfferedOnlyForRacesWithoutSpecialModes) {
    struct Case {
        int32_t recording, pending;
        uint32_t mode;
        int offered;
    };
    // Any one of a recording, a pending save or the playback mode is enough to offer the replay,
    // as the first three cases show one at a time. Time attack, free run, split screen, attract
    // and link modes refuse it even with both flags set.
    const Case cases[] = {
        {1, 0, T2MODE_SINGLE, 1},  {0, 1, T2MODE_LEAGUE, 1},
        {0, 0, T2MODE_SINGLE | T2MODE_PLAYBACK, 1},
        {0, 0, T2MODE_SINGLE, 0},  {1, 1, T2MODE_TIME_ATTACK, 0},
        {1, 1, T2MODE_FREE_RUN, 0}, {1, 1, T2MODE_SINGLE | T2MODE_SPLIT, 0},
        {1, 1, T2MODE_ATTRACT, 0}, {1, 1, T2MODE_SINGLE | T2MODE_LINK1, 0},
    };
    for (const Case &c : cases) {
        t2_wr_i32(T2_RECORDING_ADDR, c.recording);
        t2_wr_i32(T2_SAVE_PENDING_ADDR, c.pending);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, c.mode);
        EXPECT_EQ(t2r_replay_offered(), c.offered) << c.mode << " " << c.recording << c.pending;
        EXPECT_EQ(t2r_is_playback(), (c.mode & T2MODE_PLAYBACK) ? 1 : 0);
    }
}

TEST_F(ReplaysTest, ThePlaybackLineShowsTheWatchedTeamAndTheView) {
    t2_wr_i32(T2_WATCHED_CAR_ADDR, 2);
    t2_set(t2_car_entry(2), T2ENTRY_TEAM, 3);
    t2_set(kCamera, T2CAM_MODE, 4);
    struct Case {
        int32_t recording, playing;
        uint32_t mode;
        uint8_t player_flags;
        int result;
    };
    // The line needs a recording, a playing buffer and the playback mode together. In the
    // time-attack case both flags are set, so the mode alone has to rule it out. A player's car
    // that is finished still shows the line; one that is done does not.
    const Case cases[] = {
        {1, 1, T2MODE_SINGLE | T2MODE_PLAYBACK, 0, 1},
        {1, 1, T2MODE_SINGLE | T2MODE_PLAYBACK, T2CAR_FLAG_FINISHED, 1},
        {1, 0, T2MODE_SINGLE, 0, 0},
        {0, 1, T2MODE_SINGLE, 0, 0},
        {1, 1, T2MODE_TIME_ATTACK, 0, 0},
        {1, 1, T2MODE_SINGLE | T2MODE_PLAYBACK, T2CAR_FLAG_DONE, 0},
    };
    for (const Case &c : cases) {
        t2_wr_i32(T2_RECORDING_ADDR, c.recording);
        t2_wr_i32(T2_PLAYING_ADDR, c.playing);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, c.mode);
        t2_set(t2_car_addr(0), T2CAR_FLAGS, c.player_flags);
        // The -7 is a value the call would not produce, so it proves that the outputs are left
        // untouched when the result is 0.
        int team = -7, view = -7;
        EXPECT_EQ(t2r_replay_watch_info(&team, &view), c.result);
        EXPECT_EQ(team, c.result ? 3 : -7);
        EXPECT_EQ(view, c.result ? 4 : -7);
    }
}

TEST_F(ReplaysTest, MarkingTheRaceOverEndsThePlayersRace) {
    t2_wr_i32(T2_PLAYER_CAR_ADDR, 1);
    t2_wr_u32(T2_RACE_STATE_ADDR, T2_RACE_STATE_STARTED);
    t2_set(t2_car_addr(1), T2CAR_COUNTDOWN, 2.5);
    t2_set(t2_car_addr(1), T2CAR_FLAGS, T2CAR_FLAG_SET_UP);
    t2r_mark_race_over();
    // The over bit is added to the started bit, and below the done flag to the set-up flag:
    // neither word is overwritten. The countdown is cut from 2.5 to 0 rather than left to run out.
    EXPECT_EQ(t2_rd_u32(T2_RACE_STATE_ADDR), T2_RACE_STATE_STARTED | T2_RACE_STATE_OVER);
    EXPECT_EQ(t2_get(t2_car_addr(1), T2CAR_FLAGS), T2CAR_FLAG_SET_UP | T2CAR_FLAG_DONE);
    EXPECT_EQ(t2_get(t2_car_addr(1), T2CAR_COUNTDOWN), 0.0);
}

TEST_F(ReplaysTest, TheNextCarIsWatchedRoundTheRacesCarsOnlyDuringAReplay) {
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_SINGLE | T2MODE_PLAYBACK);
    // Three cars, although the fixture planted four car indices: from car 0 the steps go 1, 2, 0,
    // 1, so the wrap follows the race's count. The camera's target has to move along with the
    // watched car, and its point is reset to -1.
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 3);
    t2_set(kCamera, T2CAM_TARGET_WORD, t2_car_addr(0));
    t2_set(kCamera, T2CAM_POINT, 5);
    std::string seen;
    for (int k = 0; k < 4; k++) {
        t2r_watch_next_car();
        seen += std::to_string(t2_rd_i32(T2_WATCHED_CAR_ADDR));
        EXPECT_EQ(t2_camera_target(kCamera), t2_car_addr(t2_rd_i32(T2_WATCHED_CAR_ADDR)));
    }
    EXPECT_EQ(seen, "1201");
    EXPECT_EQ(t2_get(kCamera, T2CAM_POINT), -1);
    // Once the player's car is done, or outside a replay, nothing moves.
    for (int pass = 0; pass < 2; pass++) {
        // Each pass blocks the step for one reason only: first the done flag during a replay, then
        // the mode with the flag cleared again. Car 1 is where the four steps above ended.
        if (pass == 0) t2_set(t2_car_addr(0), T2CAR_FLAGS, T2CAR_FLAG_DONE);
        else t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_SINGLE);
        if (pass == 1) t2_set(t2_car_addr(0), T2CAR_FLAGS, 0);
        t2r_watch_next_car();
        EXPECT_EQ(t2_rd_i32(T2_WATCHED_CAR_ADDR), 1) << pass;
    }
}

// --- Ghosts ---

struct GhostTest : ReplaysTest {
    int teams[2] = {2, -1}, cars[2] = {3, -1};
    void SetUp() override {
        ReplaysTest::SetUp();
        t2r_setup_inputs().mode = T2MODE_TIME_ATTACK;
    }
    int load(int track = 1) {
        // The ghost load writes its answer into the same arrays it takes the player's choice from,
        // so they are filled afresh for each call: the choice in slot 0, and -1 in slot 1.
        teams[0] = 2;
        cars[0] = 3;
        teams[1] = cars[1] = -1;
        return t2r_ghost_load(track, teams, cars);
    }
};

TEST_F(GhostTest, AGhostTakesItsSlotAndThePlayerTheOther) {
    MkT2Ghost g;
    g.slot = 0;
    g.entry = {1, 4, {'G', 'H', 'O', 0}};
    g.frames = mk_t2_frames(50);
    put_ghost(mk_t2ghost_bytes(g));
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(teams[0], 1);
    EXPECT_EQ(cars[0], 4);
    EXPECT_EQ(teams[1], 2);
    EXPECT_EQ(cars[1], 3);
    const T2GhostState &s = t2r_ghost_state();
    EXPECT_EQ(s.loaded, 1);
    EXPECT_EQ(s.frames, 50);
    EXPECT_EQ(s.slot, 0);
    EXPECT_EQ(s.player_slot, 1);
    EXPECT_EQ(s.track, 1);
    const Bytes file = mk_t2ghost_bytes(g);
    // The ghost file has 20 bytes of header, a 44-byte car entry at 20, 168 bytes of bindings at
    // 64, and its frames from 232.
    EXPECT_EQ(std::memcmp(s.entry, file.data() + 20, 44), 0);
    EXPECT_EQ(std::memcmp(s.bindings, file.data() + 64, 168), 0);
    EXPECT_EQ(std::memcmp(s.frame_bytes, file.data() + 232, 50 * 32), 0);
    // The race set-up takes it from its inputs.
    const T2SetupInputs &in = t2r_setup_inputs();
    EXPECT_EQ(in.ghost_present, 1);
    EXPECT_EQ(in.player_entry, 1);
    EXPECT_EQ(in.ghost_frames, 50);
    // The set-up is given a pointer to the ghost state's own frames, not a copy, so the state has
    // to keep them for as long as the race plays them.
    EXPECT_EQ((const void *)in.ghost_frame_bytes, (const void *)s.frame_bytes);
    EXPECT_EQ(std::memcmp(in.ghost_entry, s.entry, 44), 0);
    EXPECT_EQ(t2r_player_finished(), 0);
    // The ghost has car 0, so the player's finish is read from car 1.
    t2_set(t2_car_addr(1), T2CAR_FLAGS, T2CAR_FLAG_DONE);
    EXPECT_EQ(t2r_player_finished(), 1);

    // In slot 1 the player keeps slot 0.
    g.slot = 1;
    put_ghost(mk_t2ghost_bytes(g));
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(teams[0], 2);
    EXPECT_EQ(teams[1], 1);
    EXPECT_EQ(cars[1], 4);
    EXPECT_EQ(t2r_setup_inputs().player_entry, 0);
}

TEST_F(GhostTest, ABadGhostIsIgnoredAndTheRaceRunsWithoutOne) {
    struct Case {
        const char *what;
        MkT2Ghost g;
        size_t cut;  // bytes dropped from the end
        const char *why;
    };
    auto ghost = [](auto change) {
        MkT2Ghost g;
        change(g);
        return g;
    };
    // The bad steps are spread over frames 0, 2, 7 and 39, so checking just the start of the
    // recording would not be enough.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"another track", ghost([](MkT2Ghost &g) { g.track = 2; }), 0, "is of another track"},
        {"version 3", ghost([](MkT2Ghost &g) { g.version = 3; }), 0, "is of another version"},
        {"7,000 frames", ghost([](MkT2Ghost &g) { g.frames = mk_t2_frames(7000); }), 0,
         "holds a frame count outside 2..6999"},
        {"1 frame", ghost([](MkT2Ghost &g) { g.frames = mk_t2_frames(1); }), 0, "holds a frame count outside 2..6999"},
        {"slot 2", ghost([](MkT2Ghost &g) { g.slot = 2; }), 0, "names a ghost slot other than 0 or 1"},
        {"team 4", ghost([](MkT2Ghost &g) { g.entry.team = 4; }), 0, "has a car outside the 4 teams and 5 cars"},
        {"car 5", ghost([](MkT2Ghost &g) { g.entry.car = 5; }), 0, "has a car outside the 4 teams and 5 cars"},
        {"frames cut", MkT2Ghost{}, 1, "is cut short"},
        {"header cut", MkT2Ghost{}, 40 * 32 + 212 + 1, "is cut short in its header"},
        {"a clock step of 0", ghost([](MkT2Ghost &g) { g.frames[7].fixed = 0.0f; }), 0,
         "has a frame whose steps cannot be raced"},
        {"a clock step below 0", ghost([](MkT2Ghost &g) { g.frames[0].fixed = -0.05f; }), 0,
         "has a frame whose steps cannot be raced"},
        {"a clock step NaN", ghost([nan](MkT2Ghost &g) { g.frames[39].fixed = nan; }), 0,
         "has a frame whose steps cannot be raced"},
        {"a step time without end", ghost([inf](MkT2Ghost &g) { g.frames[2].step = inf; }), 0,
         "has a frame whose steps cannot be raced"},
    };
    env_set("GV_T2GHOSTLOG", "1");
    for (const Case &c : cases) {
        std::remove(home("gravlin.ghosts/t2attack1.rpl.damaged").c_str());  // the last case's kept copy
        Bytes b = mk_t2ghost_bytes(c.g);
        // For the header case the cut is 40 * 32 + 213 bytes. With 40 frames the file is 232 +
        // 1280 bytes long, so 19 remain, one short of the 20-byte header. A cut of 1 byte leaves
        // the header whole and spoils the last frame instead.
        b.resize(b.size() - c.cut);
        put_ghost(b);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(load(), 0) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("ghost: REPLAYS/t2attack1.rpl ") + c.why + "; the race runs without a ghost\n")
            << c.what;
        // Kept aside before a won race saves a new ghost in its place.
        EXPECT_EQ(err, "ghost: " + home("gravlin.ghosts/t2attack1.rpl ") + c.why +
                           "; the race runs without a ghost; it is kept as t2attack1.rpl.damaged\n")
            << c.what;
        EXPECT_EQ(read_bytes(home("gravlin.ghosts/t2attack1.rpl.damaged")), b) << c.what;
        EXPECT_EQ(t2r_ghost_state().loaded, 0) << c.what;
        EXPECT_EQ(t2r_setup_inputs().ghost_present, 0) << c.what;
        EXPECT_EQ(t2r_player_finished(), 0) << c.what;
        // Both slots start as the player's choice.
        EXPECT_EQ(teams[1], 2) << c.what;
        EXPECT_EQ(cars[1], 3) << c.what;
    }
    // Silent without the log; and outside time attack nothing is read.
    env_unset("GV_T2GHOSTLOG");
    testing::internal::CaptureStdout();
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    put_ghost(mk_t2ghost_bytes(MkT2Ghost{}));
    // The file is now a good one, so only the mode can stop the load. It returns before touching
    // the arrays: slot 1 stays at -1, where a refused ghost would have put the player's choice.
    t2r_setup_inputs().mode = T2MODE_SINGLE;
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(teams[1], -1);
    EXPECT_EQ(t2r_ghost_state().track, 1);
}

struct GhostSaveTest : GhostTest {
    void SetUp() override {
        GhostTest::SetUp();
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_TIME_ATTACK);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 2);
        load(3);  // no file: the state names track 3
        // The recording goes in the second half, as the player's does in a time attack. With the
        // player in car 1, placed first and done, the run meets the conditions for being kept; the
        // tests then spoil them one at a time.
        recorded(25, kFrames + T2_REPLAY_HALF);
        t2_wr_i32(T2_PLAYER_CAR_ADDR, 1);
        t2_wr_i32(T2_GHOST_CAR_ADDR, 0);
        t2_set(t2_car_addr(1), T2CAR_PLACE, 1);
        t2_set(t2_car_addr(1), T2CAR_FLAGS, T2CAR_FLAG_DONE);
        t2_set(t2_car_addr(1), T2CAR_RACE_TIME, 95.25);
        t2_set(t2_car_entry(1), T2ENTRY_TEAM, 2);
        t2_set(t2_car_entry(1), T2ENTRY_CAR, 1);
        t2_wr_u32(t2_controls_addr(1) + 24, 0x4B);
    }
    std::string file() { return home("gravlin.ghosts/t2attack3.rpl"); }
};

TEST_F(GhostSaveTest, AWinningRunIsKeptAsTheGhostInThePlayersSlot) {
    env_set("GV_T2GHOSTLOG", "1");
    t2_wr_f32(T2_RACE_CLOCK_ADDR, 97.5);
    t2_wr_f32(T2_GHOST_CLOCK_ADDR, 97.25);
    t2_wr_i32(T2_PLAY_INDEX_ADDR, 10);
    t2_wr_i32(T2_PLAY_FRAMES_ADDR, 30);
    t2_set(t2_car_state(t2_car_addr(0)), T2STATE_X, -100);
    t2_set(t2_car_state(t2_car_addr(0)), T2STATE_Z, 200);
    // The log's speed column prints this field, which is why 1234.50 is expected there.
    t2_set(t2_car_addr(0), T2CAR_DISTANCE, 1234.5);
    testing::internal::CaptureStdout();
    t2r_ghost_save();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ghost: car 0 (the ghost) at -100 200, speed 1234.50, clock 97.500 (the ghost's 97.250), frames 25 "
              "written, 10 of 30 read\n"
              "ghost: car 1 at 0 0, speed 0.00, clock 97.500 (the ghost's 97.250), frames 25 written, 10 of 30 read\n"
              "ghost: kept 25 frames, 95.25 s\n");
    // The save clears the pending flag, and that is what makes the second call below write
    // nothing, even with the file removed.
    EXPECT_EQ(t2_rd_i32(T2_SAVE_PENDING_ADDR), 0);
    const Bytes b = read_bytes(file());
    ASSERT_EQ(b.size(), 232u + 25 * 32);
    const ByteSpan s{b.data(), b.size()};
    EXPECT_EQ(std::memcmp(b.data(), "GV2G", 4), 0);
    EXPECT_EQ(rd_u32(s, 4), 2u);
    EXPECT_EQ(rd_u32(s, 8), 3u);
    // The count at 12 and the player's car at 16 close the header: car 1 becomes the ghost's slot,
    // so the next race puts the ghost where the player started and moves the player to slot 0.
    EXPECT_EQ(rd_u32(s, 12), 25u);
    EXPECT_EQ(rd_u32(s, 16), 1u);
    EXPECT_EQ(rd_i32(s, 20), 2);
    EXPECT_EQ(rd_i32(s, 24), 1);
    EXPECT_EQ(rd_u32(s, 64 + 24), 0x4Bu);
    EXPECT_EQ(rd_i32(s, 232), 1000);
    // Only once per race.
    std::filesystem::remove(file());
    t2r_ghost_save();
    EXPECT_FALSE(file_exists(file()));

    // The next time attack puts the ghost where the player drove.
    env_unset("GV_T2GHOSTLOG");
    ASSERT_TRUE(mk_write_file(file(), b));
    ASSERT_EQ(load(3), 1);
    EXPECT_EQ(t2r_ghost_state().slot, 1);
    EXPECT_EQ(teams[1], 2);
    EXPECT_EQ(cars[1], 1);
    EXPECT_EQ(teams[0], 2);
    EXPECT_EQ(cars[0], 3);
}

TEST_F(GhostSaveTest, ARunThatDidNotWinIsKeptOnlyWhenTheLogAsksForEveryRun) {
    struct Case {
        const char *what;
        int32_t place;
        uint8_t flags;
        int32_t frames;
        const char *log;
        bool written;
    };
    // Without the log at 2 a run needs first place, the done flag and more than one frame, and the
    // first three cases each lack one of these. A log of 1 does not relax this; 2 drops all three,
    // as the last case is neither done nor longer than one frame.
    const Case cases[] = {
        {"second", 2, T2CAR_FLAG_DONE, 25, nullptr, false},
        {"not done", 1, 0, 25, nullptr, false},
        {"one frame", 1, T2CAR_FLAG_DONE, 1, nullptr, false},
        {"second, log 1", 2, T2CAR_FLAG_DONE, 25, "1", false},
        {"second, log 2", 2, T2CAR_FLAG_DONE, 25, "2", true},
        {"one frame, log 2", 1, 0, 1, "2", true},
    };
    for (const Case &c : cases) {
        std::filesystem::remove(file());
        // Set again for each case, since a save that goes through clears it and the following
        // cases would then write nothing whatever their place.
        t2_wr_i32(T2_SAVE_PENDING_ADDR, 1);
        t2_wr_i32(T2_RECORDED_FRAMES_ADDR, c.frames);
        t2_set(t2_car_addr(1), T2CAR_PLACE, c.place);
        t2_set(t2_car_addr(1), T2CAR_FLAGS, c.flags);
        if (c.log) env_set("GV_T2GHOSTLOG", c.log);
        else env_unset("GV_T2GHOSTLOG");
        testing::internal::CaptureStdout();
        t2r_ghost_save();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(file_exists(file()), c.written) << c.what;
    }
    // A one-frame ghost so written is refused when it is read.
    EXPECT_EQ(load(3), 0);
    // Outside time attack, or with nothing pending, nothing is written.
    std::filesystem::remove(file());
    t2_wr_i32(T2_SAVE_PENDING_ADDR, 1);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_SINGLE);
    t2r_ghost_save();
    EXPECT_FALSE(file_exists(file()));
    // Outside time attack the flag is left standing, because a single race's replay is written
    // only while it is set.
    EXPECT_EQ(t2_rd_i32(T2_SAVE_PENDING_ADDR), 1);
}

}  // namespace
