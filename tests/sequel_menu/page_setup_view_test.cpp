// The car set-up view: the rows and their grid, editing a value (its
// limits, Enter keeps it, Escape drops it), SAVE and EXIT, the fifth car
// and slot words that name no saved set-up, and its picture.
#include <array>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_setup_view.h"

namespace {

using Words = std::array<int32_t, 6>;

constexpr int kTeam = 1, kCar = 2, kSlot = 3;
constexpr Words kStored = {1, 2, 0, 3, 4, 1};

struct SetupView : PageTest {
    void SetUp() override {
        PageTest::SetUp();
        str(0x300000, "p_2.mcm");
        t2m_load_room_paths(0x300000);
        set_choice(T2CHOICE_TEAM, kTeam);
        team_word(T2TEAM_CAR, kCar);
        t2_wr_i32(T2_SETUP_SLOT_ADDR, kSlot);
        put(kStored);
    }
    void team_word(T2Field<int32_t> f, int32_t v) { t2_set(team_record(kTeam), f, v); }
    // The stored set-up: team 1's record + 8 + 96 x car + 24 x slot.
    GuestAddr slot_addr() {
        return t2_addr(team_record(kTeam), T2TEAM_SETUPS) + 96 * kCar + 24 * kSlot;
    }
    void put(const Words &w) {
        for (int k = 0; k < 6; k++) t2_wr_i32(slot_addr() + 4 * (GuestAddr)k, w[(size_t)k]);
    }
    Words stored() {
        Words w;
        for (int k = 0; k < 6; k++) w[(size_t)k] = t2_rd_i32(slot_addr() + 4 * (GuestAddr)k);
        return w;
    }
    // Keys ten frames apart: the value panel has slid in or out by then.
    static std::string script(const std::vector<int> &codes) { return keys(codes, 2, 10); }
    void run(const std::vector<int> &codes) {
        ScopedEnv keys_env("GV_T2MKEYS", script(codes).c_str());
        ASSERT_TRUE(run_page(t2m_page_setup_view));
    }
};

std::vector<int> operator+(std::vector<int> a, const std::vector<int> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<int> times(int code, int n) { return std::vector<int>((size_t)n, code); }

TEST_F(SetupView, EditedValuesAreSavedOnlyBySave) {
    struct Case {
        const char *what;
        std::vector<int> keys;
        Words expected;
        int32_t sound_page;
    };
    // Rows 0..5 edit words 0, 5, 2, 1, 3, 4; SAVE is row 6 (from row 0
    // Down three times), EXIT row 7 (Escape).
    const std::vector<int> save = times(kDown, 3) + std::vector<int>{kEnter};
    const std::vector<int> exit = {kEsc, kEnter};
    const Case cases[] = {
        {"row 0 one up, saved", std::vector<int>{kEnter, kRight, kEnter} + save, {2, 2, 0, 3, 4, 1}},
        {"row 0 one up, exit", std::vector<int>{kEnter, kRight, kEnter} + exit, kStored},
        {"Escape while editing drops the value", std::vector<int>{kEnter, kRight, kRight, kEsc} + save, kStored},
        {"row 1 edits word 5", std::vector<int>{kRight, kEnter, kRight, kRight, kEnter, kLeft} + save,
         {1, 2, 0, 3, 4, 3}},
        {"the tyre type stops at 2", std::vector<int>{kDown, kEnter} + times(kRight, 5) + std::vector<int>{kEnter, kUp} + save,
         {1, 2, 2, 3, 4, 1}},
        {"the others stop at 4", std::vector<int>{kDown, kRight, kEnter} + times(kRight, 4) +
                                     std::vector<int>{kEnter, kUp, kLeft} + save,
         {1, 4, 0, 3, 4, 1}},
        {"Left stops at 0", std::vector<int>{kEnter} + times(kLeft, 3) + std::vector<int>{kEnter} + save,
         {0, 2, 0, 3, 4, 1}},
        {"Up from row 0 stays", std::vector<int>{kUp, kEnter, kRight, kEnter} + save, {2, 2, 0, 3, 4, 1}},
        {"Up from row 1 stays", std::vector<int>{kRight, kUp, kEnter, kRight, kEnter, kLeft} + save,
         {1, 2, 0, 3, 4, 2}},
        {"Down from row 4 goes to SAVE", std::vector<int>{kDown, kDown, kEnter, kRight, kEnter, kDown, kEnter},
         {1, 2, 0, 4, 4, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        put(kStored);
        t2_wr_i32(T2_SETUP_RETURN_ADDR, 0);
        run(c.keys);
        EXPECT_EQ(stored(), c.expected);
        EXPECT_EQ(next(), T2PAGE_CAR_CHOICE);
        EXPECT_EQ(t2_rd_i32(T2_SETUP_RETURN_ADDR), 1);
        EXPECT_EQ(t2_rd_f32(T2_PAGE_FADE_ADDR), 1.0f) << "faded out";
        EXPECT_EQ(t2_rd_i32(T2_EDITING_ADDR), 0);
    }
}

TEST_F(SetupView, ARightAndLeftWhileThePanelSlidesAreIgnored) {
    // One frame after Enter the panel has only begun to slide in.
    ScopedEnv keys_env("GV_T2MKEYS", "2:1c,4:4d,20:1c,30:50,40:50,50:50,60:1c");
    ASSERT_TRUE(run_page(t2m_page_setup_view));
    EXPECT_EQ(stored(), kStored);
}

TEST_F(SetupView, TheFifthCarAndSlotsThatNameNoSetUpAreNotEdited) {
    struct Case {
        int32_t car, slot;
    };
    // The words past car 3's set-ups (the next team's record) stay.
    const GuestAddr past = T2_CHOICE_RECORD_ADDR + T2CHOICE_TEAMS.off + T2_TEAM_RECORD_SIZE * (kTeam + 1);
    for (const Case c : {Case{4, 0}, Case{4, 3}, Case{2, -1}, Case{2, 4}, Case{-1, 0}}) {
        SCOPED_TRACE(c.car * 10 + c.slot);
        team_word(T2TEAM_CAR, c.car);
        t2_wr_i32(T2_SETUP_SLOT_ADDR, c.slot);
        for (GuestAddr k = 0; k < 96; k += 4) t2_wr_i32(past + k, 7);
        t2_wr_i32(T2_SETUP_RETURN_ADDR, 0);
        t2_wr_i32(T2_PAGE_NEXT_ADDR, T2PAGE_SETUP_VIEW);
        run(std::vector<int>{kEnter, kRight, kEnter} + times(kDown, 3) + std::vector<int>{kEnter});
        EXPECT_EQ(next(), T2PAGE_CAR_CHOICE);
        EXPECT_EQ(t2_rd_i32(T2_SETUP_RETURN_ADDR), 1);
        for (GuestAddr k = 0; k < 96; k += 4) EXPECT_EQ(t2_rd_i32(past + k), 7) << k;
        EXPECT_EQ(stored(), kStored);
    }
}

TEST_F(SetupView, ASavedSetUpsWordsLieInItsTeamsRecord) {
    struct Case {
        int32_t team, car, slot;
        GuestAddr expected;  // 0 = none
    };
    const GuestAddr teams = T2_CHOICE_RECORD_ADDR + T2CHOICE_TEAMS.off;
    const Case cases[] = {
        {0, 0, 0, teams + 8},
        {3, 3, 3, teams + 3 * 392 + 8 + 3 * 96 + 3 * 24},
        {1, 2, 3, teams + 392 + 8 + 2 * 96 + 3 * 24},
        {0, 4, 0, 0},
        {0, 0, -1, 0},
        {0, 0, 4, 0},
        {4, 0, 0, 0},
        {-1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.team * 100 + c.car * 10 + c.slot);
        EXPECT_EQ(t2m_saved_setup(c.team, c.car, c.slot), c.expected);
    }
    // The last set-up ends where team 3's record does, before the records.
    EXPECT_EQ(t2m_saved_setup(3, 3, 3) + 24, T2_RECORDS_ADDR);
}

TEST_F(SetupView, ItsPictureShowsTheRoomAndTheCarWithThePanel) {
    const ShotStats s = page_shot(t2m_page_setup_view, 30, "setup.ppm");
    ASSERT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 8);
    EXPECT_GT(s.lit, 0.5);
    // The camera has flown to row 0's stop: point 1 of the first list.
    const GuestAddr paths = T2_ROOM_PATHS_ADDR + 2 * T2_ROOM_PATH_SIZE;
    EXPECT_EQ(t2_rd_i32(T2_PAGE_VECTOR_ADDR), t2_rd_i32(paths + T2ROOM_SECOND.off + 12));
}

}  // namespace
