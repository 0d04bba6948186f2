// The league choice and next race pages.
#include "sequel/menu/page_league.h"

#include <cstdio>

#include "platform/arith.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/menu_input.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_frame.h"
#include "sequel/menu/resources.h"
#include "sequel/race/geometry.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/menu_services.h"

namespace {

// Runs two menu pages, each as a frame loop that lasts until the page's done word is no longer
// zero. A page loads its resource list, then each frame ticks the menu, draws, acts on a new key,
// fades and presents; after the loop it blanks the screen and releases the same list. A key that
// leaves the page names the next one, and the fade then ends the loop, except where the done word
// is set at once. The league, the races run and the special races are kept in the choice record in
// guest memory.
constexpr int kLeagueLast = T2_LEAGUES - 1;
constexpr int kFirstCardLast = T2_LEAGUES - 2;  // two cards are visible
constexpr float kPageStep = 0.02f;

int32_t choice_word(T2Field<int32_t> f) { return t2_get(T2_CHOICE_RECORD_ADDR, f); }
int32_t clock_word() { return t2_rd_i32(T2_MENU_CLOCK_ADDR); }
uint32_t key_bits() { return t2_rd_u32(T2_MENU_KEY_BITS_ADDR); }
// Once the page is leaving no key counts, so a press during the fade cannot change the next page
// already chosen.
bool new_key() { return t2_rd_i32(T2_MENU_KEY_FLAG_ADDR) != 0 && t2m_page_leaving() == 0.0f; }

void page_steps() {
    t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
    t2_wr_f32(T2_STEP_SMOOTH_ADDR, kPageStep);
    t2_wr_f32(T2_STEP_RAW_ADDR, kPageStep);
}

void line_in_box(int n, int y, int bw, int bx, int font, int bank) {
    if (const GuestAddr s = t2m_string_line(n)) t2m_text_in_box(s, y, bw, bx, font, bank);
}

void line_at(int n, int x, int y) { t2m_line_at(n, t2m_px(x), t2m_px(y), 2, 1, t2m_px(2)); }

// --- League choice ---

void draw_cards(int32_t league, int32_t f, int32_t highest) {
    // s is the slot of the chosen card, 0 left and 1 right, and relies on the caller keeping
    // league at f or f + 1. With league 2 and f 1, s is 1: the marker goes to x 12 + 157 = 169 and
    // the shade falls on the other card at x 18.
    const int32_t s = league - f;
    const int32_t clock = clock_word();
    t2m_draw_sprite(t2m_px(19), t2m_px(39), 44 + f);
    t2m_draw_sprite(t2m_px(176), t2m_px(39), 45 + f);
    // The marker blinks, 32 clock counts on and 32 off. A clock set back to 0 shows it at once.
    if ((clock & 0x20) == 0) t2m_draw_sprite(t2m_px(12 + 157 * s), t2m_px(32), 48);
    for (int32_t k = 0; k < 2; k++) {
        const int32_t j = f + k, bx = 160 * k;
        if (j > highest) {
            line_in_box(23, 100, 160, bx, 2, 1);
            line_in_box(24, 112, 160, bx, 2, 1);
        }
        line_in_box(25 + 2 * j, 160, 160, bx, 2, 1);
        line_in_box(26 + 2 * j, 172, 160, bx, 2, 1);
    }
    t2m_shade_rect(t2m_px(18 + 157 * (1 - s)), t2m_px(35), t2m_px(134), t2m_px(156));
    if ((clock & 0x40) == 0) {
        if (f > 0) t2m_draw_sprite(t2m_px(10), t2m_px(172), 3);
        if (f < kFirstCardLast) t2m_draw_sprite(t2m_px(298), t2m_px(172), 4);
    }
    t2m_line_centred_font(22, 2, 0, 1);
}

// --- Next race ---

constexpr int32_t kLookAt[3] = {1116, 75, 588};
constexpr int32_t kEye[3] = {1104, 3300, -1428};

GuestAddr map_entry(int r) { return T2_MOBJ_MAPS_ADDR + T2_MOBJ_ENTRY_SIZE * (GuestAddr)r; }

// Radians become 2048 steps a turn: pi gives 1024. The mask wraps negative angles, so -pi/2 gives
// -512 and then 1536.
int32_t angle_word(GuestAddr radians) { return f2i((double)t2_rd_f32(radians) * 1024.0 / T2_PI) & 0x7FF; }

// The races run as an index of the track order: outside 0..6 the first
// race's track, with a note.
int32_t races_run_index() {
    const int32_t r = choice_word(T2CHOICE_RACES_RUN);
    if (r >= 0 && r < T2_MENU_TRACKS) return r;
    std::fprintf(stderr, "tarvok 2: the league's races run %d is out of range; the first race is shown\n", r);
    return 0;
}

void place_view(GuestAddr look_at) {
    const GuestAddr view = T2_MENU_VIEW_ADDR;
    for (GuestAddr k = 0; k < 3; k++) {
        t2_wr_i32(look_at + 4 * k, kLookAt[k]);
        t2_wr_i32(t2_addr(view, T2VIEW_X) + 4 * k, kEye[k]);
    }
    // The angles arrive as floats in radians, pitch first and yaw in the next word, so they are
    // converted before they enter the view. Both points must be written before this call.
    t2g_angles_between(T2_VIEW_TARGET_ADDR, look_at, t2_addr(view, T2VIEW_X));
    t2_set(view, T2VIEW_PITCH, angle_word(T2_VIEW_TARGET_ADDR));
    t2_set(view, T2VIEW_YAW, angle_word(T2_VIEW_TARGET_ADDR + 4));
    t2_set(view, T2VIEW_ROLL, 0);
    t2m_set_view(view);
}

void draw_track_texts(int32_t league, int32_t c) {
    t2m_line_centred_font(25 + 2 * league, 4, 0, 1);
    t2m_draw_sprite_centred(19 + c);
    t2m_shade_rect(t2m_px(168), t2m_px(94), t2m_px(146), t2m_px(86));
    line_at(54, 173, 96);
    line_at(56 + 3 * c, 185, 108);
    line_at(57 + 3 * c, 185, 120);
    line_at(55, 173, 144);
    line_at(58 + 3 * c, 185, 156);
}

void draw_question(int32_t answer) {
    t2m_shade_rect(0, 0, t2m_px(320), t2m_px(200));
    line_in_box(50, 80, 160, 0, 2, 1);
    line_in_box(51, 95, 160, 0, 2, 1);
    // The chosen answer is lit for clock values 0 to 32 of each 64. While lit it changes font and
    // bank; the other answer stays plain.
    const bool lit = (clock_word() & 63) <= 32;
    for (int32_t k = 0; k < 2; k++) {
        const bool blink = k == answer && lit;
        line_in_box(52 + k, 115, 80, 80 * k, blink ? 3 : 2, blink ? 3 : 1);
    }
}

void leave_league() {
    // Setting the done word here ends the loop after the current frame, without waiting for the
    // fade to reach 1.
    t2m_page_set_done(1.0f);
    t2m_page_leave_to(T2PAGE_LEAGUE_CHOICE);
}

}  // namespace

int32_t t2m_league_index() {
    const int32_t league = choice_word(T2CHOICE_LEAGUE);
    if (league >= 0 && league <= kLeagueLast) return league;
    std::fprintf(stderr, "tarvok 2: the choices' league %d is out of range; 0 is taken\n", league);
    return 0;
}

int32_t t2m_league_specials(int32_t league) { return league <= 0 ? 0 : league == 1 ? 1 : 2; }

void t2m_page_league_choice() {
    t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_LEAGUE);
    t2m_unlist_all();
    t2m_page_set_next(0);
    t2m_page_picture_name("bkg_3%c.bkk");
    t2m_load_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR);

    const int32_t highest = choice_word(T2CHOICE_LEAGUE_OPEN);
    int32_t league = t2m_league_index();
    // Stored back so that an out-of-range word, taken as 0, is also mended in the record.
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEAGUE, league);
    page_steps();
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_RACES_RUN, 0);
    for (GuestAddr k = 0; k < 4; k++)
        t2_set(t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_STANDINGS) + T2_STANDING_SIZE * k, T2STAND_POINTS, 0);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEAGUE_CARS, T2_CARS);
    int32_t f = 0;

    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        t2m_page_draw_picture();
        t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, t2m_read_keys(0, 0));
        if (new_key()) {
            // The bits are compared whole, so two keys pressed together match none of the cases.
            const uint32_t bits = key_bits();
            if (bits == T2KEY_LEFT && league > 0) {
                league--;
                // Restarting the clock makes the marker visible at once on its new card.
                t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
                t2m_menu_sound(0, 0, 1);
            } else if (bits == T2KEY_RIGHT && league < kLeagueLast) {
                league++;
                t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
                t2m_menu_sound(0, 0, 1);
            } else if (bits == T2KEY_ENTER && league <= highest) {
                // Only a league up to the highest open one gets here; Enter on a locked card does
                // nothing.
                t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_SPECIALS, t2m_league_specials(league));
                t2m_menu_sound(6, 0, 1);
                t2m_page_leave_to(T2PAGE_LEAGUE_START);
                // The seed is the clock at the moment of Enter, and the clock was last set to 0 on
                // entry or at the last card change, so it varies with the player's timing.
                t2_wr_i32(T2_LEAGUE_SEED_ADDR, clock_word());
            } else if (bits == T2KEY_ESCAPE) {
                t2m_page_set_done(1.0f);
                t2m_page_leave_to(T2PAGE_MAIN_ROOM);
            }
            t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEAGUE, league);
        }
        // Scrolls the two-card window just far enough to hold the chosen league. League 3 with f 0
        // gives f 2, so this also places the window on the first frame, before draw_cards relies
        // on it.
        if (league > f + 1) f = league - 1;
        if (league < f) f = league;
        draw_cards(league, f, highest);
        t2m_page_fade_out(2.0);
        t2m_page_present();
    }
    t2m_blank_screen();
    t2m_release_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR, 0);
}

void t2m_page_league_next_race() {
    T2ScratchFrame frame(64);
    const GuestAddr look_at = frame.addr + 8;
    const int32_t races = races_run_index();
    // races is the place in the track order and c the track found there. The picture and texts go
    // by c, the map object by races.
    const int32_t c = t2_rd_i32(T2_TRACK_ORDER_ADDR + 4 * (GuestAddr)races);
    t2m_unlist_all();
    t2m_page_set_next(0);
    char name[16];
    // The name is formatted in two stages: the track digit goes in here, and %%c leaves a %c for
    // t2m_page_picture_name to fill. Track 2 gives "tkg_3%c.bkk", then "tkg_3H.bkk" at 640 x 400.
    std::snprintf(name, sizeof name, "tkg_%c%%c.bkk", (char)('1' + c));
    t2m_page_picture_name(name);
    t2m_load_by_codes(T2_RESLIST_NEXT_RACE_ADDR);

    // All maps are listed but hidden; the coming race's map alone is shown again below, so the
    // showing must come after this loop.
    for (int r = 0; r < T2_MENU_TRACKS; r++) {
        t2m_drawlist_add(map_entry(r));
        t2m_obj_hide(map_entry(r));
    }
    const GuestAddr map = t2m_entry_record(map_entry(races));
    if (map) {
        for (GuestAddr off = T2OBJREC_X.off; off <= T2OBJREC_LOOK_FLAGS.off; off += 4) t2_wr_i32(map + off, 0);
        t2_set(map, T2OBJREC_LOOK_VALUE, 0);
    }
    t2m_obj_show(map_entry(races));

    page_steps();
    t2m_page_picture_palette();
    // Answer 1 keeps the league and is the starting choice, so Enter on a freshly opened question
    // does not leave by accident.
    int32_t answer = 1;
    const int32_t league = t2m_league_index();

    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        t2m_page_draw_picture();
        place_view(look_at);
        if (map) {
            const GuestAddr yaw = t2_addr(map, T2OBJREC_ANGLES) + 4;
            // The mask keeps the turning angle within one turn, 0 to 2047.
            t2_wr_i32(yaw, t2_hook_accumulate_scaled(yaw, 256.0f) & 0x7FF);
        }
        // The question is written where the map turns (the left half): while
        // it is open the map is not drawn, so that its lines do not run
        // through the question's; it turns on and shows again when the
        // question closes.
        if (t2_rd_i32(T2_EDITING_ADDR) == 0) t2m_draw_scene(0);
        draw_track_texts(league, c);
        t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, t2m_read_keys(1, 0));
        const bool question = t2_rd_i32(T2_EDITING_ADDR) != 0;
        if (new_key()) {
            const uint32_t bits = key_bits();
            if (bits == T2KEY_LEFT && question) {
                answer = 0;
            } else if (bits == T2KEY_RIGHT && question) {
                answer = 1;
            } else if (bits == T2KEY_ENTER) {
                if (question && answer == 1) {
                    t2_wr_i32(T2_EDITING_ADDR, 0);
                } else if (question) {
                    leave_league();
                } else {
                    t2_wr_i32(T2_SETUP_RETURN_ADDR, 0);
                    t2m_page_leave_to(T2PAGE_CAR_CHOICE);
                    t2m_menu_sound(13, 0, 1);
                }
            } else if (bits == T2KEY_ESCAPE) {
                // Before any race is run there is no progress to lose, so Escape leaves directly;
                // later it opens the question, or closes an open one.
                if (choice_word(T2CHOICE_RACES_RUN) != 0) t2_wr_i32(T2_EDITING_ADDR, question ? 0 : 1);
                else leave_league();
            }
        }
        t2m_page_fade_out(4.0);
        if (t2_rd_i32(T2_EDITING_ADDR) != 0) draw_question(answer);
        else if ((clock_word() & 0x40) == 0) t2m_line_centred_font(15, 184, 2, 1);
        t2m_page_present();
    }
    t2m_blank_screen();
    t2m_release_by_codes(T2_RESLIST_NEXT_RACE_ADDR, 0);
}
