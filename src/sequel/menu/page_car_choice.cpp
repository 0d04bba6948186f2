// The car choice page.
#include "sequel/menu/page_car_choice.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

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

// Runs the choice as a frame loop around one CarChoice and a few shared words, such as the stage,
// the set-up line and the menu clock. Each frame the key bits go to act_on_keys, which changes the
// car, line, option or stage, or sends the page off by setting the leaving flag. move_camera comes
// after the keys because it reads the car and stage they may just have changed, and before the
// scene is drawn from the view it sets. fade_out then darkens a leaving page and raises the done
// flag that ends the loop.
constexpr int kSetupLines = 5;  // the default set-up, then the car's four saved ones
constexpr int kCameraRate = 90;
constexpr int32_t kShadowShift = 30;
constexpr int32_t kCameraOffset[3] = {900, 360, 0};

// The page's scratch frame: a work vector, the camera's target point, the
// view's pitch and yaw in radians, the six set-up words of the work record.
constexpr uint32_t kFrameSize = 240;
constexpr uint32_t kVector = 0, kTarget = 12, kPitch = 24, kYaw = 28, kWords = 32;

GuestAddr car_entry(int k) { return T2_MOBJ_CARS_ADDR + T2_MOBJ_ENTRY_SIZE * (GuestAddr)k; }
GuestAddr shadow_entry(int k) { return T2_MOBJ_SHADOWS_ADDR + T2_MOBJ_ENTRY_SIZE * (GuestAddr)k; }
GuestAddr stand(int k) { return T2_CAR_STANDS_ADDR + 12 * (GuestAddr)k; }
GuestAddr camera() { return t2_addr(T2_MENU_VIEW_ADDR, T2VIEW_X); }
float step() { return t2_rd_f32(T2_STEP_SMOOTH_ADDR); }
// Turns radians into view units, 2048 to a turn. The mask wraps negative angles as well: a quarter
// turn back is -512, which becomes 1536.
int32_t angle_word(double radians) { return f2i(radians * 1024.0 / T2_PI) & 2047; }
// blink_off reads this clock, so zeroing it after a move makes the newly lit line visible at once
// instead of perhaps starting in its dark half.
void restart_clock() { t2_wr_i32(T2_MENU_CLOCK_ADDR, 0); }

bool league() { return t2_rd_i32(T2_GAME_TYPE_ADDR) == T2GAME_LEAGUE; }

// The stage (0 car, 1 set-up, 2 race option) lives in the set-up view's
// return flag and the set-up line in its own word: both survive the page.
int32_t stage() { return t2m_checked_word(T2_SETUP_RETURN_ADDR, 0, 2, 0, "car choice's stage"); }
void set_stage(int32_t g) { t2_wr_i32(T2_SETUP_RETURN_ADDR, g); }
int32_t setup_line() { return t2m_checked_word(T2_CAR_SETUP_CURSOR_ADDR, 0, kSetupLines - 1, 0, "set-up line"); }

// What the page keeps between frames. o and j start afresh on each visit, while the stage and m
// are read back from their words, so a return to the page can land in stage 2 with the first
// option lit.
struct CarChoice {
    T2mTeamCar tc;
    int32_t m = 0;     // set-up line
    int o = 0;         // race option
    float j = 0.0f;    // the camera's bob, 0..1
};

// The race starts with the set-up of line m (slot m - 1).  The fifth car has
// no saved set-ups (the team record holds four cars' worth): it always races
// on the default one.
void race_start(const CarChoice &p) {
    // The next-page word is not touched here: the start word tells what follows, and the leaving
    // flag starts the fade and shuts out further keys.
    t2_wr_f32(T2_PAGE_LEAVING_ADDR, 1.0f);
    t2_wr_i32(T2_START_WORD_ADDR, T2START_RACE);
    t2_wr_i32(T2_SETUP_SLOT_ADDR, p.tc.car == 4 ? -1 : p.m - 1);
}

// Called from enter outside the league alone, so a league's game type is not overwritten.
void game_start(const CarChoice &p) {
    t2_wr_i32(T2_GAME_TYPE_ADDR, p.o == 0 ? T2GAME_TIME_ATTACK : T2GAME_FREE_RUN);
    race_start(p);
}

void setup_view(const CarChoice &p) {
    t2_wr_i32(T2_SETUP_SLOT_ADDR, p.m - 1);
    t2m_page_leave_to(T2PAGE_SETUP_VIEW);
}

void change_car(CarChoice &p, int d) {
    t2m_menu_sound(11, 0, 0);
    const int32_t last = 3 + p.tc.fifth;
    // Wraps at both ends. With four cars last is 3, so right from car 3 gives 0 and left from car
    // 0 gives 3; an open fifth car moves last to 4.
    p.tc.car = p.tc.car + d < 0 ? last : p.tc.car + d > last ? 0 : p.tc.car + d;
    t2m_set_team_car(p.tc.team, p.tc.car);
    restart_clock();
    p.j = 0.125f;  // the bob starts again at the top of its swing
}

void enter(CarChoice &p, int32_t g) {
    if (p.tc.car == 4) {
        // The fifth car skips the set-up list.
        t2m_menu_sound(6, 0, 0);
        if (league()) race_start(p);
        else if (g == 0) set_stage(2);
        else game_start(p);
        return;
    }
    t2m_menu_sound(6, 0, 1);
    if (g == 0) {
        set_stage(1);
    } else if (g == 1) {
        if (league() && p.m == 0) race_start(p);
        else set_stage(2);
    } else if (league()) {
        if (p.m > 0 && p.o > 0) setup_view(p);
        else race_start(p);
    } else {
        if (p.m > 0 && p.o == 2) setup_view(p);
        else game_start(p);
    }
}

// Handles one key a frame: the first match in the chain wins, so Up with Enter moves the line and
// the Enter is dropped. The stage is read once, so a stage set by this key takes effect on the
// next frame's keys.
void act_on_keys(CarChoice &p) {
    const uint32_t bits = t2_rd_u32(T2_MENU_KEY_BITS_ADDR);
    const int32_t g = stage();
    if (bits & T2KEY_UP) {
        if (g == 1 && p.m > 0) {
            t2m_menu_sound(8, 0, 0);
            // The cursor word is written together with p.m, so the page reopens on the line last
            // chosen.
            t2_wr_i32(T2_CAR_SETUP_CURSOR_ADDR, --p.m);
            restart_clock();
        }
    } else if (bits & T2KEY_DOWN) {
        if (g == 1 && p.m < kSetupLines - 1) {
            t2m_menu_sound(8, 0, 0);
            t2_wr_i32(T2_CAR_SETUP_CURSOR_ADDR, ++p.m);
            restart_clock();
        }
    } else if (bits & T2KEY_LEFT) {
        if (g == 0) {
            change_car(p, -1);
        } else if (g == 2 && p.o > 0) {
            t2m_menu_sound(8, 0, 0);
            restart_clock();
            p.o--;
        }
    } else if (bits & T2KEY_RIGHT) {
        if (g == 0) {
            change_car(p, 1);
        } else if (g == 2) {
            const int32_t type = t2_rd_i32(T2_GAME_TYPE_ADDR);
            const int most = type == T2GAME_TIME_ATTACK && p.tc.car <= 3 && p.m > 0 ? 2 : 1;
            const bool may = type == T2GAME_LEAGUE || type == T2GAME_TIME_ATTACK || p.m == 0;
            if (may && p.o < most) {
                t2m_menu_sound(8, 0, 0);
                restart_clock();
                p.o++;
            }
        }
    } else if (bits & T2KEY_ENTER) {
        enter(p, g);
    } else if (bits & T2KEY_ESCAPE) {
        // Goes back by the way Enter came: the fifth car went from stage 0 to 2 and returns
        // straight to 0, the others step back through the set-up list.
        if (g != 0) set_stage(p.tc.car == 4 ? 0 : g - 1);
        else t2m_page_leave_to(league() ? T2PAGE_NEXT_RACE : T2PAGE_TRACKS_3D);
    }
}

// Each car's shadow lies a little away from the camera, under the car.
void place_shadows() {
    const double cx = t2_rd_i32(camera()), cz = t2_rd_i32(camera() + 8);
    for (int k = 0; k < T2_MENU_TEAM_CARS; k++) {
        const GuestAddr car = t2m_entry_record(car_entry(k)), shadow = t2m_entry_record(shadow_entry(k));
        if (!car || !shadow) continue;
        const double x = t2_get(car, T2OBJREC_X), z = t2_get(car, T2OBJREC_Z);
        const double dx = cx - x, dz = cz - z, len = std::sqrt(dx * dx + dz * dz);
        // A camera straight above the car has no direction: the shadow stays under it.
        const double ux = len > 0.0 ? dx / len : 0.0, uz = len > 0.0 ? dz / len : 0.0;
        // With the camera 900 units away along x alone, ux is 1 and uz 0, so the shadow lies at
        // the car's x - 30 with its z unchanged.
        t2_set(shadow, T2OBJREC_X, f2i(x - kShadowShift * ux));
        t2_set(shadow, T2OBJREC_HEIGHT, t2_add32(t2_get(car, T2OBJREC_HEIGHT), -kShadowShift));
        t2_set(shadow, T2OBJREC_Z, f2i(z - kShadowShift * uz));
    }
}

// One turn of a 0..1 phase.
float phase_on(double v) {
    // A step of 0.02 adds 0.001, so a full turn takes about 1000 frames. One subtraction is enough
    // to wrap as long as the step is below 20.
    v += 0.05 * (double)step();
    if (v > 1.0) v -= 1.0;
    return (float)v;
}

// Finds the point the camera should reach, on a circle of radius 900 about the chosen stand, and
// eases place and angles toward it. Another car moves the centre of that circle, so the camera
// glides across to it rather than jumping.
void move_camera(GuestAddr frame, CarChoice &p) {
    const GuestAddr v = frame + kVector, target = frame + kTarget;
    const GuestAddr chosen = stand(p.tc.car);
    // During car choice the height swings between 180 and 540, twice for each turn of j: 0.125
    // gives sin(pi/2) = 1 and 540, 0.375 gives -1 and 180. Later stages hold it at 450.
    const int32_t h = stage() > 0 ? 450 : f2i(std::sin(4.0 * std::numbers::pi * (double)p.j) * 180.0 + 360.0);
    t2_wr_i32(v, 900);
    t2_wr_i32(v + 4, h);
    t2_wr_i32(v + 8, 0);
    t2g_rotate_y(v, v, (float)(T2_2PI * (double)t2_rd_f32(T2_ORBIT_TURN_ADDR)));
    for (GuestAddr k = 0; k < 3; k++) t2_wr_i32(target + 4 * k, t2_add32(t2_rd_i32(chosen + 4 * k), t2_rd_i32(v + 4 * k)));
    t2g_smooth_int_array(camera(), target, kCameraRate);
    // Measured from the target point, not from where the camera stands now, so the angles ease
    // toward the ones needed on arrival.
    t2g_angles_between(T2_VIEW_TARGET_ADDR, chosen, target);
    t2_wr_f32(T2_ORBIT_TURN_ADDR, phase_on(t2_rd_f32(T2_ORBIT_TURN_ADDR)));
    p.j = phase_on(p.j);
    // The view's angles turn toward the target from the words they stand at.
    struct Angle {
        T2Field<int32_t> word;
        uint32_t radians, target;
    };
    for (const Angle a : {Angle{T2VIEW_PITCH, kPitch, 0}, Angle{T2VIEW_YAW, kYaw, 4}}) {
        const GuestAddr r = frame + a.radians;
        // The view holds whole units and the smoothing works in radians, so each angle is
        // converted, eased and written back: 512 becomes pi/2.
        t2_wr_f32(r, (double)t2_get(T2_MENU_VIEW_ADDR, a.word) * T2_PI / 1024.0);
        t2g_smooth_angle(r, t2_rd_f32(T2_VIEW_TARGET_ADDR + a.target), kCameraRate);
        t2_set(T2_MENU_VIEW_ADDR, a.word, angle_word(t2_rd_f32(r)));
    }
    t2_set(T2_MENU_VIEW_ADDR, T2VIEW_ROLL, 0);
    t2m_set_view(T2_MENU_VIEW_ADDR);
}

// Font 3's height in layout rows.
int font3_rows() {
    if (t2_rd_u8(T2_MFNT_COUNT_ADDR) <= 3) return 0;
    const int32_t h = t2_rd_i32(t2_rd_u32(T2_MFNT_HEADERS_WORD) + 3 * T2_MFNT_HEADER_SIZE);
    return t2m_is_high_res() ? h / 2 : h;
}

// Bit 0x20 splits the clock into halves of 32 counts: lit for 0..31, dark for 32..63.
bool blink_off() { return (t2_rd_i32(T2_MENU_CLOCK_ADDR) & 0x20) != 0; }

void draw_setups(const CarChoice &p, int32_t g) {
    t2m_shade_rect(t2m_px(100), t2m_px(84), t2m_px(120), t2m_px(68));
    // The chosen line blinks while it is being picked; in stage 2 it stays lit and the blinking
    // passes to the options.
    const bool lit_off = g == 1 && blink_off();
    const int rows = font3_rows();
    for (int k = 0; k < kSetupLines; k++) {
        const bool lit = k == p.m && !lit_off;
        t2m_line_centred_font(33 + k, 88 + k * rows, lit ? 3 : 2, lit ? 3 : 1);
    }
    // The default set-up has no words in the team record, and the return also keeps m - 1 below
    // from wrapping round.
    if (p.m == 0) return;
    t2m_draw_sprite(t2m_px(255), t2m_px(53), 49);
    const GuestAddr team = t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAMS) + T2_TEAM_RECORD_SIZE * (uint32_t)p.tc.team;
    const GuestAddr words =
        t2_addr(team, T2TEAM_SETUPS) + 4 * T2_SETUP_WORDS * (T2_SETUP_SLOTS * (uint32_t)p.tc.car + (uint32_t)p.m - 1);
    struct Shown {
        int word, first_sprite, x, y;
    };
    // Each word's value counts on from its first sprite, so word 0 holding 2 draws sprite 75. The
    // order here is that of the screen, not of the record.
    static constexpr Shown kShown[T2_SETUP_WORDS] = {{0, 73, 273, 76},  {5, 73, 301, 76},  {2, 78, 273, 108},
                                                     {1, 73, 301, 108}, {3, 73, 273, 140}, {4, 73, 301, 140}};
    for (const Shown &s : kShown)
        t2m_draw_sprite(t2m_px(s.x), t2m_px(s.y), s.first_sprite + t2_rd_i32(words + 4 * (GuestAddr)s.word));
}

// An option's place in the row is the value of p.o that enter tests, so the two must change
// together. String 39 is the edit option: index 1 in the league, index 2 elsewhere. Three boxes of
// 106 or two of 160 fill about the same width.
void draw_options(const CarChoice &p) {
    int lines[3] = {89, 90, 39}, n = 2, width = 160;
    if (league()) {
        lines[0] = 38;
        lines[1] = 39;
    } else if (p.m > 0 && p.tc.car <= 3) {
        n = 3;
        width = 106;
    }
    for (int i = 0; i < n; i++) {
        const GuestAddr s = t2m_string_line(lines[i]);
        if (!s) continue;
        const bool lit = i == p.o && !blink_off();
        t2m_text_in_box(s, 155, width, width * i, lit ? 3 : 2, lit ? 3 : 1);
    }
}

void draw_panel(const CarChoice &p) {
    const int32_t g = stage();
    t2m_line_centred_font(12, 4, 0, 1);
    t2m_draw_car_panel(p.tc, 165);
    if (g != 0 && p.tc.car <= 3) draw_setups(p, g);
    if (g == 2) draw_options(p);
}

void fade_out() {
    const float fade = t2m_page_fade();
    if (fade != 0.0f) t2_palette_fade_black(fade);
    if (t2m_page_leaving() == 0.0f) return;
    // The fade already reached is applied before it is raised. A step of 0.02 adds 0.08, so the
    // page ends after about 13 frames.
    const float f = (float)((double)fade + 4.0 * step());
    t2m_page_set_fade(f);
    if (f >= 1.0f) t2m_page_set_done(1.0f);
}

// Lists and hides each car and shadow first, then shows the ones the team has, so a closed fifth
// car stays listed but out of sight.
void place_cars(const T2mTeamCar &tc) {
    for (int k = 0; k < T2_MENU_TEAM_CARS; k++)
        for (const GuestAddr e : {car_entry(k), shadow_entry(k)}) {
            t2m_drawlist_add(e);
            if (const GuestAddr r = t2m_entry_record(e)) {
                for (GuestAddr a = 0; a < 3; a++) {
                    t2_wr_i32(t2_addr(r, T2OBJREC_X) + 4 * a, t2_rd_i32(stand(k) + 4 * a));
                    t2_set(r, T2OBJREC_ANGLES, a, 0);
                }
                t2_set(r, T2OBJREC_LOOK_FLAGS, 0);
                t2_set(r, T2OBJREC_LOOK_VALUE, 0);
            }
            t2m_obj_hide(e);
        }
    for (int k = 0; k <= 3 + tc.fifth; k++) {
        t2m_obj_show(car_entry(k));
        t2m_obj_show(shadow_entry(k));
    }
}

}  // namespace

void t2m_page_car_choice() {
    T2ScratchFrame frame(kFrameSize);
    t2m_unlist_all();
    t2m_page_set_next(0);
    t2_wr_i32(T2_SETUP_SLOT_ADDR, -1);
    t2m_load_by_codes(T2_RESLIST_CAR_CHOICE_ADDR);

    CarChoice p;
    p.tc = t2m_player_team_car();
    p.m = setup_line();
    stage();
    // The camera starts at its offset from the chosen stand, and the angles below are set outright
    // rather than eased, so the first frame already faces the car.
    for (GuestAddr k = 0; k < 3; k++)
        t2_wr_i32(camera() + 4 * k, t2_add32(t2_rd_i32(stand(p.tc.car) + 4 * k), kCameraOffset[k]));
    place_cars(p.tc);

    t2m_page_room_palette();
    t2g_angles_between(T2_VIEW_TARGET_ADDR, stand(p.tc.car), camera());
    t2_set(T2_MENU_VIEW_ADDR, T2VIEW_PITCH, angle_word(t2_rd_f32(T2_VIEW_TARGET_ADDR)));
    t2_set(T2_MENU_VIEW_ADDR, T2VIEW_YAW, angle_word(t2_rd_f32(T2_VIEW_TARGET_ADDR + 4)));
    t2_set(T2_MENU_VIEW_ADDR, T2VIEW_ROLL, 0);
    restart_clock();
    t2_wr_f32(T2_STEP_SMOOTH_ADDR, 0.02);
    t2_wr_f32(T2_STEP_RAW_ADDR, 0.02);

    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        place_shadows();
        t2m_car_figures(p.tc, frame.addr + kWords);
        const int k = t2m_read_keys(0, 0);
        // Keys are ignored once the page is leaving, so a second Enter during the fade cannot
        // change the start word or the next page.
        if (k == 0 || t2m_page_leaving() != 0.0f) {
            t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, 0);
        } else {
            t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, 1);
            act_on_keys(p);
        }
        move_camera(frame.addr, p);
        t2m_draw_scene(1);
        draw_panel(p);
        fade_out();
        t2m_page_present();
    }
    t2m_blank_screen();
    t2m_release_by_codes(T2_RESLIST_CAR_CHOICE_ADDR, 0);
}
