// The track choice pages in 3D and in 2D.
#include "sequel/menu/page_track_choice.h"

#include <cmath>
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
#include "sequel/runtime/guest_math.h"

namespace {

// Level 4 opens position 6, the last index that track_at takes; a higher level would read past the
// order's seven positions.
constexpr int32_t kHighestLevel = 4;
constexpr int kStripRate = 50;  // rate entry of the strip and the cursor

int32_t position() { return t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_POSITION); }
// Both pages store the position at each accepted move and not on Enter, so leaving with Escape
// keeps the last one shown.
void set_position(int32_t p) { t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_POSITION, p); }
float step() { return t2_rd_f32(T2_STEP_SMOOTH_ADDR); }
bool leaving() { return t2m_page_leaving() != 0.0f; }
// A full turn is 2048 units: pi / 2 gives 512, and -pi / 2 gives -512, which the mask turns into
// 1536.
int32_t angle_word(double radians) { return f2i(radians * 1024.0 / T2_PI) & 2047; }
GuestAddr map_entry(int k) { return T2_MOBJ_MAPS_ADDR + T2_MOBJ_ENTRY_SIZE * (GuestAddr)k; }

// The track of a menu position (the position is one of 0..6 here).
int32_t track_at(int32_t p) { return t2_rd_i32(T2_TRACK_ORDER_ADDR + 4 * (GuestAddr)p); }

// The chosen position on entry: one beyond the open tracks (a new choices
// file, a damaged image) starts again at the first.
int32_t entry_position(int32_t last) {
    const int32_t p = position();
    if (p >= 0 && p <= last) return p;
    // The record is put right too, so that it agrees with the position the caller goes on with.
    set_position(0);
    return 0;
}

void put3(GuestAddr at, int32_t x, int32_t y, int32_t z) {
    t2_wr_i32(at, x);
    t2_wr_i32(at + 4, y);
    t2_wr_i32(at + 8, z);
}

// The arrows while bit 6 of the menu clock is clear.
void arrows(bool left, bool right, int y) {
    if ((t2_rd_i32(T2_MENU_CLOCK_ADDR) & 0x40) != 0) return;
    if (left) t2m_draw_sprite(t2m_px(10), t2m_px(y), 1);
    if (right) t2m_draw_sprite(t2m_px(298), t2m_px(y), 2);
}

// The 2D page's strip and cursor: set at once from 0, else smoothed toward
// the target and put on it once within half a unit.
void glide(GuestAddr x, int32_t target) {
    // 0 can stand for "not placed yet" because no target from t2m_track_strip_target is 0 for the
    // m of 2..6 used here.
    if (t2_rd_f32(x) == 0.0f) {
        t2_wr_f32(x, (float)target);
        return;
    }
    t2g_smooth_float(x, (float)target, kStripRate);
    if (std::fabs((double)t2_rd_f32(x) - (double)target) <= 0.5) t2_wr_f32(x, (float)target);
}

// A layout x (a float of the strip) in frame pixels.
int strip_px(double x) { return f2i(t2m_is_high_res() ? 2.0 * x : x); }

}  // namespace

int32_t t2m_last_open_position() {
    const int32_t level = t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_TRACKS_OPEN);
    // Level 0 opens positions 0..2 and level 4 opens 0..6. A level out of range is left in the
    // record, so the note comes again at the next call.
    if (level >= 0 && level <= kHighestLevel) return level + 2;
    std::fprintf(stderr, "tarvok 2: the choices' tracks-open level %d is out of range; 0 is taken\n", level);
    return 2;
}

// Three plates, 105 apart, fit in view, and `first` is the leftmost of them. With m = 6 and p = 3
// the offset is -202, which puts plate 3 at 113 and plate 2, the first, at 8. At p = 6 the offset
// is -412 and plate 6 stands at 218. In all three cases the cursor is 6 left of the chosen plate.
T2mStripTarget t2m_track_strip_target(int32_t p, int32_t m) {
    if (p <= 0) return {8, 0, 2};
    if (p >= m) return {218 - 105 * m, m - 2, 212};
    return {113 - 105 * p, p - 1, 107};
}

void t2m_page_track_choice_3d() {
    T2ScratchFrame frame(144);
    const GuestAddr look = frame.addr, slide_out = frame.addr + 12, slide_in = frame.addr + 24;
    const GuestAddr cam = t2_addr(T2_MENU_VIEW_ADDR, T2VIEW_X);

    t2m_unlist_all();
    t2m_page_set_next(0);
    t2m_page_picture_name("leag_0%c.bkk");
    t2m_load_by_codes(T2_RESLIST_NEXT_RACE_ADDR);
    t2_wr_i32(T2_SETUP_RETURN_ADDR, 0);
    // No time to beat: the lap time and the five splits.
    for (uint32_t off = T2RACE_BEST_LAP.off; off <= T2RACE_SPLITS.off + 16; off += 4)
        t2_wr_u32(t2_race_addr(off), T2_EMPTY_TIME_BITS);
    const int32_t last = t2m_last_open_position();
    int32_t p = entry_position(last);
    for (int k = 0; k < T2_MENU_TRACKS; k++) {
        // An entry may have no record, so every use of one on this page is guarded.
        if (const GuestAddr r = t2m_entry_record(map_entry(k))) {
            t2_guest_fill(t2_addr(r, T2OBJREC_X), 7 * 4, 0);
            t2_set(r, T2OBJREC_LOOK_VALUE, 0);
        }
        t2m_drawlist_add(map_entry(k));
        t2m_obj_show(map_entry(k));
    }
    // `e` is the position being left and `s` the progress of the slide. Starting with e equal to p
    // and s at 1 means no slide is drawn and the first key is accepted.
    int32_t e = p;
    float s = 1.0f;

    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        // `look` serves twice in a frame: as the zero centre of the slides here, then as the point
        // the camera looks at. It must be zeroed again before the slides use it.
        put3(look, 0, 0, 0);
        const int k = t2m_read_keys(0, 0);
        if (k == 0 || leaving()) {
            t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, 0);
        } else {
            t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, 1);
            const uint32_t bits = t2_rd_u32(T2_MENU_KEY_BITS_ADDR);
            if (bits & (T2KEY_LEFT | T2KEY_RIGHT)) {
                const bool left = (bits & T2KEY_LEFT) != 0;
                // A move waits until the last slide has finished.
                if (s == 1.0f && (left ? p > 0 : p <= last - 1)) {
                    e = p;
                    p += left ? -1 : 1;
                    set_position(p);
                    // Left and Right swap the two far points, so a map sent out by Right comes
                    // back from that same point on Left.
                    put3(left ? slide_in : slide_out, -15360, -2560, 0);
                    put3(left ? slide_out : slide_in, -12800, -51200, -12800);
                    // A zero clock has bit 6 clear, so the arrows show at once after a move.
                    t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
                    t2m_menu_sound(12, 0, 1);
                    s = 0.0f;
                }
            } else if (bits & T2KEY_ENTER) {
                t2_wr_i32(T2_SETUP_RETURN_ADDR, 0);
                t2m_menu_sound(13, 0, 1);
                t2m_page_leave_to(T2PAGE_CAR_CHOICE);
            } else if (bits & T2KEY_ESCAPE) {
                t2m_page_set_done(1.0f);
                t2m_page_leave_to(T2PAGE_MAIN_ROOM);
            }
        }
        for (int m = 0; m < T2_MENU_TRACKS; m++) {
            // The old map is not hidden when its slide ends; it stays at its far point until a
            // later move makes it neither p nor e.
            if (m != p && m != e) t2m_obj_hide(map_entry(m));
            if (const GuestAddr r = t2m_entry_record(map_entry(m))) {
                const GuestAddr yaw = t2_addr(r, T2OBJREC_ANGLES) + 4;
                // Hidden maps are turned as well; the mask keeps the angle within 0..2047.
                t2_wr_i32(yaw, t2_hook_accumulate_scaled(yaw, 256.0f) & 2047);
            }
        }
        // The loop above only hides, so a newly chosen map has to be shown here.
        t2m_obj_show(map_entry(p));
        t2m_page_draw_picture();
        // On the frame of the key s is still 0: the old map is at the centre and the new one at
        // its far point. At 1 they have changed over.
        if (e != p) {
            // The old map slides from the centre out, the new one in to it.
            if (const GuestAddr r = t2m_entry_record(map_entry(e)))
                t2g_lerp_int_array(t2_addr(r, T2OBJREC_X), slide_out, look, s);
            if (const GuestAddr r = t2m_entry_record(map_entry(p)))
                t2g_lerp_int_array(t2_addr(r, T2OBJREC_X), slide_in, look, 1.0 - (double)s);
        }
        put3(look, 1116, 75, 588);
        put3(cam, 1104, 3300, -1428);
        t2g_angles_between(T2_VIEW_TARGET_ADDR, look, cam);
        t2_set(T2_MENU_VIEW_ADDR, T2VIEW_PITCH, angle_word(t2_rd_f32(T2_VIEW_TARGET_ADDR)));
        t2_set(T2_MENU_VIEW_ADDR, T2VIEW_YAW, angle_word(t2_rd_f32(T2_VIEW_TARGET_ADDR + 4)));
        t2_set(T2_MENU_VIEW_ADDR, T2VIEW_ROLL, 0);
        t2m_set_view(T2_MENU_VIEW_ADDR);
        t2m_draw_scene(0);

        // The panel shows the old track until the slide has finished.
        t2m_line_centred_font(14, 4, 0, 1);
        const int32_t t = track_at(s < 1.0f ? e : p);
        t2m_draw_sprite_centred(19 + t);
        t2m_shade_rect(t2m_px(168), t2m_px(94), t2m_px(146), t2m_px(86));
        const int spacing = t2m_is_high_res() ? 4 : 2;
        t2m_line_at(54, t2m_px(173), t2m_px(96), 2, 1, spacing);
        // Each track has three texts in a row from 56 on: t = 2 takes 62, 63 and 64. Texts 54 and
        // 55 are the same for every track.
        t2m_line_at(56 + 3 * t, t2m_px(185), t2m_px(108), 2, 1, spacing);
        t2m_line_at(57 + 3 * t, t2m_px(185), t2m_px(120), 2, 1, spacing);
        t2m_line_at(55, t2m_px(173), t2m_px(144), 2, 1, spacing);
        t2m_line_at(58 + 3 * t, t2m_px(185), t2m_px(156), 2, 1, spacing);
        arrows(p > 0, p <= last - 1, 172);

        // A slide takes a quarter of a second.
        const double next_s = (double)s + 4.0 * step();
        // The end must be exactly 1, since a move is accepted only when s equals 1: 0.9 with a
        // step of 0.05 would give 1.1 and is cut to 1.
        s = next_s >= 1.0 ? 1.0f : (float)next_s;
        t2m_page_fade_out(4.0);
        t2m_page_present();
    }
    t2m_blank_screen();
    t2m_release_by_codes(T2_RESLIST_NEXT_RACE_ADDR, 0);
}

void t2m_page_track_choice_2d() {
    T2ScratchFrame frame(112);
    const GuestAddr strip = frame.addr, cursor = frame.addr + 4;
    // `b` is the first plate in view when the strip stands at its right end, 4 for m = 6.
    const int32_t m = t2m_last_open_position(), b = m - 2;
    int32_t p = entry_position(m);

    t2m_unlist_all();
    t2m_page_set_next(0);
    t2m_page_picture_name("bkg_1%c.bkk");
    t2m_load_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR);

    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        t2m_page_draw_picture();
        t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, t2m_read_keys(0, 0));
        if (t2_rd_i32(T2_MENU_KEY_FLAG_ADDR) && !leaving()) {
            const uint32_t bits = t2_rd_u32(T2_MENU_KEY_BITS_ADDR);
            if (bits & T2KEY_LEFT) {
                if (p > 0) {
                    t2m_menu_sound(0, 0, 1);
                    set_position(--p);
                    t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
                }
            } else if (bits & T2KEY_RIGHT) {
                // The same bound as p < m: with m = 4, b is 2, so position 3 can still move to 4
                // and 4 stays. Unlike the 3D page, a move need not wait for the glide, which
                // simply takes the new target.
                if (p <= b + 1) {
                    t2m_menu_sound(0, 0, 1);
                    set_position(++p);
                    t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
                }
            } else if (bits & T2KEY_ENTER) {
                // In the split-screen game the race starts from here.
                const bool split = t2_rd_i32(T2_GAME_TYPE_ADDR) == T2GAME_SPLIT;
                // The split-screen game has no next page; the start word set below asks for the
                // race instead.
                t2m_page_leave_to(split ? 0 : T2PAGE_ARCADE_CAR);
                t2m_menu_sound(2, 0, 1);
                if (split) t2_wr_i32(T2_START_WORD_ADDR, T2START_RACE);
            } else if (bits & T2KEY_ESCAPE) {
                t2m_page_set_next(T2PAGE_MAIN_ROOM);
                t2m_page_set_done(1.0f);
            }
        }
        t2m_draw_sprite(t2m_px(28), t2m_px(15), 105);
        const T2mStripTarget target = t2m_track_strip_target(p, m);
        glide(strip, target.offset);
        const double x = t2_rd_f32(strip);
        // Only open tracks get a plate. The chosen one is drawn from sprite 5 on and the others
        // from 12 on, so track 3 is sprite 8 when chosen and 15 when not.
        for (int32_t i = 0; i <= m; i++)
            t2m_draw_sprite(strip_px(x + 105.0 * i), t2m_px(64), (i == p ? 5 : 12) + track_at(i));
        // These arrows tell of plates out of view, not of whether a key works: with m = 6 and p =
        // 5 the right arrow is gone, yet Right still goes to 6.
        arrows(target.first > 0, target.first < b, 170);
        glide(cursor, target.cursor);
        // The cursor blinks on bit 5, twice as fast as the arrows; a move zeroes the clock, so it
        // is visible right after one.
        if ((t2_rd_i32(T2_MENU_CLOCK_ADDR) & 0x20) == 0)
            t2m_draw_sprite(strip_px(t2_rd_f32(cursor)), t2m_px(60), 0);
        t2m_page_fade_out(2.0);
        t2m_page_present();
    }
    t2m_blank_screen();
    t2m_release_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR, 0);
}
