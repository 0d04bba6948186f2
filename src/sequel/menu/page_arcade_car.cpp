// The arcade car and gearbox page.
#include "sequel/menu/page_arcade_car.h"

#include "platform/arith.h"
#include "sequel/menu/car_panel.h"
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
#include "sequel/runtime/menu_services.h"

namespace {

// The entry for t2g_smooth_int, shared by the cars so that the ring turns as one; only the chosen
// car's height and depth use another in the gearbox stage.
constexpr int kRate = 70;
constexpr int32_t kSettled = 150;  // the carousel turns while the last car is further off its place

GuestAddr car_entry(int k) { return T2_MOBJ_CARS_ADDR + T2_MOBJ_ENTRY_SIZE * (GuestAddr)k; }
// A place is three words, x, height and z. Place k always belongs to car k; turning the ring moves
// the contents between places instead.
GuestAddr place(int k) { return T2_CAROUSEL_PLACES_ADDR + 12 * (GuestAddr)k; }
int32_t gearbox() { return t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_GEARBOX); }
void set_gearbox(int32_t g) { t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_GEARBOX, g); }
// 0 while a car is being chosen, anything else while the gearbox is.
int32_t gearbox_stage() { return t2_rd_i32(T2_EDITING_ADDR); }

int cars_of(const T2mTeamCar &tc) { return 4 + tc.fifth; }

// Car k at the front of the ring of n: 2800 from the middle, the others 3000,
// each turned -2 pi k / n about the vertical axis.
void ring_places(int n) {
    // One shared vector, rewritten in each round as the input of the rotation. With four cars the
    // places lie a quarter turn apart.
    const GuestAddr v = T2_PAGE_VECTOR_ADDR;
    for (int k = 0; k < n; k++) {
        t2_wr_i32(v, 0);
        t2_wr_i32(v + 4, 0);
        t2_wr_i32(v + 8, k == 0 ? 2800 : 3000);
        t2g_rotate_y(place(k), v, (float)(-T2_2PI * k / n));
    }
}

// Eases each car towards its place, so a turn of the ring only has to rearrange the places and the
// cars follow over the next frames. It also reports whether the ring is still turning.
void move_cars(const T2mTeamCar &tc, bool &moving) {
    const int n = cars_of(tc);
    const int32_t s = gearbox_stage() != 0 ? 1 : 0;
    for (int k = 0; k < n; k++) {
        const GuestAddr r = t2m_entry_record(car_entry(k));
        if (!r) continue;
        const GuestAddr yaw = t2_addr(r, T2OBJREC_ANGLES) + 4;
        const GuestAddr at = place(k);
        const double x = t2_rd_i32(at), h = t2_rd_i32(at + 4), z = t2_rd_i32(at + 8);
        if (k == tc.car) {
            // The chosen car spins with four times the amount of the others, 512 against 128; the
            // mask wraps the angle at 2048.
            t2_wr_i32(yaw, t2_hook_accumulate_scaled(yaw, 512.0f) & 2047);
            t2g_smooth_int(t2_addr(r, T2OBJREC_X), (float)x, kRate);
            t2g_smooth_int(t2_addr(r, T2OBJREC_HEIGHT), (float)(h + 200.0 * s), kRate + 20 * s);
            t2g_smooth_int(t2_addr(r, T2OBJREC_Z), (float)(z + 200.0 * s), kRate + 20 * s);
        } else {
            t2_wr_i32(yaw, t2_hook_accumulate_scaled(yaw, 128.0f) & 2047);
            // In the gearbox stage the other cars gather at x = 0 and move off by 1200 in height
            // and 4000 in depth, leaving the chosen one alone.
            t2g_smooth_int(t2_addr(r, T2OBJREC_X), s == 1 ? 0.0f : (float)x, kRate);
            t2g_smooth_int(t2_addr(r, T2OBJREC_HEIGHT), (float)(h - 1200.0 * s), kRate);
            t2g_smooth_int(t2_addr(r, T2OBJREC_Z), (float)(z - 4000.0 * s), kRate);
        }
    }
    // The last car stands for the whole ring, and only its x is compared. A missing record counts
    // as settled. In the gearbox stage this car may be held away from its place, but the answer is
    // used only while choosing a car.
    const GuestAddr last = t2m_entry_record(car_entry(n - 1));
    const int64_t off = last ? (int64_t)t2_get(last, T2OBJREC_X) - t2_rd_i32(place(n - 1)) : 0;
    moving = off > kSettled || off < -kSettled;
}

void act_on_keys(T2mTeamCar &tc, bool moving) {
    const uint32_t bits = t2_rd_u32(T2_MENU_KEY_BITS_ADDR);
    const int n = cars_of(tc);
    const bool gears = gearbox_stage() != 0;
    // Only one action is taken per call: left and right come before Enter, Enter before Escape,
    // and left wins when both directions are set.
    if (bits & (T2KEY_LEFT | T2KEY_RIGHT)) {
        const bool left = (bits & T2KEY_LEFT) != 0;
        if (gears) {
            // Left picks automatic (0), Right manual (1); the one picked already stays silent.
            if (gearbox() == (left ? 1 : 0)) {
                set_gearbox(left ? 0 : 1);
                // Restarts the blinking in its lit half, so the new pick is visible at once.
                t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
                t2m_menu_sound(0, 0, 0);
            }
        } else if (!moving) {
            // Wraps at both ends: with four cars, left from 0 gives 3. Right from 0 gives car 1,
            // and the places p0, p1, p2, p3 become p3, p0, p1, p2, so car 1 now holds the front
            // place p0.
            tc.car = left ? (tc.car == 0 ? n - 1 : tc.car - 1) : (tc.car + 1 >= n ? 0 : tc.car + 1);
            t2m_set_team_car(tc.team, tc.car);
            // The chosen car keeps the front place: the ring turns with it.
            t2g_rotate_vec3_array(left ? 0 : 1, T2_CAROUSEL_PLACES_ADDR, n);
            t2m_menu_sound(4, 0, 0);
        }
    } else if (bits & T2KEY_ENTER) {
        if (gears) {
            t2_wr_i32(T2_START_WORD_ADDR, T2START_RACE);
            // Starts the fade and makes the page loop ignore further keys, so the race is
            // requested once.
            t2_wr_f32(T2_PAGE_LEAVING_ADDR, 1.0f);
            t2m_menu_sound(3, 0, 0);
        } else {
            t2_wr_i32(T2_EDITING_ADDR, 1);
        }
    } else if (bits & T2KEY_ESCAPE) {
        if (gears) {
            t2_wr_i32(T2_EDITING_ADDR, 0);
        } else {
            // Ends the page without a fade; the current frame is still drawn, since the loop tests
            // this only at its top.
            t2m_page_set_done(1.0f);
            t2m_page_leave_to(T2PAGE_TRACKS_2D);
        }
    }
}

void view_front(const T2mTeamCar &tc) {
    const GuestAddr front = place(tc.car);
    // Three angles, then the position. The chosen car's place is always the front one, so the
    // camera aims from the same spot whichever car is picked: z is 2800 + 1200 = 4000.
    const int32_t view[6] = {1920, 0, 0, t2_rd_i32(front), t2_add32(t2_rd_i32(front + 4), 600),
                             t2_add32(t2_rd_i32(front + 8), 1200)};
    for (GuestAddr k = 0; k < 6; k++) t2_wr_i32(T2_MENU_VIEW_ADDR + 4 * k, view[k]);
    t2m_set_view(T2_MENU_VIEW_ADDR);
}

void draw_panel(const T2mTeamCar &tc) {
    // Bit 5 of the clock: lit for counts 0 to 31, dark for 32 to 63, and so on. Only the gearbox
    // picked at the moment blinks.
    const bool blink_off = (t2_rd_i32(T2_MENU_CLOCK_ADDR) & 0x20) != 0;
    t2m_draw_sprite(t2m_px(226), t2m_px(1), 35 + tc.team);
    if (gearbox_stage() != 0) {
        const int32_t g = gearbox();
        t2m_draw_sprite(t2m_px(28), t2m_px(15), 39);
        t2m_draw_sprite(t2m_px(18), t2m_px(155), g == 0 && !blink_off ? 41 : 40);
        t2m_draw_sprite(t2m_px(159), t2m_px(155), g == 1 && !blink_off ? 43 : 42);
    } else {
        t2m_draw_sprite(t2m_px(28), t2m_px(15), 34);
        t2m_draw_car_panel(tc, 155);
    }
}

}  // namespace

void t2m_page_arcade_car() {
    T2ScratchFrame frame(208);
    const GuestAddr words = frame.addr;
    // Clears the list first, so that no object of an earlier page is drawn here.
    t2m_unlist_all();
    // With 0 the run of pages ends after this one, as it must when a race starts; only Escape
    // names another page.
    t2m_page_set_next(0);
    t2m_page_picture_name("bkg_2%c.bkk");
    t2m_load_by_codes(T2_RESLIST_ARCADE_CAR_ADDR);
    t2_clear_block_lists();
    t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_ARCADE);

    T2mTeamCar tc = t2m_player_team_car();
    const int n = cars_of(tc);
    ring_places(n);
    for (int k = 0; k < n; k++) {
        const GuestAddr e = car_entry(k);
        t2m_drawlist_add(e);
        if (const GuestAddr r = t2m_entry_record(e)) {
            for (GuestAddr a = 0; a < 3; a++) t2_set(r, T2OBJREC_ANGLES, a, 0);
            t2_set(r, T2OBJREC_LOOK_FLAGS, 0);
            t2_set(r, T2OBJREC_LOOK_VALUE, 0);
        }
        t2m_obj_show(e);
    }
    // Each round moves the front place on by one car: for car 2, two rounds bring it from place 0
    // to place 2.
    for (int32_t k = 0; k < tc.car; k++) t2g_rotate_vec3_array(1, T2_CAROUSEL_PLACES_ADDR, n);
    // Sets the cars directly on their places, so that they do not slide in from old positions on
    // the first frame.
    for (int k = 0; k < n; k++)
        if (const GuestAddr r = t2m_entry_record(car_entry(k)))
            for (GuestAddr a = 0; a < 3; a++) t2_wr_i32(t2_addr(r, T2OBJREC_X) + 4 * a, t2_rd_i32(place(k) + 4 * a));

    t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
    t2_wr_f32(T2_STEP_SMOOTH_ADDR, 0.02);
    t2_wr_f32(T2_STEP_RAW_ADDR, 0.02);
    if (const GuestAddr pic = t2_rd_u32(T2_MENU_PICTURE_WORD)) {
        if (const GuestAddr palette = t2_get(pic, T2PIC_PALETTE_WORD)) {
            // The palette goes into the menu's guest copy first, and the screen is set from that
            // copy, so the two agree.
            t2_guest_copy(T2_MENU_PALETTE_ADDR, palette, T2_PALETTE_SIZE);
            uint8_t pal[T2_PALETTE_SIZE];
            t2_guest_read(T2_MENU_PALETTE_ADDR, pal, sizeof pal);
            t2m_set_screen_palette(pal);
        }
    }
    bool moving = false;

    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        t2m_car_figures(tc, words);
        t2m_page_draw_picture();
        move_cars(tc, moving);
        const int k = t2m_read_keys(0, 0);
        // Keys are dropped while the page fades out, so a second Enter or an Escape cannot change
        // a choice already made.
        if (k == 0 || t2m_page_leaving() != 0.0f) {
            t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, 0);
        } else {
            t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, 1);
            act_on_keys(tc, moving);
        }
        // Comes after the keys, because they may have changed the chosen car and rearranged the
        // places.
        view_front(tc);
        t2m_draw_scene(0);
        draw_panel(tc);
        t2m_page_fade_out(2.0);
        t2m_page_present();
    }
    t2m_blank_screen();
    // Releases the same list that was loaded at the start, after the screen has been blanked.
    t2m_release_by_codes(T2_RESLIST_ARCADE_CAR_ADDR, 0);
}
