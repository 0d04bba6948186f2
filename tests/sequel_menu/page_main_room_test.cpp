// The main 3D room: each station's exit, Left and Right at the ends, Escape
// back to the title at once, the code words typed on the keyboard, and the
// room's picture.
#include <cstring>

#include "page_fixture.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_main_room.h"

namespace {

// Checks the 3D main room page and the code words typed in it, through words in guest memory that
// each test seeds first and reads back afterwards. MainRoom loads the room's paths in its set-up,
// then runs the whole page from a scripted key list and looks at the station, the next page and
// the fade. CodeWords skips the page: it writes the key table itself and calls the code word step
// once per frame, so the count and buffer can be checked between letters.
struct MainRoom : PageTest {
    void SetUp() override {
        PageTest::SetUp();
        str(0x300000, "p_1.mcm");
        t2m_load_room_paths(0x300000);
    }
    int32_t station() { return t2_rd_i32(T2_ROOM_STATION_ADDR); }
};

TEST_F(MainRoom, EnterOpensTheStationsPage) {
    struct Case {
        int station;
        int32_t page, game_type, link, setup_return;
    };
    // 7, 9 and 5 are the words as they stood: stations 3 and 4 keep them.
    const Case cases[] = {{0, T2PAGE_FLYTHROUGH, 1, 0, 5},   {1, T2PAGE_LEAGUE_CHOICE, 0, 0, 0},
                          {2, T2PAGE_TRACKS_3D, 2, 0, 5},    {3, T2PAGE_LINK, 7, 9, 5},
                          {4, T2PAGE_SETTINGS, 7, 9, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.station);
        t2_wr_i32(T2_ROOM_STATION_ADDR, c.station);
        // Seeded again for each case because the run before may have changed them: station 1
        // zeroes all three words, while stations 0 and 2 set the game type, clear the link word
        // and leave the set-up return at 5.
        t2_wr_i32(T2_GAME_TYPE_ADDR, 7);
        t2_wr_i32(T2_LINK_WORD_ADDR, 9);
        t2_wr_i32(T2_SETUP_RETURN_ADDR, 5);
        ScopedEnv script("GV_T2MKEYS", keys({kEnter}).c_str());
        ASSERT_TRUE(run_page(t2m_page_main_room));
        EXPECT_EQ(next(), c.page);
        EXPECT_EQ(t2_rd_i32(T2_GAME_TYPE_ADDR), c.game_type);
        EXPECT_EQ(t2_rd_i32(T2_LINK_WORD_ADDR), c.link);
        EXPECT_EQ(t2_rd_i32(T2_SETUP_RETURN_ADDR), c.setup_return);
        EXPECT_EQ(t2_rd_f32(T2_PAGE_FADE_ADDR), 1.0f) << "faded out";
        EXPECT_EQ(station(), c.station);
    }
}

TEST_F(MainRoom, LeftAndRightStopAtTheEndsAndEscapeLeavesAtOnce) {
    struct Case {
        int start, key, expected;
    };
    // The first two cases press against an end and must stay put; the two from station 2 show that
    // the same keys do move by one, to 1 and 3.
    for (const Case c : {Case{0, kLeft, 0}, Case{4, kRight, 4}, Case{2, kLeft, 1}, Case{2, kRight, 3}}) {
        SCOPED_TRACE(c.start);
        t2_wr_i32(T2_ROOM_STATION_ADDR, c.start);
        ScopedEnv script("GV_T2MKEYS", keys({c.key, kEsc}).c_str());
        ASSERT_TRUE(run_page(t2m_page_main_room));
        EXPECT_EQ(station(), c.expected);
        EXPECT_EQ(next(), T2PAGE_TITLE);
        // Enter ends with the fade at 1.0; Escape must leave with neither the leaving word nor the
        // fade started.
        EXPECT_EQ(t2_rd_f32(T2_PAGE_LEAVING_ADDR), 0.0f);
        EXPECT_EQ(t2_rd_f32(T2_PAGE_FADE_ADDR), 0.0f);
    }
}

// The page also writes the corrected station back: 77 becomes 0, and Enter then takes station 0's
// exit.
TEST_F(MainRoom, AStationWordThatNamesNoneOpensAtTheFirst) {
    t2_wr_i32(T2_ROOM_STATION_ADDR, 77);
    ScopedEnv script("GV_T2MKEYS", keys({kEnter}).c_str());
    ASSERT_TRUE(run_page(t2m_page_main_room));
    EXPECT_EQ(station(), 0);
    EXPECT_EQ(next(), T2PAGE_FLYTHROUGH);
}

TEST_F(MainRoom, CodeWordsTypedInTheRoomOpenTheLeagues) {
    // W I Z O B, then Escape.
    ScopedEnv script("GV_T2MKEYS", keys({0x11, 0x17, 0x2C, 0x18, 0x30, kEsc}).c_str());
    // Cleared first, so the 3 read afterwards can only come from the typed word.
    set_choice(T2CHOICE_LEAGUE_OPEN, 0);
    ASSERT_TRUE(run_page(t2m_page_main_room));
    EXPECT_EQ(choice(T2CHOICE_LEAGUE_OPEN), 3);
    EXPECT_EQ(t2_rd_i32(T2_CODE_COUNT_ADDR), 0);
    EXPECT_EQ(t2_rd_i32(T2_CODE_BUFFER_ADDR), 0);
}

TEST_F(MainRoom, ItsPictureShowsTheRoom) {
    const ShotStats s = page_shot(t2m_page_main_room, 30, "room.ppm");
    ASSERT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 8);
    EXPECT_GT(s.lit, 0.5);
}

// --- The code words, one frame at a time ---

struct CodeWords : PageTest {
    // Types a word: each letter down for a frame, then up for a frame.
    void type(const std::string &word) {
        // The key rows in keyboard order: a letter's scan code is its row's first code, 16, 30 or
        // 44, plus its place in the row. W is 16 + 1 = 17 (0x11) and B is 44 + 4 = 48 (0x30). Only
        // capitals found in these rows get a code; another character would leave code 0.
        static const char kQ[] = "QWERTYUIOP", kA[] = "ASDFGHJKL", kZ[] = "ZXCVBNM";
        for (char ch : word) {
            int code = 0;
            if (const char *p = std::strchr(kQ, ch)) code = 16 + (int)(p - kQ);
            else if (const char *q = std::strchr(kA, ch)) code = 30 + (int)(q - kA);
            else if (const char *z = std::strchr(kZ, ch)) code = 44 + (int)(z - kZ);
            // The step has to see the key down and then up, since a letter is taken on release;
            // without the second step nothing would be counted.
            t2_wr_u8(T2_KEY_TABLE_ADDR + (GuestAddr)code, 1);
            t2m_code_words_step();
            t2_wr_u8(T2_KEY_TABLE_ADDR + (GuestAddr)code, 0);
            t2m_code_words_step();
        }
    }
    int32_t count() { return t2_rd_i32(T2_CODE_COUNT_ADDR); }
};

TEST_F(CodeWords, EachWordOpensItsContent) {
    struct Case {
        const char *word;
        // A full address, not a field, because the targets lie in different records: the choice
        // record for two words and the records of teams 0 to 3 for the others.
        GuestAddr target;
        int32_t value;
    };
    const Case cases[] = {{"QVLPZ", t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TRACKS_OPEN), 4},
                          {"GJUYX", t2_addr(team_record(0), T2TEAM_LEAGUE_WON), 1},
                          {"HKWEQ", t2_addr(team_record(1), T2TEAM_LEAGUE_WON), 1},
                          {"PLMZO", t2_addr(team_record(2), T2TEAM_LEAGUE_WON), 1},
                          {"XDFUV", t2_addr(team_record(3), T2TEAM_LEAGUE_WON), 1},
                          {"WIZOB", t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEAGUE_OPEN), 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        t2_wr_i32(c.target, 0);
        // Four letters must only fill the buffer; the fifth, typed on its own below, writes the
        // value and empties the count in the same step.
        type(std::string(c.word, 4));
        EXPECT_EQ(count(), 4);
        EXPECT_EQ(t2_rd_i32(c.target), 0) << "not before the fifth letter";
        type(std::string(1, c.word[4]));
        EXPECT_EQ(t2_rd_i32(c.target), c.value);
        EXPECT_EQ(count(), 0);
    }
}

TEST_F(CodeWords, AWrongLetterEmptiesTheBuffer) {
    type("A");  // begins no word
    EXPECT_EQ(count(), 0);
    type("WIZ");
    EXPECT_EQ(count(), 3);
    // Q does begin a word, QVLPZ, yet here it is dropped with the buffer and not kept as a new
    // first letter, so the count is 0 and not 1.
    type("Q");  // continues no word from W
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(t2_rd_i32(T2_CODE_BUFFER_ADDR), 0);
    // After the wrong letter a whole word still counts.
    type("QVLPZ");
    EXPECT_EQ(choice(T2CHOICE_TRACKS_OPEN), 4);
}

TEST_F(CodeWords, ALetterCountsWhenItsKeyIsReleasedOneAFrame) {
    t2_wr_u8(T2_KEY_TABLE_ADDR + 0x11, 1);  // W down
    t2m_code_words_step();
    t2m_code_words_step();
    EXPECT_EQ(count(), 0) << "held";
    // W and I both released in one frame: W is taken, I the next frame.
    t2_wr_u8(T2_KEY_TABLE_ADDR + 0x17, 1);
    t2m_code_words_step();
    t2_wr_u8(T2_KEY_TABLE_ADDR + 0x11, 0);
    t2_wr_u8(T2_KEY_TABLE_ADDR + 0x17, 0);
    t2m_code_words_step();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(t2_rd_i32(T2_CODE_BUFFER_ADDR), 'W');
    // The key table has not changed since the last step: I's release was left waiting and is taken
    // now, into the buffer's second 32-bit word.
    t2m_code_words_step();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(t2_rd_i32(T2_CODE_BUFFER_ADDR + 4), 'I');
}

TEST_F(CodeWords, ACountFromADamagedImageStartsTheBufferAgain) {
    t2_wr_i32(T2_CODE_COUNT_ADDR, 40);
    // A word far beyond the five letters, next to where a count of 40 would point; it must be the
    // same after W has gone into the first place.
    const uint32_t past = t2_rd_u32(T2_CODE_BUFFER_ADDR + 4 * 41);
    type("W");
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(t2_rd_i32(T2_CODE_BUFFER_ADDR), 'W');
    EXPECT_EQ(t2_rd_u32(T2_CODE_BUFFER_ADDR + 4 * 41), past);
}

}  // namespace
