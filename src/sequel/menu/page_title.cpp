// The title page and its letter drum.
#include "sequel/menu/page_title.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/arith.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/fades.h"
#include "sequel/menu/menu_input.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_frame.h"
#include "sequel/menu/resources.h"
#include "sequel/race/geometry.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/text.h"

namespace {

// The one text the title page hands the text drawers of its own (its lines
// are STRINGS.TXT's, the initials the typed letters), the cursor under the
// letter being typed; the faces' test walks the table
// (t2m_title_drawn_texts).
enum TitleText { TI_CURSOR, TI_COUNT };
constexpr const char *k_texts[] = {"-"};
static_assert(sizeof k_texts / sizeof *k_texts == TI_COUNT, "a text for every name");

constexpr int kLetters = 26;
// Time without a key on the team choice before the page gives way to T2PAGE_ATTRACT.
constexpr float kIdleSeconds = 30.0f;
// The logos' four places as x, height and z. The first has the greatest z and so lies nearest the
// title page's camera at z 5520.
constexpr int32_t kPlaces[T2_MENU_LOGOS][3] = {{0, 300, 3500}, {-3000, 0, 1000}, {0, 2000, 1000}, {3000, 0, 1000}};
constexpr int kLogoRate = 80;  // rate entry of the logos' flight
constexpr int kFacingRate = 55;

GuestAddr drum_letter(int k) { return T2_DRUM_LETTERS_ADDR + T2_DRUM_LETTER_SIZE * (GuestAddr)k; }
GuestAddr initials() { return t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME); }
float step() { return t2_rd_f32(T2_STEP_SMOOTH_ADDR); }

// The object entry of a drum letter, 0 when its offset names none.
GuestAddr letter_entry(GuestAddr letter) {
    const int32_t i = t2_get(letter, T2DRUM_ENTRY);
    return i >= 0 && i < T2_MENU_LETTERS ? T2_MOBJ_LETTERS_ADDR + T2_MOBJ_ENTRY_SIZE * (GuestAddr)i : 0;
}

// A letter index 0..25 from a letter code; an initial that is no capital
// letter counts as 'A'.
int32_t letter_index(int32_t code) { return code >= 'A' && code <= 'Z' ? code - 'A' : 0; }

// Radians to the object records' angle words, 2048 to a full turn. The mask wraps negative angles:
// pi / 2 gives 512, and -pi / 2 gives -512, which becomes 1536.
int32_t angle_word(double radians) { return f2i(radians * 1024.0 / T2_PI) & 2047; }

// The drum's turn runs from w to v while p goes from 0 to 1. The two letters are equal and p is 1
// when the drum is at rest, as at the start.
struct TitleState {
    int32_t v = 0, w = 0;  // target and previous letter
    float p = 1.0f;        // turn progress
    int c = 0;             // cursor 0..2
    float idle = kIdleSeconds;
};

// The mask keeps the result in 0..3, so it can pick a logo, a text line or a file name without a
// further check.
int32_t team() { return t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM) & 3; }
// Zero while the team is being chosen, nonzero while the initials are typed.
int32_t editing() { return t2_rd_i32(T2_EDITING_ADDR); }
bool leaving() { return t2m_page_leaving() != 0.0f; }

void act_on_keys(TitleState &s) {
    const int flag = t2_rd_i32(T2_MENU_KEY_FLAG_ADDR);
    const uint32_t bits = t2_rd_u32(T2_MENU_KEY_BITS_ADDR);
    const float p_start = s.p;
    if (flag && (bits & T2KEY_UP)) {
        if (editing() && s.c > 0) s.c--;
        s.idle = kIdleSeconds;
    }
    if (flag && (bits & T2KEY_DOWN)) {
        if (editing() && s.c < 2) s.c++;
        s.idle = kIdleSeconds;
    }
    // The first Enter goes from the team choice to the initials, the second takes the initials and
    // leaves for the main room.
    if (flag && (bits & T2KEY_ENTER)) {
        if (editing()) {
            t2m_menu_sound(1, 0, 1);
            t2m_page_leave_to(T2PAGE_MAIN_ROOM);
        } else {
            t2_wr_i32(T2_EDITING_ADDR, 1);
            t2m_menu_sound(6, 11025, 1);
        }
    }
    if (flag && (bits & T2KEY_ESCAPE)) {
        if (!editing()) {
            // Done and fade are both set to full at once, so the page loop ends after this frame
            // instead of running the fade to white.
            t2m_page_set_done(1.0f);
            t2_wr_f32(T2_PAGE_LEAVING_ADDR, 1.0f);
            t2m_page_set_fade(1.0f);
            t2_wr_i32(T2_MENU_ON_ADDR, 0);
        } else {
            // Back to the team choice. The letters are hidden and the drum is reset, so they fly
            // in again the next time, and v and w both take the letter at the cursor so that no
            // turn is pending.
            const int32_t x = t2_rd_u8(initials() + (GuestAddr)s.c);
            for (int k = 0; k < kLetters; k++) {
                const GuestAddr e = letter_entry(drum_letter(k));
                if (e) t2m_obj_hide(e);
            }
            t2m_drum_open(0);
            t2_wr_i32(T2_EDITING_ADDR, editing() - 1);
            s.v = s.w = letter_index(x);
        }
    }
    // The flag is not asked for here: the team choice tests it below, while the letter drum goes
    // by the key bits alone and is paced by its own turn. If both keys are down, Left wins.
    if (bits & (T2KEY_LEFT | T2KEY_RIGHT)) {
        s.idle = kIdleSeconds;
        const int d = (bits & T2KEY_LEFT) ? -1 : 1;
        if (!editing()) {
            if (flag) {
                t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM, (team() + d) & 3);
                // The places turn with the team, one step for each, so the logos keep matching the
                // chosen team. The mask above wraps the choice: from team 0, Left gives -1 & 3 =
                // 3.
                t2g_rotate_vec3_array(d > 0 ? 1 : 0, T2_LOGO_PLACES_ADDR, T2_MENU_LOGOS);
                t2m_menu_sound(4, 0, 0);
            }
        } else if (p_start > 0.95f) {
            // Reached only when the last turn is over 0.95 done, which makes a held key step
            // letter by letter. The old target becomes the start of the new turn.
            s.w = s.v;
            s.v += d;
            if (s.v < 0) s.v = kLetters - 1;
            if (s.v >= kLetters) s.v = 0;
            s.p = 0.0f;
            t2m_menu_sound(9, 0, 0);
        }
    }
}

void draw_texts(const TitleState &s, GuestAddr text) {
    if (editing()) {
        t2m_line_centred_font(91, 4, 0, 1);
        // The initial under the cursor follows the drum's target in every frame, so Enter needs no
        // step of its own to store the name.
        t2_wr_u8(initials() + (GuestAddr)s.c, (uint8_t)('A' + s.v));
        char buf[8] = {1, 0};
        t2_guest_string(initials(), buf + 1, 4);
        t2_guest_put_string(text, buf, 8);
        t2m_text_centred(text, 176);
        const bool hi = t2m_is_high_res();
        // Letters are 19 pixels apart, which puts the cursor at 136, 155 or 174; at high
        // resolution all of it is doubled.
        t2m_draw_text(hi ? 272 + 38 * s.c : 136 + 19 * s.c, hi ? 372 : 186, k_texts[TI_CURSOR], 1, 1, hi ? 4 : 2);
    } else {
        t2m_line_centred_font(0, 4, 0, 1);
        t2m_line_centred(1 + team(), 175);
    }
}

// Runs after the loop however the page was left. The picture goes to black and the screen is
// blanked before the title's resources are released; then the chosen team's path file is loaded,
// "p_1.mcm" for team 0.
void page_end(GuestAddr name) {
    t2m_page_white_to_black();
    t2m_blank_screen();
    t2m_release_by_codes(T2_RESLIST_TITLE_ADDR, 0);
    char path[16];
    std::snprintf(path, sizeof path, "p_%c.mcm", (char)('1' + team()));
    t2_guest_put_string(name, path, 16);
    t2m_load_room_paths(name);
}

}  // namespace

// Tilts the letter whose code is value one way and the rest of the range the other;
// t2m_letter_drum carries the tilt out. The range is a up to but not including b, held within
// 0..52, which is two drums of 26 letters.
void t2m_mark_records(int32_t value, int32_t a, int32_t b) {
    const int32_t end = b == 26 ? 26 : 52;
    if (a < 0) a = 0;
    for (int32_t k = a; k < end && k < b; k++) {
        const GuestAddr d = drum_letter(k);
        const int32_t dir = t2_get(d, T2DRUM_CODE) == value ? 0 : 1;
        if (t2_get(d, T2DRUM_TILT_DIR) != dir) t2_set(d, T2DRUM_TILT_DIR, dir);
    }
}

// Starts the 26 letters from index first on their way in: A to Z, at the far end of the flight,
// without a delay and tilted as unmarked letters.
void t2m_drum_open(int first) {
    for (int k = 0; k < kLetters; k++) {
        const GuestAddr d = drum_letter(first + k);
        t2_set(d, T2DRUM_CODE, 'A' + k);
        t2_set(d, T2DRUM_SHAPE, k);
        t2_set(d, T2DRUM_TILT_DIR, 1);
        t2_set(d, T2DRUM_FLY_IN, 1.0);
        t2_set(d, T2DRUM_ONE, 1.0);
        t2_set(d, T2DRUM_DELAY, 0.0);
    }
}

// Every logo starts at the offset point itself and flies out to its place later. The offset is
// added on all three axes, to the places as well as to the records, so a whole scene can stand
// elsewhere in the world.
void t2m_logos_set_up(GuestAddr entries, GuestAddr places, int32_t offset, int32_t team) {
    for (int l = 0; l < T2_MENU_LOGOS; l++) {
        const GuestAddr e = entries + T2_MOBJ_ENTRY_SIZE * (GuestAddr)l, at = places + 12 * (GuestAddr)l;
        t2m_drawlist_add(e);
        for (int k = 0; k < 3; k++) t2_wr_i32(at + 4 * (GuestAddr)k, t2_add32(kPlaces[l][k], offset));
        if (const GuestAddr r = t2m_entry_record(e)) {
            for (GuestAddr k = 0; k < 3; k++) t2_wr_i32(t2_addr(r, T2OBJREC_X) + 4 * k, offset);
            t2m_record_face_front(r);
        }
        t2m_obj_show(e);
    }
    // One rotation for each team step, in the direction the Right key uses, so the places agree
    // with a team chosen earlier.
    for (int32_t k = 0; k < team; k++) t2g_rotate_vec3_array(1, places, T2_MENU_LOGOS);
}

void t2m_logos_fly(GuestAddr entries, GuestAddr places, int32_t team, int32_t editing, int32_t others_rise) {
    for (int l = 0; l < T2_MENU_LOGOS; l++) {
        const GuestAddr r = t2m_entry_record(entries + T2_MOBJ_ENTRY_SIZE * (GuestAddr)l), at = places + 12 * (GuestAddr)l;
        if (!r) continue;
        const GuestAddr yaw = t2_addr(r, T2OBJREC_ANGLES) + 4;
        // The chosen team's logo spins four times as fast as the others; the mask keeps the yaw
        // within one turn of 2048.
        t2_wr_i32(yaw, t2_hook_accumulate_scaled(yaw, l == team ? 1024.0f : 256.0f) & 2047);
        // While the initials are typed, the team's own logo goes 500 up and 500 back from its
        // place, and the others go 25000 back, out of the drum's way. The stored places stay
        // unchanged, so clearing editing brings all of them home.
        if (editing) {
            const bool mine = l == team;
            t2g_smooth_int(t2_addr(r, T2OBJREC_X), (float)t2_rd_i32(at), kLogoRate);
            t2g_smooth_int(t2_addr(r, T2OBJREC_HEIGHT), (float)t2_add32(t2_rd_i32(at + 4), mine ? 500 : others_rise),
                           kLogoRate);
            t2g_smooth_int(t2_addr(r, T2OBJREC_Z), (float)t2_add32(t2_rd_i32(at + 8), mine ? -500 : -25000), kLogoRate);
        } else {
            t2g_smooth_int_array(t2_addr(r, T2OBJREC_X), at, kLogoRate);
        }
    }
}

void t2m_page_fade_out_white() {
    float fade = t2m_page_fade();
    // A rate of 4 a second fills the fade in about a quarter of a second. Done is set only when it
    // is full, and that is what ends the page's loop.
    if (leaving()) fade += 4.0f * step();
    if (fade >= 1.0f) {
        t2m_page_set_fade(1.0f);
        t2m_page_set_done(1.0f);
        t2_palette_fade_to(1.0f, 255, 255, 255);
    } else {
        t2m_page_set_fade(fade);
        if (fade != 0.0f) t2_palette_fade_to(fade, 255, 255, 255);
    }
}

void t2m_page_white_to_black() {
    t2_guest_fill(T2_MENU_PALETTE_ADDR, T2_PALETTE_SIZE, 63);
    uint8_t pal[T2_PALETTE_SIZE];
    std::memset(pal, 63, sizeof pal);
    t2m_set_screen_palette(pal);
    // Takes about a third of a second. The loop stops before drawing a fade of 1, so the last
    // frame need not be fully black; page_end blanks the screen right after.
    for (float fade = 0.0f; fade < 1.0f; fade += 3.0f * step()) {
        t2_menu_frame_tick();
        t2_palette_fade_black(fade);
        t2m_page_present();
    }
}

// Moves one letter by a frame: its place on the ring from the target, the previous letter and the
// progress, its distance from the fly-in, then its facing and tilt. It has to be called once per
// frame, since the delay, fly-in and tilt advance by the frame's step.
void t2m_letter_drum(GuestAddr letter, int32_t target, int32_t previous, float progress, int32_t offset) {
    const GuestAddr entry = letter_entry(letter);
    if (t2_get(letter, T2DRUM_SHAPE) == -1) {
        if (entry) t2m_obj_hide(entry);
        return;
    }
    const double dt = step();
    // The letter stays as it is until its delay has run below zero. A delay of 0 is already below
    // zero after the first step, so such a letter shows at once.
    const double delay = (double)t2_get(letter, T2DRUM_DELAY) - dt;
    t2_set(letter, T2DRUM_DELAY, delay);
    if (t2_get(letter, T2DRUM_DELAY) >= 0.0f) return;
    t2_set(letter, T2DRUM_DELAY, 0.0);
    if (entry) t2m_obj_show(entry);
    const GuestAddr r = entry ? t2m_entry_record(entry) : 0;
    const int32_t shape = t2_get(letter, T2DRUM_SHAPE);
    if (r) t2_set(r, T2OBJREC_LOOK_FLAGS, t2_add32(t2_mul32(2520, shape), 550));

    double f = (double)t2_get(letter, T2DRUM_FLY_IN) - 2.0 * dt;
    if (f < 0.0) f = 0.0;
    t2_set(letter, T2DRUM_FLY_IN, f);
    f = t2_get(letter, T2DRUM_FLY_IN);
    // The fly-in falls from 1 to 0 in half a second, and its square slows the letter as it
    // arrives: the radius is 8500 at 1, 4750 at 0.5 and 3500 at 0.
    const int32_t radius = f2i(f * f * 5000.0 + 3500.0);

    const int32_t code = t2_get(letter, T2DRUM_CODE);
    // Steps round the ring from the target and from the previous letter, brought into 0..25. With
    // target C, A is 0 - 2 = -2 and becomes 24. The target itself has 0 and stands at the front,
    // on +z.
    int32_t a = code - 'A' - target, b = code - 'A' - previous;
    if (a < 0) a += 26;
    if (b < 0) b += 26;
    double K = t2_round_f32(-(double)a * T2_2PI / 26.0), L = t2_round_f32(-(double)b * T2_2PI / 26.0);
    // Stops a letter that crosses the ring's seam from going all the way round. When the target
    // goes from Z to A, the letter Z has K near -6.04 and L at 0; L becomes -6.28, and the letter
    // moves a single step.
    if (std::fabs(K - L) > T2_PI_2) {
        if (K > L) K = t2_round_f32(K - T2_2PI);
        else L = t2_round_f32(L - T2_2PI);
    }
    const double t = t2_round_f32(L - (L - K) * (double)progress);

    T2ScratchFrame work(16);
    const GuestAddr v = work.addr;
    t2_wr_i32(v, 0);
    t2_wr_i32(v + 4, offset != 0 ? 200 : 0);
    t2_wr_i32(v + 8, radius);
    t2g_rotate_y(v, v, (float)t);
    if (!r) return;
    // The offset is added after the rotation, so the ring turns about its own centre and not about
    // the world's.
    for (GuestAddr k = 0; k < 3; k++) t2_wr_i32(t2_addr(r, T2OBJREC_X) + 4 * k, t2_add32(t2_rd_i32(v + 4 * k), offset));

    // Facing: the letter turns to face out of the ring.
    const GuestAddr h = v + 12;
    t2_wr_f32(h, (double)t2_get(r, T2OBJREC_ANGLES, 1) * T2_PI / 1024.0);
    // During a turn the facing glides toward the letter's angle; when the turn is done it is set
    // exactly, so no remainder of the smoothing is left.
    if (progress < 1.0f) t2g_smooth_angle(h, (float)-K, kFacingRate);
    else t2_wr_f32(h, -K);
    t2_set(r, T2OBJREC_ANGLES, 1, angle_word(t2_rd_f32(h)));

    double tilt = t2_get(letter, T2DRUM_TILT);
    t2_set(r, T2OBJREC_ANGLES, 0, angle_word(tilt));
    t2_set(letter, T2DRUM_ROLL, 0.0);
    t2_set(r, T2OBJREC_ANGLES, 2, angle_word(t2_get(letter, T2DRUM_ROLL)));

    // The tilt's two ends as the stored floats hold them.
    const double lo = t2_round_f32(-0.1 * T2_PI), hi = t2_round_f32(0.9 * T2_PI);
    // A marked letter (direction 0) runs to the low end and the others to the high one. The ends
    // are half a turn apart, so at 4 pi a second the change takes a quarter of a second.
    if (t2_get(letter, T2DRUM_TILT_DIR) == 0) {
        tilt -= 4.0 * T2_PI * dt;
        if (tilt < lo) tilt = lo;
    } else {
        tilt += 4.0 * T2_PI * dt;
        if (tilt > hi) tilt = hi;
    }
    t2_set(letter, T2DRUM_TILT, tilt);
}

void t2m_page_title() {
    T2ScratchFrame frame(32);
    const GuestAddr text = frame.addr, name = frame.addr + 16;

    t2m_unlist_all();
    t2m_page_set_next(0);
    t2m_page_picture_name("logo%c.bkk");
    t2m_load_by_codes(T2_RESLIST_TITLE_ADDR);

    t2m_logos_set_up(T2_MOBJ_LOGOS_ADDR, T2_LOGO_PLACES_ADDR, 0, team());
    // Before t2m_drum_open, which fills in the fields of the first 26 letters for the title's
    // drum.
    for (int k = 0; k < T2_MENU_LETTERS; k++) t2m_letter_pick(drum_letter(k), k);
    t2m_drum_open(0);

    TitleState s;
    s.v = s.w = letter_index(t2_rd_u8(initials()));

    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        t2m_page_draw_picture();
        // A view's yaw 0 looks toward -z on every page, so the camera stands
        // on +z beyond the logos' places and outside the letter ring, where
        // the split-screen names page puts its copy of this scene: from
        // z 300, inside both, it would look away from all of them.
        const GuestAddr view = T2_MENU_VIEW_ADDR;
        const int32_t words[6] = {0, 0, 0, 0, 500, 5520};
        for (GuestAddr k = 0; k < 6; k++) t2_wr_i32(view + 4 * k, words[k]);
        t2m_set_view(view);
        t2m_logos_fly(T2_MOBJ_LOGOS_ADDR, T2_LOGO_PLACES_ADDR, team(), editing(), -500);

        t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, t2m_read_keys(0, 0));
        if (!leaving()) act_on_keys(s);
        // Asked again after act_on_keys, which may have changed the state or begun to leave in
        // this same frame.
        if (editing() && !leaving()) {
            const int32_t letter = t2m_take_typed_letter();
            if (letter >= 'A' && letter <= 'Z') {
                t2_wr_u8(initials() + (GuestAddr)s.c, (uint8_t)letter);
                // A typed letter turns the drum at once, without waiting for the turn in progress.
                // The cursor then moves on but stops at the third letter.
                s.w = s.v;
                s.v = letter - 'A';
                s.p = 0.0f;
                if (s.c < 2) s.c++;
            }
        }
        if (editing()) {
            // A turn takes an eighth of a second, and the progress is held at 1.
            s.p = (float)std::fmin(1.0, (double)s.p + 8.0 * step());
            t2m_mark_records('A' + s.v, 0, 26);
            for (int k = 0; k < kLetters; k++) t2m_letter_drum(drum_letter(k), s.v, s.w, s.p, 0);
        }
        // The idle time runs only during the team choice, so the page does not leave while
        // initials are being typed.
        if (!editing() && !leaving()) {
            s.idle = (float)((double)s.idle - step());
            if (s.idle < 0.0f) {
                t2m_page_leave_to(T2PAGE_ATTRACT);
                t2m_page_set_fade(1.0f);
                t2m_page_set_done(1.0f);
            }
        }
        t2m_draw_scene(0);
        draw_texts(s, text);
        t2m_page_fade_out_white();
        t2m_page_present();
    }
    page_end(name);
}

const char *const *t2m_title_drawn_texts(int *count) {
    *count = TI_COUNT;
    return k_texts;
}
