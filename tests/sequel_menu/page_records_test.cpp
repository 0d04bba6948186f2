// The records and replays page: Enter on each line and its wrap, the laps
// of time attack and of the best-lap view, the track wrap until all tracks
// are open, the rows shown about the selected one, the replay started by
// the name the race kept it under, rows without a replay, and the picture.
#include <string>

#include "page_fixture.h"
#include "sequel/menu/page_records.h"
#include "sequel/race/records.h"

namespace {

struct RecordsPage : PageTest {
    void SetUp() override {
        PageTest::SetUp();
        t2m_write_static_tables();
        set_choice(T2CHOICE_REC_KIND, 0);
        set_choice(T2CHOICE_REC_GAME, 0);
        set_choice(T2CHOICE_REC_LAPS, 1);
        set_choice(T2CHOICE_REC_POSITION, 0);
        set_choice(T2CHOICE_TRACKS_OPEN, 4);
        t2_wr_i32(T2_START_WORD_ADDR, 0);
        for (int kind = 0; kind < T2_RECORD_KINDS; kind++)
            for (int track = 0; track < T2_RECORD_TRACKS; track++) {
                for (int laps = 0; laps < T2_LAPS_CHOICES; laps++) fill(t2_records_race_table(kind, track, laps));
                fill(t2_records_best_lap_table(kind, track));
            }
    }
    static void fill(GuestAddr table) {
        for (int r = 0; r < T2_RECORD_ROWS; r++) {
            t2_set(table, T2REC_TIME, r, 60.0f + (float)r);
            t2_guest_put_string(t2_records_cell(table, T2REC_INITIALS.off, r), "ABC", 4);
            t2_set(table, T2REC_REPLAY, r, 0);
            t2_set(table, T2REC_TEAM, r, r & 3);
            t2_set(table, T2REC_CAR, r, r % 5);
        }
    }
    static void set_id(GuestAddr table, int row, int32_t id) {
        t2_set(table, T2REC_REPLAY, row, id);
    }
    // Each key on its own frame, two apart, from frame 2.
    static std::string codes(const std::vector<int> &k) {
        std::string s;
        char buf[32];
        int f = 2;
        for (int c : k) {
            std::snprintf(buf, sizeof buf, "%s%d:%x", s.empty() ? "" : ",", f, c);
            s += buf;
            f += 2;
        }
        return s;
    }
    // Right to the line, the keys, then Escape unless the page is to leave by itself.
    static std::string script(int line, std::vector<int> then, bool escape = true) {
        std::vector<int> k((size_t)line, kRight);
        k.insert(k.end(), then.begin(), then.end());
        if (escape) k.push_back(kEsc);
        return codes(k);
    }
};

TEST_F(RecordsPage, EnterStepsEachLineRoundItsValues) {
    struct Case {
        int line, enters;
        int32_t kind, game, laps, position, tracks_open;
        T2Field<int32_t> word;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 1, 0, 4, T2CHOICE_REC_KIND, 1},
        {0, 2, 0, 0, 1, 0, 4, T2CHOICE_REC_KIND, 0},
        {1, 2, 0, 0, 1, 0, 4, T2CHOICE_REC_GAME, 2},
        {1, 3, 0, 0, 1, 0, 4, T2CHOICE_REC_GAME, 0},
        {2, 2, 0, 0, 1, 0, 4, T2CHOICE_REC_LAPS, 3},
        {2, 3, 0, 1, 1, 0, 4, T2CHOICE_REC_LAPS, 0},
        // The best-lap view has no laps; time attack's laps stay 1.
        {2, 1, 1, 0, 2, 0, 4, T2CHOICE_REC_LAPS, 2},
        {2, 2, 0, 2, 3, 0, 4, T2CHOICE_REC_LAPS, 1},
        // The track wraps after six positions until all tracks are open.
        {3, 1, 0, 0, 1, 5, 3, T2CHOICE_REC_POSITION, 0},
        {3, 1, 0, 0, 1, 5, 4, T2CHOICE_REC_POSITION, 6},
        {3, 1, 0, 0, 1, 6, 4, T2CHOICE_REC_POSITION, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << " x" << c.enters << " game " << c.game);
        set_choice(T2CHOICE_REC_KIND, c.kind);
        set_choice(T2CHOICE_REC_GAME, c.game);
        set_choice(T2CHOICE_REC_LAPS, c.laps);
        set_choice(T2CHOICE_REC_POSITION, c.position);
        set_choice(T2CHOICE_TRACKS_OPEN, c.tracks_open);
        const std::string s = script(c.line, std::vector<int>((size_t)c.enters, kEnter));
        ScopedEnv k("GV_T2MKEYS", s.c_str());
        ASSERT_TRUE(run_page(t2m_page_records));
        EXPECT_EQ(choice(c.word), c.expected);
        EXPECT_EQ(next(), T2PAGE_SETTINGS);
        EXPECT_LT(t2_rd_f32(T2_PAGE_FADE_ADDR), 0.2f) << "Escape leaves at once";
        EXPECT_EQ(t2_rd_i32(T2_START_WORD_ADDR), 0);
    }
}

TEST_F(RecordsPage, TimeAttackShowsTheOneLapTablesWhateverTheLaps) {
    set_choice(T2CHOICE_REC_GAME, 2);
    set_choice(T2CHOICE_REC_LAPS, 3);
    ScopedEnv k("GV_T2MKEYS", keys({kEsc}).c_str());
    ASSERT_TRUE(run_page(t2m_page_records));
    EXPECT_EQ(choice(T2CHOICE_REC_LAPS), 1);
}

// The name is the one the race keeps a record race's replay under: laps
// index, records kind (single race 1, league 0, time attack 2) and the
// race record's track 0..6 as digits, then 'A' + the id.
TEST_F(RecordsPage, TheReplayLineStartsTheSelectedRowsReplay) {
    struct Case {
        int32_t game, laps, position;
        std::initializer_list<int> rows;  // keys before the replay line
        int row;
        int32_t id;
        const char *name;
    };
    const Case cases[] = {
        {0, 1, 0, {}, 0, 1, "REP110B"},
        // Track position 1 is track index 2: the race's own name for it.
        {0, 1, 1, {}, 0, 2, "REP112C"},
        {1, 3, 6, {kDown, kDown, kUp}, 1, 5, "REP306F"},
        // Time attack's laps are 1 whatever the choice said.
        {2, 0, 2, {}, 0, 3, "REP123D"},
        // The selected row stops at 14 and at 0.
        {0, 2, 3, {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown,
                   kDown, kDown, kDown},
         14, 4, "REP214E"},
        {0, 1, 0, {kUp, kUp}, 0, 1, "REP110B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set_choice(T2CHOICE_REC_GAME, c.game);
        set_choice(T2CHOICE_REC_LAPS, c.laps);
        set_choice(T2CHOICE_REC_POSITION, c.position);
        t2_wr_i32(T2_START_WORD_ADDR, 0);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_REPLAY_NAME, 0, 0);
        const int32_t kind = c.game == 0 ? 1 : c.game == 1 ? 0 : 2;
        const int32_t track = t2_rd_i32(T2_TRACK_ORDER_ADDR + 4 * (GuestAddr)c.position);
        const GuestAddr table = t2_records_race_table(kind, track, c.game == 2 ? 1 : c.laps);
        set_id(table, c.row, c.id);
        std::vector<int> k(c.rows);
        for (int r = 0; r < 4; r++) k.push_back(kRight);
        k.push_back(kEnter);
        const std::string s = codes(k);
        ScopedEnv keys_env("GV_T2MKEYS", s.c_str());
        ASSERT_TRUE(run_page(t2m_page_records));
        EXPECT_EQ(guest_text(T2_RACE_RECORD_ADDR + T2RACE_REPLAY_NAME.off), c.name);
        EXPECT_EQ(t2_rd_i32(T2_START_WORD_ADDR), T2START_REPLAY);
        EXPECT_EQ(next(), 0) << "the loop starts the replay";
        EXPECT_EQ(t2_rd_f32(T2_PAGE_FADE_ADDR), 1.0f);
        set_id(table, c.row, 0);
    }
    char name[16];
    t2r_replay_kept_name(name, 1, 1, 2, 2);
    EXPECT_STREQ(name, "REP112C");
}

TEST_F(RecordsPage, ARowWithoutAReplayStartsNothing) {
    set_id(t2_records_race_table(1, 0, 1), 0, 1);
    // Row 1 keeps no replay; the best-lap view of row 0 neither.
    {
        ScopedEnv k("GV_T2MKEYS", codes({kDown, kRight, kRight, kRight, kRight, kEnter, kEsc}).c_str());
        ASSERT_TRUE(run_page(t2m_page_records));
        EXPECT_EQ(t2_rd_i32(T2_START_WORD_ADDR), 0);
        EXPECT_EQ(next(), T2PAGE_SETTINGS);
    }
    set_choice(T2CHOICE_REC_KIND, 1);
    ScopedEnv k("GV_T2MKEYS", script(4, {kEnter}).c_str());
    ASSERT_TRUE(run_page(t2m_page_records));
    EXPECT_EQ(t2_rd_i32(T2_START_WORD_ADDR), 0);
    EXPECT_EQ(next(), T2PAGE_SETTINGS);
}

TEST_F(RecordsPage, TheRowsShownAboutTheSelectedOne) {
    struct Case {
        int selected, first, last;
    };
    for (const Case c : {Case{0, 0, 5}, Case{2, 0, 5}, Case{3, 1, 6}, Case{11, 9, 14}, Case{12, 10, 14},
                         Case{14, 10, 14}}) {
        int first = -1, last = -1;
        t2m_records_window(c.selected, &first, &last);
        EXPECT_EQ(first, c.first) << c.selected;
        EXPECT_EQ(last, c.last) << c.selected;
    }
}

// The replay line is dimmed while the selected row keeps no replay.
TEST_F(RecordsPage, ThePictureDimsTheReplayLineOfARowWithoutReplay) {
    set_id(t2_records_race_table(1, 0, 1), 0, 1);
    const ShotStats with = page_shot(t2m_page_records, 4, "with.ppm");
    next_pass();
    ScopedEnv k("GV_T2MKEYS", keys({kDown}).c_str());
    const ShotStats without = page_shot(t2m_page_records, 6, "without.ppm");
    ASSERT_EQ(with.width, 320);
    EXPECT_GT(with.colours, 8);
    EXPECT_GT(with.lit, 0.5);
    auto line = [](const std::string &path) {
        const Ppm p = read_ppm(path);
        double sum = 0;
        for (int y = 82; y < 98; y++)
            for (int x = 36; x < 288; x++) sum += p.rgb(x, y) >> 8 & 255;
        return sum;
    };
    EXPECT_LT(line(tmp / "without.ppm"), 0.7 * line(tmp / "with.ppm"));
    EXPECT_GT(without.lit, 0.3);
}

}  // namespace
