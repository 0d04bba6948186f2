// The split-screen teams, names and cars pages.
#include "sequel/menu/page_split.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/arith.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/fades.h"
#include "sequel/menu/menu_input.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_frame.h"
#include "sequel/menu/page_title.h"
#include "sequel/menu/resources.h"
#include "sequel/menu/room.h"
#include "sequel/race/geometry.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/text.h"

namespace {

// Every text and printf format the split-screen pages hand the text
// drawers of their own (their lines are STRINGS.TXT's, the initials the
// typed letters); the faces' test walks the table (t2m_split_drawn_texts).
enum SplitText {
    SP_WAITING,  // STRINGS.TXT's waiting line and the other player's number,
    SP_PLAYERS,  // the first's or the second's
    SP_CURSOR,   // under the letter being typed
    SP_COUNT
};
// The order must match SplitText, which indexes it. The assertion checks the count only, not the
// order.
constexpr const char *k_texts[] = {"%s %c", "12", "-"};
static_assert(sizeof k_texts / sizeof *k_texts == SP_COUNT, "a text for every name");

constexpr int kPlayers = 2, kLetters = 26;
constexpr int kCarRate = 70;
constexpr int kWaitingLine = 97;
constexpr uint32_t kTextRoom = 64;

// Player 2's objects and eye are shifted by this same amount on all three axes, so each eye keeps
// the same place relative to its own objects.
int32_t offset(int p) { return T2M_SPLIT_OFFSET * p; }
float step() { return t2_rd_f32(T2_STEP_SMOOTH_ADDR); }
bool leaving() { return t2m_page_leaving() != 0.0f; }

// The player's choice words: each of player 2's follows player 1's.
template <class F>
F of_player(F first, F second, int p) { return p == 0 ? first : second; }
int32_t choice(T2Field<int32_t> first, T2Field<int32_t> second, int p) {
    return t2_get(T2_CHOICE_RECORD_ADDR, of_player(first, second, p));
}
void set_choice(T2Field<int32_t> first, T2Field<int32_t> second, int p, int32_t v) {
    t2_set(T2_CHOICE_RECORD_ADDR, of_player(first, second, p), v);
}
// The mask keeps every table lookup by team within 0..3, whatever the choice word holds.
int32_t team(int p) { return choice(T2CHOICE_TEAM, T2CHOICE_TEAM2, p) & 3; }
T2Array<uint8_t> initials(int p) { return of_player(T2CHOICE_NAME, T2CHOICE_NAME2, p); }
GuestAddr key_bits(int p) { return T2_MENU_KEY_BITS_ADDR + 4 * (GuestAddr)p; }
GuestAddr team_record(int32_t t) {
    return t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAMS) + T2_TEAM_RECORD_SIZE * (GuestAddr)(t & 3);
}

// A letter index 0..25 from a letter code; anything else counts as 'A'.
int32_t letter_index(int32_t code) { return code >= 'A' && code <= 'Z' ? code - 'A' : 0; }

// Byte 1 is Escape's PC scan code. This reads the key's state directly, apart from either player's
// key bits, so it acts while held and for both players.
bool keyboard_escape() { return t2_rd_u8(T2_KEY_TABLE_ADDR + 1) != 0; }

// Both players' controls from the key table and the pad: the pages read
// their key bits from these values.
void read_both_controls() {
    for (int p = 0; p < kPlayers; p++) t2_controls_read(t2_controls_addr(p));
}

// The player's key bits for this frame: 1 new, -1 held, 0 none (the bits
// are cleared).
int player_keys(int p) {
    const int r = t2m_pad_key_bits(p, 1, 0);
    // names_keys looks at Left and Right even without a new press, so bits left over from an
    // earlier frame would keep turning the drum.
    if (r == 0) t2_wr_i32(key_bits(p), 0);
    return r;
}

// Player p's half of the screen: the guest work area moves down to it while
// player 2's scene is drawn, and the host's renders go to its rows.
void half_begin(int p) {
    // Must be paired with half_end, which subtracts the same amount from the screen word. A missed
    // or doubled call would leave later drawing shifted by half a screen. For player 1 the shift
    // is 0.
    const int rows = t2m_px(T2M_SPLIT_HALF_ROWS), first = t2m_px(T2M_SPLIT_HALF_Y) * p;
    const uint32_t width = (uint32_t)t2m_px(320);
    t2_wr_u32(T2_MENU_SCREEN_WORD, t2_rd_u32(T2_MENU_SCREEN_WORD) + width * (uint32_t)first);
    t2m_room_set_band(first, rows);
}

void half_end(int p) {
    const uint32_t width = (uint32_t)t2m_px(320), first = (uint32_t)(t2m_px(T2M_SPLIT_HALF_Y) * p);
    t2_wr_u32(T2_MENU_SCREEN_WORD, t2_rd_u32(T2_MENU_SCREEN_WORD) - width * first);
    t2m_room_set_band(0, 0);
}

void draw_half_scene(int p) {
    half_begin(p);
    t2m_draw_scene(0);
    half_end(p);
}

// A ready player's half: cleared, with the waiting text for the other player.
void draw_waiting(int p, int y, GuestAddr text) {
    t2m_fill_rows(t2m_px(T2M_SPLIT_HALF_Y) * p, t2m_px(T2M_SPLIT_HALF_ROWS), 0);
    char line[48] = {};
    if (const GuestAddr s = t2m_string_line(kWaitingLine)) t2_guest_string(s, line, sizeof line);
    char out[64];
    // Names the other player: for p = 0 it picks character 1 of "12", so player 1's half waits for
    // player 2. If the string line is missing, the text is just a space and the number.
    std::snprintf(out, sizeof out, k_texts[SP_WAITING], line, k_texts[SP_PLAYERS][p == 0 ? 1 : 0]);
    t2_guest_put_string(text, out, kTextRoom);
    t2m_text_centred(text, y);
}

void set_view(int32_t pitch, const int32_t pos[3]) {
    const GuestAddr v = T2_MENU_VIEW_ADDR;
    t2_set(v, T2VIEW_PITCH, pitch);
    t2_set(v, T2VIEW_YAW, 0);
    t2_set(v, T2VIEW_ROLL, 0);
    t2_set(v, T2VIEW_X, pos[0]);
    t2_set(v, T2VIEW_Y, pos[1]);
    t2_set(v, T2VIEW_Z, pos[2]);
    t2m_set_view(v);
}

// --- Teams and names ---

struct NamesPlayer {
    int editing = 0, ready = 0;
    int cursor = 0;
    int32_t target = 0, previous = 0;
    float progress = 1.0f;
};

GuestAddr logo_entry(int p, int l) {
    return (p == 0 ? T2_MOBJ_LOGOS_ADDR : T2_MOBJ_LOGOS2_ADDR) + T2_MOBJ_ENTRY_SIZE * (GuestAddr)l;
}
GuestAddr logo_place(int p, int l) { return (p == 0 ? T2_LOGO_PLACES_ADDR : T2_LOGO_PLACES2_ADDR) + 12 * (GuestAddr)l; }
// Both drums share one table: player 1 has letters 0..25, player 2 has 26..51.
GuestAddr drum_letter(int p, int k) {
    return T2_DRUM_LETTERS_ADDR + T2_DRUM_LETTER_SIZE * (GuestAddr)(kLetters * p + k);
}

GuestAddr letter_entry(GuestAddr letter) {
    const int32_t i = t2_get(letter, T2DRUM_ENTRY);
    return i >= 0 && i < T2_MENU_LETTERS ? T2_MOBJ_LETTERS_ADDR + T2_MOBJ_ENTRY_SIZE * (GuestAddr)i : 0;
}

void names_entry(NamesPlayer (&pl)[kPlayers]) {
    t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_SPLIT);
    t2m_unlist_all();
    t2m_page_set_next(0);
    t2m_page_picture_name("bkg_4%c.bkk");
    t2m_load_by_codes(T2_RESLIST_TITLE_ADDR);
    // Both drum positions start on the first initial, matching cursor 0, so there is no turn to
    // play on entry.
    for (int p = 0; p < kPlayers; p++) pl[p].target = pl[p].previous = letter_index(t2_get(T2_CHOICE_RECORD_ADDR, initials(p), 0));
    for (int k = 0; k < T2_MENU_LETTERS; k++)
        t2m_letter_pick(T2_DRUM_LETTERS_ADDR + T2_DRUM_LETTER_SIZE * (GuestAddr)k, k);
    for (int p = 0; p < kPlayers; p++) {
        t2m_logos_set_up(logo_entry(p, 0), logo_place(p, 0), offset(p), team(p));
        t2m_drum_open(kLetters * p);
    }
}

// Setting done as well as the next page ends the loop after the current frame instead of waiting
// for the fade.
void leave_names_to_link() {
    t2m_page_leave_to(T2PAGE_LINK);
    t2m_page_set_fade(1.0f);
    t2m_page_set_done(1.0f);
}

// Handles one player's stages. Up, Down, Enter, Escape and the team choice need a new press (r is
// 1), while Left and Right on the letter drum also repeat when held.
void names_keys(NamesPlayer (&pl)[kPlayers], int p, int r) {
    NamesPlayer &me = pl[p];
    const NamesPlayer &other = pl[1 - p];
    const uint32_t bits = t2_rd_u32(key_bits(p));
    if (r == 1) {
        if ((bits & T2KEY_UP) && me.editing && me.cursor > 0) me.cursor--;
        if ((bits & T2KEY_DOWN) && me.editing && me.cursor < 2) me.cursor++;
        if (bits & T2KEY_ENTER) {
            if (me.editing) {
                // The second player to finish takes both to the cars page and is never marked
                // ready. If both press Enter in one frame, player 1 is handled first and becomes
                // ready, and player 2 then leaves.
                if (other.ready) {
                    t2m_menu_sound_on(p, 1, 0, 1);
                    t2m_page_leave_to(T2PAGE_SPLIT_CARS);
                } else {
                    me.ready = 1;
                }
            } else {
                me.editing = 1;
                t2m_menu_sound_on(p, 6, 11025, 1);
            }
        }
        // Ready is final for the player's own Escape; only the keyboard check in
        // names_player_frame still takes the page back.
        if ((bits & T2KEY_ESCAPE) && !me.ready) {
            if (me.editing) {
                const int32_t x = t2_get(T2_CHOICE_RECORD_ADDR, initials(p), me.cursor);
                for (int k = 0; k < kLetters; k++)
                    if (const GuestAddr e = letter_entry(drum_letter(p, k))) t2m_obj_hide(e);
                t2m_drum_open(kLetters * p);
                // Both positions return to the stored initial under the cursor, so typing resumes
                // from that letter without a turn.
                me.target = me.previous = letter_index(x);
                me.editing--;
            } else {
                leave_names_to_link();
            }
        }
    }
    // leaving() is asked again because Enter or Escape just above may have started to leave the
    // page.
    if (leaving() || !(bits & (T2KEY_LEFT | T2KEY_RIGHT))) return;
    const int d = (bits & T2KEY_LEFT) ? -1 : 1;
    if (me.editing) {
        // A new letter waits until the last turn is nearly done, which sets the repeat rate of a
        // held key. With a step of 0.02, progress gains 0.16 a frame and passes 0.95 on the sixth,
        // so the letter changes every six frames.
        if (me.progress > 0.95f) {
            t2m_menu_sound_on(p, 9, 0, 0);
            me.previous = me.target;
            // Adding 26 keeps the remainder from going negative: Left from A gives (0 - 1 + 26) %
            // 26 = 25, which is Z.
            me.target = (me.target + d + kLetters) % kLetters;
            me.progress = 0.0f;
        }
    } else if (r == 1) {
        // The mask wraps both ways: 3 + 1 gives 0 and 0 - 1 gives 3. The logo places turn along
        // with the number, and t2m_logos_fly then works from the new places.
        set_choice(T2CHOICE_TEAM, T2CHOICE_TEAM2, p, (team(p) + d) & 3);
        t2g_rotate_vec3_array(d > 0 ? 1 : 0, logo_place(p, 0), T2_MENU_LOGOS);
        t2m_menu_sound_on(p, 4, 0, 0);
    }
}

void names_draw_half(NamesPlayer &me, int p, GuestAddr text) {
    const int dy = T2M_SPLIT_HALF_Y * p;
    if (me.ready) {
        draw_waiting(p, 50 + dy, text);
        return;
    }
    draw_half_scene(p);
    if (!me.editing) {
        t2m_line_centred(0, dy);
        t2m_line_centred_font(1 + team(p), 86 + dy, 2, 1);
        return;
    }
    t2m_line_centred(91, dy);
    // Drawing also stores: the drum's target letter goes into the initial under the cursor every
    // frame, so there is no separate step that confirms a letter.
    t2_set(T2_CHOICE_RECORD_ADDR, initials(p), me.cursor, (uint8_t)('A' + me.target));
    char buf[8] = {1, 0};
    t2_guest_string(t2_addr(T2_CHOICE_RECORD_ADDR, initials(p)), buf + 1, 4);
    t2_guest_put_string(text, buf, 8);
    t2m_text_centred_font(text, 85 + dy, 2, 1);
    t2m_draw_text(t2m_px(145 + 12 * me.cursor), t2m_px(91 + dy), k_texts[SP_CURSOR], 2, 1, t2m_is_high_res() ? 4 : 2);
}

void names_player_frame(NamesPlayer (&pl)[kPlayers], int p, GuestAddr text) {
    NamesPlayer &me = pl[p];
    const int32_t o = offset(p);
    // Keys are fetched even while the page is leaving, which keeps the key bits current; only
    // acting on them is held back.
    const int r = player_keys(p);
    if (keyboard_escape()) leave_names_to_link();
    else if (!leaving()) names_keys(pl, p, r);
    const int32_t eye[3] = {o, o + 500, o + 5520};
    set_view(0, eye);
    t2m_logos_fly(logo_entry(p, 0), logo_place(p, 0), team(p), me.editing, 0);
    me.progress = (float)std::fmin(1.0, (double)me.progress + 8.0 * step());
    if (me.editing) {
        t2m_mark_records('A' + me.target, kLetters * p, kLetters * p + kLetters);
        for (int k = 0; k < kLetters; k++)
            t2m_letter_drum(drum_letter(p, k), me.target, me.previous, me.progress, o + 1);
    }
    names_draw_half(me, p, text);
}

void names_end() {
    t2m_page_white_to_black();
    t2m_blank_screen();
    t2m_release_by_codes(T2_RESLIST_TITLE_ADDR, 0);
}

// --- Cars and gearboxes ---

struct CarsPlayer {
    int gearbox_stage = 0, ready = 0, moving = 0;
    int n = 4;  // cars on the carousel
};

GuestAddr car_entry(int p, int k) {
    return (p == 0 ? T2_MOBJ_CARS_ADDR : T2_MOBJ_CARS2_ADDR) + T2_MOBJ_ENTRY_SIZE * (GuestAddr)k;
}
GuestAddr car_place(int p, int k) { return (p == 0 ? T2_CAROUSEL_PLACES_ADDR : T2_CAROUSEL_PLACES2_ADDR) + 12 * (GuestAddr)k; }
int32_t car(int p) { return choice(T2CHOICE_CAR1, T2CHOICE_CAR2, p); }

void cars_entry(CarsPlayer (&pl)[kPlayers]) {
    t2m_unlist_all();
    t2m_page_set_next(0);
    t2m_page_picture_name("bkg_5%c.bkk");
    t2m_load_by_codes(T2_RESLIST_SPLIT_CARS_ADDR);
    // This page takes its colours from its background picture. With no picture loaded the menu
    // palette stays as it is.
    if (const GuestAddr pic = t2_rd_u32(T2_MENU_PICTURE_WORD)) {
        if (const GuestAddr palette = t2_get(pic, T2PIC_PALETTE_WORD))
            t2_guest_copy(T2_MENU_PALETTE_ADDR, palette, T2_PALETTE_SIZE);
        uint8_t pal[T2_PALETTE_SIZE];
        t2_guest_read(T2_MENU_PALETTE_ADDR, pal, sizeof pal);
        t2m_set_screen_palette(pal);
    }
    T2ScratchFrame work(12);
    for (int p = 0; p < kPlayers; p++) {
        CarsPlayer &me = pl[p];
        // Any fifth-car word but 0 opens the fifth place: never more than five.
        me.n = 4 + (t2_get(team_record(team(p)), T2TEAM_LEAGUE_WON) != 0 ? 1 : 0);
        // A car number the carousel does not hold is its first car.
        if (car(p) < 0 || car(p) >= me.n) set_choice(T2CHOICE_CAR1, T2CHOICE_CAR2, p, 0);
        const int32_t o = offset(p);
        for (int k = 0; k < me.n; k++) {
            t2_wr_i32(work.addr, 0);
            t2_wr_i32(work.addr + 4, 0);
            // Places are laid out around the origin, turned, and only then shifted by the player's
            // offset, because the turn is about the origin. With four cars they stand a quarter
            // turn apart; the front place is 2800 out rather than 3000.
            t2_wr_i32(work.addr + 8, k == 0 ? 2800 : 3000);
            t2g_rotate_y(work.addr, work.addr, (float)(-T2_2PI * k / me.n));
            for (GuestAddr c = 0; c < 3; c++) t2_wr_i32(car_place(p, k) + 4 * c, t2_add32(t2_rd_i32(work.addr + 4 * c), o));
            const GuestAddr e = car_entry(p, k);
            t2m_drawlist_add(e);
            if (const GuestAddr r = t2m_entry_record(e)) {
                t2_guest_copy(t2_addr(r, T2OBJREC_X), car_place(p, k), 12);
                for (GuestAddr c = 0; c < 3; c++) t2_set(r, T2OBJREC_ANGLES, c, 0);
                t2_set(r, T2OBJREC_LOOK_FLAGS, 0);
                t2_set(r, T2OBJREC_LOOK_VALUE, 0);
            }
            t2m_obj_show(e);
        }
        // One turn per car number brings the front place to the chosen car, the same turn that
        // Right makes when it adds one to the number.
        for (int32_t k = 0; k < car(p); k++) t2g_rotate_vec3_array(1, car_place(p, 0), me.n);
        // The records are put on the turned places directly, so the page opens with the cars at
        // rest instead of flying round.
        for (int k = 0; k < me.n; k++)
            if (const GuestAddr r = t2m_entry_record(car_entry(p, k)))
                t2_guest_copy(t2_addr(r, T2OBJREC_X), car_place(p, k), 12);
    }
}

void leave_cars_to_names() {
    t2m_page_set_done(1.0f);
    t2m_page_leave_to(T2PAGE_SPLIT_NAMES);
}

// Runs for new presses only. Enter goes from car to gearbox to ready, and Escape steps back from
// gearbox to car, then to the names page for both players.
void cars_keys(CarsPlayer (&pl)[kPlayers], int p) {
    CarsPlayer &me = pl[p];
    const uint32_t bits = t2_rd_u32(key_bits(p));
    if (bits & (T2KEY_LEFT | T2KEY_RIGHT)) {
        const bool right = (bits & T2KEY_RIGHT) != 0;
        if (me.gearbox_stage) {
            // Acts only when the value changes: Right takes 0 to 1 and Left 1 to 0, so pressing
            // toward the side already chosen makes no sound.
            if (choice(T2CHOICE_GEARBOX, T2CHOICE_GEARBOX2, p) == (right ? 0 : 1)) {
                set_choice(T2CHOICE_GEARBOX, T2CHOICE_GEARBOX2, p, right ? 1 : 0);
                t2m_menu_sound_on(p, 0, 0, 0);
            }
        } else if (!me.moving) {
            // Wraps over the cars this player has: with four, Right from 3 gives 0 and Left from 0
            // gives 3. The places must turn by one with it, or the view would follow the wrong
            // place.
            int32_t c = car(p) + (right ? 1 : -1);
            if (c < 0) c = me.n - 1;
            if (c >= me.n) c = 0;
            set_choice(T2CHOICE_CAR1, T2CHOICE_CAR2, p, c);
            t2g_rotate_vec3_array(right ? 1 : 0, car_place(p, 0), me.n);
            t2m_menu_sound_on(p, 4, 0, 0);
        }
    }
    if (bits & T2KEY_ENTER) {
        if (!me.gearbox_stage) {
            me.gearbox_stage = 1;
        } else if (pl[1 - p].ready) {
            t2m_menu_sound_on(p, 3, 0, 0);
            t2m_page_leave_to(T2PAGE_TRACKS_2D);
        } else {
            me.ready = 1;
        }
    }
    if ((bits & T2KEY_ESCAPE) && !me.ready) {
        if (me.gearbox_stage) me.gearbox_stage = 0;
        else leave_cars_to_names();
    }
}

// The carousel as on the arcade car page; in the gearbox stage the other
// cars gather at the player's centre.
void move_cars(CarsPlayer &me, int p) {
    // Used as a factor of 0 or 1, so in the car stage every offset below vanishes and the cars
    // head for their plain places. The places themselves are not changed, so going back to stage 0
    // returns the cars to them.
    const int s = me.gearbox_stage;
    const int32_t c = car(p);
    for (int k = 0; k < me.n; k++) {
        const GuestAddr r = t2m_entry_record(car_entry(p, k));
        if (!r) continue;
        const GuestAddr yaw = t2_addr(r, T2OBJREC_ANGLES) + 4, place = car_place(p, k);
        const int32_t px = t2_rd_i32(place), ph = t2_rd_i32(place + 4), pz = t2_rd_i32(place + 8);
        if (k == c) {
            t2_wr_i32(yaw, t2_hook_accumulate_scaled(yaw, 512.0f) & 2047);
            t2g_smooth_int(t2_addr(r, T2OBJREC_X), (float)px, kCarRate);
            // In the gearbox stage the chosen car rises by 200 and shifts 200 along Z, at rate 90
            // instead of 70.
            t2g_smooth_int(t2_addr(r, T2OBJREC_HEIGHT), (float)t2_add32(ph, 200 * s), kCarRate + 20 * s);
            t2g_smooth_int(t2_addr(r, T2OBJREC_Z), (float)t2_add32(pz, 200 * s), kCarRate + 20 * s);
        } else {
            t2_wr_i32(yaw, t2_hook_accumulate_scaled(yaw, 128.0f) & 2047);
            // The others drop by 1200, shift 4000 back along Z and share the centre X.
            t2g_smooth_int(t2_addr(r, T2OBJREC_X), (float)(s ? offset(p) : px), kCarRate);
            t2g_smooth_int(t2_addr(r, T2OBJREC_HEIGHT), (float)t2_add32(ph, -1200 * s), kCarRate);
            t2g_smooth_int(t2_addr(r, T2OBJREC_Z), (float)t2_add32(pz, -4000 * s), kCarRate);
        }
    }
    // One car stands for the whole carousel: more than 150 from its place in X counts as moving.
    // After Escape from the gearbox stage this also holds the keys until that car is nearly back.
    // A missing record counts as arrived, so it cannot lock the carousel.
    const GuestAddr last = t2m_entry_record(car_entry(p, me.n - 1));
    const double dx = last ? (double)t2_get(last, T2OBJREC_X) - (double)t2_rd_i32(car_place(p, me.n - 1)) : 0.0;
    me.moving = std::fabs(dx) > 150.0 ? 1 : 0;
}

void cars_draw_half(const CarsPlayer &me, int p, GuestAddr text) {
    const int v = 73 + T2M_SPLIT_HALF_Y * p;
    if (me.ready) {
        draw_waiting(p, v - 23, text);
        return;
    }
    draw_half_scene(p);
    if (me.gearbox_stage) {
        t2m_line_centred(16, v - 73);
        const bool blink = (t2_rd_i32(T2_MENU_CLOCK_ADDR) & 0x20) != 0;
        const int32_t g = choice(T2CHOICE_GEARBOX, T2CHOICE_GEARBOX2, p);
        for (int k = 0; k < 2; k++) {
            const GuestAddr s = t2m_string_line(17 + k);
            // The chosen gearbox is skipped while the clock's blink bit is set, so it flashes and
            // the other stays steady.
            if (s && !(blink && g == k)) t2m_text_in_box(s, v, 160, 160 * k, 1, 1);
        }
        return;
    }
    t2m_line_centred(12, v - 73);
    const int32_t c = car(p);
    t2m_line_centred_font(c == 4 ? 81 + team(p) : 77 + c, v + 9, 2, 1);
}

void cars_player_frame(CarsPlayer (&pl)[kPlayers], int p, GuestAddr text) {
    CarsPlayer &me = pl[p];
    if (player_keys(p) == 1 && !leaving()) cars_keys(pl, p);
    move_cars(me, p);
    const GuestAddr place = car_place(p, car(p));
    // The eye follows the chosen car's place, not its moving record. Number and places turn
    // together, so the eye stays at the front place while the cars swing past.
    const int32_t eye[3] = {t2_rd_i32(place), t2_add32(t2_rd_i32(place + 4), 600), t2_add32(t2_rd_i32(place + 8), 1200)};
    // Pitch 1920 is 128 units short of the 2048 of a full turn, a tilt of 22.5 degrees.
    set_view(1920, eye);
    cars_draw_half(me, p, text);
}

}  // namespace

// Controls are read once a frame before either player is handled, since player_keys works from
// them. The picture goes down first and both halves are drawn over it. The one text buffer serves
// both players because each text is drawn before the next is put there.
void t2m_page_split_names() {
    T2ScratchFrame frame(kTextRoom);
    NamesPlayer pl[kPlayers];
    names_entry(pl);
    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        read_both_controls();
        t2m_page_draw_picture();
        for (int p = 0; p < kPlayers; p++) names_player_frame(pl, p, frame.addr);
        t2m_page_fade_out_white();
        t2m_page_present();
    }
    names_end();
}

void t2m_page_split_cars() {
    T2ScratchFrame frame(kTextRoom);
    CarsPlayer pl[kPlayers];
    cars_entry(pl);
    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        t2m_page_draw_picture();
        read_both_controls();
        // Checked once a frame ahead of both players, whatever stage they are in, even when one is
        // ready.
        if (keyboard_escape()) leave_cars_to_names();
        for (int p = 0; p < kPlayers; p++) cars_player_frame(pl, p, frame.addr);
        t2m_page_fade_out(2.0);
        t2m_page_present();
    }
    // The screen is blanked before the page's resources are released.
    t2m_blank_screen();
    t2m_release_by_codes(T2_RESLIST_SPLIT_CARS_ADDR, 0);
}

// Hands out the static table itself: it stays valid for the whole run and the caller frees
// nothing.
const char *const *t2m_split_drawn_texts(int *count) {
    *count = SP_COUNT;
    return k_texts;
}
