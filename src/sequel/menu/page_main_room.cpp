// The main 3D room page and its code words.
#include "sequel/menu/page_main_room.h"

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
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/text.h"

namespace {

// One station number indexes the exits, both point tables and the text lines from 7 on, so a
// change of the order has to be made in all of them.
constexpr int kStations = 5;
constexpr int32_t kExits[kStations] = {T2PAGE_FLYTHROUGH, T2PAGE_LEAGUE_CHOICE, T2PAGE_TRACKS_3D, T2PAGE_LINK,
                                       T2PAGE_SETTINGS};

GuestAddr code_letter(int k) { return T2_CODE_BUFFER_ADDR + 4 * (GuestAddr)k; }
float step() { return t2_rd_f32(T2_STEP_SMOOTH_ADDR); }
// A full turn is 2048 units, so pi gives 1024. The mask brings negative angles into range: -512
// becomes 1536.
int32_t angle_word(double radians) { return f2i(radians * 1024.0 / T2_PI) & 2047; }

// Clearing the first letter is enough: the comparison skips a buffer that starts with 0, and each
// new letter writes a 0 behind itself.
void empty_buffer() {
    t2_wr_i32(T2_CODE_COUNT_ADDR, 0);
    t2_wr_i32(code_letter(0), 0);
}

// The station the room opens at; a word that names none counts as the
// arcade station.
int station() {
    const int32_t m = t2_rd_i32(T2_ROOM_STATION_ADDR);
    if (m >= 0 && m < kStations) return m;
    t2_wr_i32(T2_ROOM_STATION_ADDR, 0);
    return 0;
}

// Each point is three 32-bit words. The camera stands at point A and looks at point B; when the
// page fades out it flies on towards B.
GuestAddr point_a(int m) { return t2_addr(T2_ROOM_PATHS_ADDR, T2ROOM_FIRST) + 12 * (GuestAddr)m; }
GuestAddr point_b(int m) { return t2_addr(T2_ROOM_PATHS_ADDR, T2ROOM_SECOND) + 12 * (GuestAddr)m; }

// The first three stations set the game type and clear the link word before the page is left; the
// last two leave those words as they are. The station must be in 0..4, as it indexes kExits
// unchecked.
void station_exit(int m) {
    switch (m) {
    case 0:
        t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_ARCADE);
        t2_wr_i32(T2_LINK_WORD_ADDR, 0);
        break;
    case 1:
        t2_wr_i32(T2_SETUP_RETURN_ADDR, 0);
        t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_LEAGUE);
        t2_wr_i32(T2_LINK_WORD_ADDR, 0);
        break;
    case 2:
        t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_TIME_ATTACK);
        t2_wr_i32(T2_LINK_WORD_ADDR, 0);
        break;
    default: break;
    }
    t2m_page_leave_to(kExits[m]);
}

}  // namespace

void t2m_code_words_step() {
    int32_t count = t2_rd_i32(T2_CODE_COUNT_ADDR);
    // A count from an old image that is no place in the buffer starts again.
    if (count < 0 || count > T2_CODE_LETTERS - 1) {
        count = 0;
        empty_buffer();
    }
    if (const int32_t letter = t2m_take_typed_letter()) {
        t2_wr_i32(code_letter(count), letter);
        // The word after the fifth letter lies past the buffer: the
        // comparison stops at five letters without it.
        if (count + 1 < T2_CODE_LETTERS) t2_wr_i32(code_letter(count + 1), 0);
        // The count stops at the last place, so a further letter could never be written past the
        // buffer.
        if (count < T2_CODE_LETTERS - 1) t2_wr_i32(T2_CODE_COUNT_ADDR, count + 1);
    }
    // Counts the code words that the buffer contradicts; only when all of them do is the buffer
    // dropped.
    int failed = 0;
    for (int e = 0; e < T2_CODE_WORDS; e++) {
        // Tested for each entry because a match empties the buffer inside this loop: the remaining
        // entries are then skipped, and the failed count stays short of the total.
        if (t2_rd_i32(code_letter(0)) == 0) continue;
        const GuestAddr entry = T2_CODE_WORDS_ADDR + T2_CODE_WORD_SIZE * (GuestAddr)e;
        bool differs = false, open = false;
        // Three results are possible: a letter differs, the typed letters run out while still
        // matching (open), or all letters match. Two right letters leave the entry open at the
        // third place, and the buffer waits for the next frame.
        for (int j = 0; j < T2_CODE_LETTERS && !differs && !open; j++) {
            const int32_t typed = t2_rd_i32(code_letter(j));
            if (typed == 0) open = true;
            else if (typed != (int32_t)t2_get(entry, T2CODE_TEXT, j)) differs = true;
        }
        if (differs) {
            failed++;
            continue;
        }
        if (open) continue;
        const GuestAddr word = t2_get(entry, T2CODE_TARGET);
        const int32_t value = t2_get(entry, T2CODE_VALUE);
        // The code words open choice words only.
        if (word >= T2_CHOICE_RECORD_ADDR && word + 4 <= T2_CHOICE_RECORD_ADDR + T2_CHOICE_RECORD_SIZE) {
            // A plain entry stores its value; a toggle entry flips the value's bits, so typing the
            // word a second time undoes it: with value 1 the word goes from 0 to 1 and back to 0.
            if (t2_get(entry, T2CODE_TOGGLE) == 0) t2_wr_i32(word, value);
            else t2_wr_i32(word, t2_rd_i32(word) ^ value);
        }
        empty_buffer();
    }
    // The letter that broke the match goes too and does not begin a new word. If ABCDE were the
    // only word, typing A, A, B would leave nothing, and the word would have to be typed again
    // from its first letter.
    if (failed == T2_CODE_WORDS) empty_buffer();
}

// The camera's position lies in the menu view itself and is eased there frame by frame; the angles
// are eased apart from it and copied in. Keys only change the station or ask to leave, and the
// camera follows from the station and the fade.
void t2m_page_main_room() {
    T2ScratchFrame frame(96);
    // The eased angles live in the scratch frame because the smoothing calls take guest addresses.
    const GuestAddr pitch = frame.addr, yaw = frame.addr + 4;
    const GuestAddr cam = t2_addr(T2_MENU_VIEW_ADDR, T2VIEW_X);
    const GuestAddr target = T2_VIEW_TARGET_ADDR;

    t2m_unlist_all();
    t2m_load_by_codes(T2_RESLIST_MAIN_ROOM_ADDR);
    t2m_page_set_next(0);

    int m = station();
    for (GuestAddr k = 0; k < 3; k++) {
        const int32_t a = t2_rd_i32(point_a(m) + 4 * k), b = t2_rd_i32(point_b(m) + 4 * k);
        // The camera starts on the line from B through A, five times as far from B as A is: with A
        // at 100 and B at 80 it starts at 180. The loop then glides it in to A.
        t2_wr_i32(cam + 4 * k, t2_add32(a, t2_mul32(4, t2_add32(a, -b))));
    }
    // The angles begin at their goal, so the room opens already facing the station's point.
    t2g_angles_between(target, point_b(m), cam);
    t2_wr_f32(pitch, t2_rd_f32(target));
    t2_wr_f32(yaw, t2_rd_f32(target + 4));

    t2m_page_room_palette();
    // This rate serves the opening glide; the first move between stations replaces it with 85 for
    // the rest of the visit.
    int rate = 95;

    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        const int k = t2m_read_keys(0, 0);
        const bool leaving = t2m_page_leaving() != 0.0f;
        if (k == 0 || leaving) {
            t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, 0);
        } else {
            t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, 1);
            const uint32_t bits = t2_rd_u32(T2_MENU_KEY_BITS_ADDR);
            if ((bits & T2KEY_LEFT) && m > 0) {
                t2m_menu_sound(5, 0, 1);
                // The station is stored with every move, so the room opens at the same one next
                // time. The clock's restart shows the arrows at once, since they are drawn while
                // its 0x40 bit is clear.
                t2_wr_i32(T2_ROOM_STATION_ADDR, --m);
                t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
                rate = 85;
            } else if ((bits & T2KEY_RIGHT) && m < kStations - 1) {
                t2m_menu_sound(5, 0, 1);
                t2_wr_i32(T2_ROOM_STATION_ADDR, ++m);
                t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
                rate = 85;
            } else if (bits & T2KEY_ENTER) {
                t2m_menu_sound(7, 22050, 1);
                station_exit(m);
            } else if (bits & T2KEY_ESCAPE) {
                // Escape ends the loop through the done word without a fade; the current frame is
                // still drawn.
                t2m_page_set_done(1.0f);
                t2m_page_set_next(T2PAGE_TITLE);
            }
        }
        const float fade = t2m_page_fade();
        if (fade == 0.0f) {
            t2g_smooth_int_array(cam, point_a(m), rate);
            // The goal angles are taken from the resting point A, not from the moving camera, so
            // they stay the same during the flight. In the fade they are taken from the camera
            // itself as it nears B.
            t2g_angles_between(target, point_b(m), point_a(m));
        } else {
            t2g_smooth_int_array(cam, point_b(m), 98);
            t2g_angles_between(target, point_b(m), cam);
        }
        t2m_code_words_step();
        // The rate follows the fade: 85 at 0, 91 at one half, 97 at 1.
        const int angle_rate = f2i(12.0 * (double)fade + 85.0);
        t2g_smooth_angle(yaw, t2_rd_f32(target + 4), angle_rate);
        t2g_smooth_angle(pitch, t2_rd_f32(target), angle_rate);
        // The view gets a whole-number copy; the easing goes on from the float angles, so rounding
        // does not add up over the frames.
        t2_set(T2_MENU_VIEW_ADDR, T2VIEW_PITCH, angle_word(t2_rd_f32(pitch)));
        t2_set(T2_MENU_VIEW_ADDR, T2VIEW_YAW, angle_word(t2_rd_f32(yaw)));
        t2_set(T2_MENU_VIEW_ADDR, T2VIEW_ROLL, 0);
        t2m_set_view(T2_MENU_VIEW_ADDR);

        t2m_draw_scene(1);
        t2m_render_palette_from_menu();
        t2m_shade_rect(0, t2m_px(170), t2m_px(320), t2m_px(30));
        t2m_line_centred_font(5, 4, 0, 1);
        t2m_line_centred(7 + m, 175);
        if ((t2_rd_i32(T2_MENU_CLOCK_ADDR) & 0x40) == 0) {
            const bool hi = t2m_is_high_res();
            // The high-resolution places are twice the low ones. The end stations lack the arrow
            // that would lead nowhere.
            if (m > 0) t2m_draw_sprite(hi ? 20 : 10, hi ? 344 : 172, 1);
            if (m < kStations - 1) t2m_draw_sprite(hi ? 596 : 298, hi ? 344 : 172, 2);
        }
        if (fade != 0.0f) t2_palette_fade_black(fade);
        if (t2m_page_leaving() != 0.0f) {
            // The fade grows by twice the step and is held at 1, where the page is done. This
            // frame's palette used the value from before the step, so the black end comes from the
            // blanking after the loop.
            const float f = (float)((double)t2m_page_fade() + 2.0 * step());
            t2m_page_set_fade(f >= 1.0f ? 1.0f : f);
            if (f >= 1.0f) t2m_page_set_done(1.0f);
        }
        t2m_page_present();
    }
    t2m_blank_screen();
    t2m_release_by_codes(T2_RESLIST_MAIN_ROOM_ADDR, 0);
}
