// The multi-player page: the cursor's ends, the split-screen choice that
// installs both players' configured bindings, the lobby in and out (the
// link word and the local sync record), the second link kind's message and
// the pool blocks the page gives back.
#include <cstring>

#include "page_fixture.h"
#include "sequel/menu/menu_input.h"
#include "sequel/menu/page_link.h"
#include "sequel/runtime/bindings.h"

namespace {

struct LinkPage : PageTest {
    void SetUp() override {
        PageTest::SetUp();
        t2_configured_bindings_default();
    }
    // A shot ends a run as a closed window does, with the page's pictures
    // still loaded: the next run starts from a fresh menu.
    void fresh() {
        TearDown();
        SetUp();
    }
    int32_t sync(T2Field<int32_t> f) { return t2_get(T2_SYNC_RECORDS_ADDR, f); }
    bool same_bytes(GuestAddr a, GuestAddr b, uint32_t n) {
        for (uint32_t i = 0; i < n; i++)
            if (t2_rd_u8(a + i) != t2_rd_u8(b + i)) return false;
        return true;
    }
    // How many pixels of rows y0.. differ between two shots.
    static int rows_differing(const std::string &a, const std::string &b, int y0) {
        const Ppm p = read_ppm(a), q = read_ppm(b);
        if (p.width == 0 || p.width != q.width || p.height != q.height) return -1;
        int n = 0;
        for (int y = y0; y < p.height; y++)
            for (int x = 0; x < p.width; x++) n += p.rgb(x, y) != q.rgb(x, y);
        return n;
    }
};

TEST_F(LinkPage, TheCursorStopsAtBothEndsAndEnterOnTheFirstInstallsBothPlayersBindings) {
    // Down past the last option stays there, so two Ups come back to the
    // split screen; Up on the first does nothing.
    ScopedEnv script_env("GV_T2MKEYS", keys({kUp, kDown, kDown, kDown, kUp, kUp, kUp, kEnter}).c_str());
    ASSERT_TRUE(run_page(t2m_page_link));
    EXPECT_EQ(next(), T2PAGE_SPLIT_NAMES);
    EXPECT_EQ(t2_rd_i32(T2_LINK_WORD_ADDR), 0);
    EXPECT_TRUE(same_bytes(t2_controls_addr(0), T2_BINDINGS_P1_ADDR, T2_CONTROL_BINDINGS_SIZE));
    EXPECT_TRUE(same_bytes(t2_controls_addr(1), T2_BINDINGS_P2_ADDR, T2_CONTROL_BINDINGS_SIZE));
    EXPECT_FALSE(same_bytes(T2_BINDINGS_P1_ADDR, T2_BINDINGS_P2_ADDR, T2_CONTROL_BINDINGS_SIZE));
}

TEST_F(LinkPage, EscapeLeavesForTheMainRoomWithoutInstallingBindings) {
    ScopedEnv script_env("GV_T2MKEYS", keys({kEsc}).c_str());
    ASSERT_TRUE(run_page(t2m_page_link));
    EXPECT_EQ(next(), T2PAGE_MAIN_ROOM);
    EXPECT_EQ(t2_get(t2_controls_addr(0), T2BIND_ENABLED), 0);
}

TEST_F(LinkPage, TheLobbyPublishesTheLocalRecordUntilEscapeClosesIt) {
    t2_guest_put_string(T2_CHOICE_RECORD_ADDR + T2CHOICE_NAME.off, "ABC", 4);
    set_choice(T2CHOICE_TEAM, 2);
    // Into the lobby; stopped there by a shot.
    {
        ScopedEnv script_env("GV_T2MKEYS", keys({kDown, kEnter}).c_str());
        ScopedEnv shot("GV_T2MSHOT", ("20," + tmp / "lobby.ppm").c_str());
        ASSERT_FALSE(run_page(t2m_page_link));
        EXPECT_EQ(t2_rd_i32(T2_LINK_WORD_ADDR), 1);
        EXPECT_EQ(t2_rd_i32(T2_EDITING_ADDR), 1);
        EXPECT_EQ(sync(T2SYNC_TAG), T2_SYNC_TAG_LOBBY);
        EXPECT_EQ(sync(T2SYNC_TEAM), 2);
        EXPECT_EQ(guest_text(t2_addr(T2_SYNC_RECORDS_ADDR, T2SYNC_NAME)), "ABC");
        EXPECT_EQ(sync(T2SYNC_PLAYERS), 0);
        EXPECT_EQ(t2_rd_i32(T2_LINK_LOCAL_ADDR), 0);
        // Nobody else is ever there.
        EXPECT_EQ(t2_get(T2_SYNC_RECORDS_ADDR + T2_SYNC_RECORD_SIZE, T2SYNC_TAG), 0);
    }
    // Escape in the lobby: back to the options, the page stays open.
    fresh();
    {
        ScopedEnv script_env("GV_T2MKEYS", keys({kDown, kEnter, kEsc}).c_str());
        ScopedEnv shot("GV_T2MSHOT", ("40," + tmp / "back.ppm").c_str());
        ASSERT_FALSE(run_page(t2m_page_link));
        EXPECT_EQ(t2_rd_i32(T2_LINK_WORD_ADDR), 0);
        EXPECT_EQ(t2_rd_i32(T2_EDITING_ADDR), 0);
        EXPECT_EQ(sync(T2SYNC_TAG), T2_SYNC_TAG_DONE);
        EXPECT_EQ(t2_rd_f32(T2_PAGE_LEAVING_ADDR), 0.0f);
        EXPECT_EQ(t2m_link_reserved(), 1);
    }
    // A second Escape leaves for the main room; the lobby's block is back.
    fresh();
    ScopedEnv script_env("GV_T2MKEYS", keys({kDown, kEnter, kEsc, kEsc}).c_str());
    ASSERT_TRUE(run_page(t2m_page_link));
    EXPECT_EQ(next(), T2PAGE_MAIN_ROOM);
    EXPECT_EQ(t2_rd_i32(T2_LINK_WORD_ADDR), 0);
    EXPECT_EQ(t2m_link_reserved(), 0);
}

TEST_F(LinkPage, TheSecondLinkKindShowsItsMessageForFiveSecondsAndGivesItsBlocksBack) {
    // 1/30 s a frame: five seconds are 150 frames.
    const std::string base = tmp / "base.ppm";
    {
        ScopedEnv shot("GV_T2MSHOT", ("170," + base).c_str());
        ASSERT_FALSE(run_page(t2m_page_link));
    }
    struct Case {
        const char *script;  // Down, Down, Enter at 2, 4, 6 (and again at 100)
        bool shown;
        int blocks;
    };
    const Case cases[] = {
        {"2:50,4:50,6:1c", false, 1},        // 164 frames after: gone
        {"2:50,4:50,6:1c,100:1c", true, 2},  // pressed again: five more seconds
        {"2:50,4:50,100:1c", true, 1},       // 70 frames after
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        fresh();
        const std::string path = tmp / "message.ppm";
        ScopedEnv script_env("GV_T2MKEYS", c.script);
        ScopedEnv shot("GV_T2MSHOT", ("170," + path).c_str());
        ASSERT_FALSE(run_page(t2m_page_link));
        const int differing = rows_differing(path, base, 175);
        ASSERT_GE(differing, 0);
        EXPECT_EQ(differing > 20, c.shown) << differing;
        EXPECT_EQ(t2m_link_reserved(), c.blocks);
    }
    // The blocks go back with the page.
    fresh();
    ScopedEnv script_env("GV_T2MKEYS", "2:50,4:50,6:1c,8:1c,10:1c,12:48,14:48,16:1");
    ASSERT_TRUE(run_page(t2m_page_link));
    EXPECT_EQ(t2m_link_reserved(), 0);
}

}  // namespace
