// The multi-player and link page.
#include "sequel/menu/page_link.h"

#include "sequel/menu/draw.h"
#include "sequel/menu/menu_input.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_frame.h"
#include "sequel/menu/resources.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/guest.h"

namespace {

constexpr int kOptions = 3;
constexpr uint32_t kMessageBlock = 0x4000;
constexpr float kMessageSeconds = 5.0f;
constexpr int32_t kChoosing = 0, kLobby = 1;

// A local of the page, so the cursor and the message start afresh on every visit, unlike the state
// word, which lies in guest memory.
struct LinkState {
    int n = 0;           // option cursor: split screen, first link kind, second link kind
    float timer = 0.0f;  // the second link kind's message
};

// Only kChoosing is ever compared with, so any other value counts as the lobby.
int32_t page_state() { return t2_rd_i32(T2_EDITING_ADDR); }

void enter_option(LinkState &s) {
    switch (s.n) {
    case 0:
        // The configured sets become the controls blocks' bindings.
        t2_guest_copy(t2_addr(t2_controls_addr(0), T2CTRL_BINDINGS), T2_BINDINGS_P1_ADDR, T2_CONTROL_BINDINGS_SIZE);
        t2_guest_copy(t2_addr(t2_controls_addr(1), T2CTRL_BINDINGS), T2_BINDINGS_P2_ADDR, T2_CONTROL_BINDINGS_SIZE);
        t2m_page_leave_to(T2PAGE_SPLIT_NAMES);
        break;
    case 1:
        // act_on_keys runs before the drawing, so the lobby shows in the same frame; the players'
        // sync records are zeroed before draw_lobby first publishes.
        t2_wr_i32(T2_EDITING_ADDR, kLobby);
        t2_wr_i32(T2_LINK_WORD_ADDR, 1);
        t2_guest_fill(T2_SYNC_RECORDS_ADDR, T2_LINK_PLAYERS * T2_SYNC_RECORD_SIZE, 0);
        t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, 0);
        break;
    default:
        // The block is the page's: the end of the page gives it back.
        t2m_link_reserve(kMessageBlock);
        // Enter pressed again while the message shows starts the five seconds over.
        s.timer = kMessageSeconds;
        break;
    }
}

// The first matching key wins, in the order Up, Down, Enter, Escape. In the lobby the first three
// fail their test for the choosing state, so Escape alone acts there.
void act_on_keys(LinkState &s) {
    const uint32_t bits = t2_rd_u32(T2_MENU_KEY_BITS_ADDR);
    const bool choosing = page_state() == kChoosing;
    if ((bits & T2KEY_UP) && choosing) {
        if (s.n > 0) {
            // The clock restarts only when the cursor really moves; at 0 its 0x20 bit is clear, so
            // the newly chosen line begins in the dark half of its blink.
            t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
            s.n--;
        }
    } else if ((bits & T2KEY_DOWN) && choosing) {
        if (s.n < kOptions - 1) {
            t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
            s.n++;
        }
    } else if ((bits & T2KEY_ENTER) && choosing) {
        enter_option(s);
    } else if (bits & T2KEY_ESCAPE) {
        if (choosing) {
            t2m_page_set_done(1.0f);
            t2m_page_leave_to(T2PAGE_MAIN_ROOM);
        } else {
            // Escape in the lobby goes back one step, to the options. The done and leaving words
            // are cleared after the link call, so nothing it may have put there can close the
            // page.
            t2_wr_i32(T2_EDITING_ADDR, kChoosing);
            t2m_link_arcade_done();
            // The page stays open: the lobby's end is not the page's.
            t2m_page_set_done(0.0f);
            t2_wr_f32(T2_PAGE_LEAVING_ADDR, 0.0f);
        }
    }
}

void draw_choosing(LinkState &s) {
    t2m_line_centred_font(92, 4, 0, 1);
    // The chosen line is dark for clock values 0 to 31, lit for 32 to 63, and so on; the other
    // lines always show.
    const bool lit = (t2_rd_i32(T2_MENU_CLOCK_ADDR) & 0x20) != 0;
    for (int k = 0; k < kOptions; k++)
        if (k != s.n || lit) t2m_line_centred(93 + k, 70 + 20 * k);
    if (s.timer != 0.0f) {
        t2m_line_centred_font(101, 180, 3, 3);
        // The time left is held at exactly 0, which the test above relies on to end the message.
        // With a step of 0.5 it is drawn for ten frames. It counts down only while the options are
        // drawn.
        const double t = (double)s.timer - (double)t2_rd_f32(T2_STEP_SMOOTH_ADDR);
        s.timer = t > 0.0 ? (float)t : 0.0f;
    }
}

void draw_lobby() {
    t2m_line_centred_font(98, 4, 0, 1);
    t2_wr_i32(T2_LINK_PLAYERS_ADDR, 0);
    t2m_sync_publish(T2_SYNC_TAG_LOBBY, 0);
    // The local number and the player count are set to 0 after the publish as well, so a lobby
    // frame ends without players whatever the publish wrote.
    t2_wr_i32(T2_LINK_LOCAL_ADDR, 0);
    t2_wr_i32(T2_LINK_PLAYERS_ADDR, 0);
    t2m_line_centred_font(99, 168, 2, 1);
}

}  // namespace

void t2m_page_link() {
    T2ScratchFrame frame(48);
    t2m_unlist_all();
    t2m_page_set_next(0);
    t2m_page_picture_name("bkg_6%c.bkk");
    t2m_load_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR);
    t2_wr_i32(T2_LINK_SYNC_ADDR, 0);
    LinkState s;

    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        t2m_page_draw_picture();
        // Both tests are needed: act_on_keys goes back to choosing without writing the link word
        // itself, so that word alone could still ask for the lobby's key reading.
        const int pad_enter = t2_rd_i32(T2_LINK_WORD_ADDR) != 0 && page_state() != kChoosing ? 1 : 0;
        t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, t2m_read_keys(pad_enter, 0));
        if (t2_rd_i32(T2_MENU_KEY_FLAG_ADDR) && t2m_page_leaving() == 0.0f) act_on_keys(s);
        // The state is read again here because the keys may just have changed it.
        if (page_state() == kChoosing) draw_choosing(s);
        else draw_lobby();
        t2m_page_fade_out(2.0);
        t2m_page_present();
    }
    t2m_blank_screen();
    t2m_release_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR, 0);
}
