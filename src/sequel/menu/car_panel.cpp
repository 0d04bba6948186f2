// The car pages' shared figures and panel.
#include "sequel/menu/car_panel.h"

#include <cstdio>

#include "platform/arith.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/menu_input.h"
#include "sequel/menu/page_frame.h"
#include "sequel/race/car_kinematics.h"
#include "sequel/runtime/guest.h"

namespace {

// The one format the car panel hands the text drawers, the top speed at a
// fixed pitch; the faces' test walks the table (t2m_car_panel_drawn_texts).
enum PanelText { CP_TOP_SPEED, CP_COUNT };
constexpr const char *k_texts[] = {"\x01%03d"};
static_assert(sizeof k_texts / sizeof *k_texts == CP_COUNT, "a text for every name");

// The index is not checked here, and a negative one would wrap to a far address, so callers
// outside t2m_player_team_car must pass a team 0..3.
GuestAddr team_record(int32_t t) {
    return t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAMS) + T2_TEAM_RECORD_SIZE * (uint32_t)t;
}

}  // namespace

int32_t t2m_checked_word(GuestAddr a, int32_t lo, int32_t hi, int32_t fallback, const char *what) {
    const int32_t v = t2_rd_i32(a);
    if (v >= lo && v <= hi) return v;
    std::fprintf(stderr, "tarvok 2: the %s %d is out of range; %d is taken\n", what, v, fallback);
    t2_wr_i32(a, fallback);
    return fallback;
}

// The order matters: the team is checked before it picks a record, and the fifth-car word is read
// before the car because it sets the car's upper limit. With no fifth car, a stored car 4 is out
// of 0..3 and becomes 0.
T2mTeamCar t2m_player_team_car() {
    T2mTeamCar tc;
    tc.team = t2m_checked_word(t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM), 0, T2_TEAMS - 1, 0, "player's team");
    const GuestAddr rec = team_record(tc.team);
    tc.fifth = t2_get(rec, T2TEAM_LEAGUE_WON) != 0 ? 1 : 0;
    tc.car = t2m_checked_word(t2_addr(rec, T2TEAM_CAR), 0, 3 + tc.fifth, 0, "team's car");
    return tc;
}

void t2m_set_team_car(int32_t team, int32_t car) { t2_set(team_record(team), T2TEAM_CAR, car); }

void t2m_car_figures(const T2mTeamCar &tc, GuestAddr words) {
    t2m_reset_sync_record(words);
    const GuestAddr car = t2_car_addr(0);
    // Five rows a team: team 2, car 3 takes row 13. The row must be in place before the set-up is
    // applied to the record below.
    t2_guest_copy(t2_addr(car, T2CAR_PARAMS), t2_car_params_row(5 * tc.team + tc.car), T2_CAR_PARAMS_ROW_SIZE);
    t2_set(car, T2CAR_CONTROLS_WORD, T2_CONTROLS_ADDR);
    t2r_apply_setup(car, words);
}

int32_t t2m_top_speed_shown(double top_speed, int miles) {
    // 1.188 as a double: in single precision 1000 km/h would show 1187.
    double v = top_speed * 1.188;
    // A top speed of 1000 shows as 1188, or in miles as 742 (742.5 cut down).
    if (miles) v /= 1.6;
    return f2i(v);
}

// Wheel 3 is asked first, so it decides when both shares pass 0.8; equal halves pass neither test
// and give 109.
int t2m_drive_sprite() {
    const GuestAddr car = t2_car_addr(0);
    // The shares of wheels 3 and 2, against 0.8 in double.
    if ((double)t2_get(car, T2CAR_DRIVE_SHARE, 3) > 0.8) return 108;
    if ((double)t2_get(car, T2CAR_DRIVE_SHARE, 2) > 0.8) return 107;
    return 109;
}

// Only the picture comes from tc: the drive sprite and speed are read from car record 0, so
// t2m_car_figures must have run for the same car. Cars 0..3 are sprites 26..29 for every team; the
// fifth car has one per team, 30..33.
void t2m_draw_car_panel(const T2mTeamCar &tc, int y) {
    t2m_draw_sprite(t2m_px(18), t2m_px(y), tc.car == 4 ? 30 + tc.team : 26 + tc.car);
    t2m_draw_sprite(t2m_px(166), t2m_px(y + 15), 106);
    t2m_draw_sprite(t2m_px(231), t2m_px(y + 16), 110);
    t2m_draw_sprite(t2m_px(251), t2m_px(y + 8), t2m_drive_sprite());
    char text[16];
    const int32_t v = t2m_top_speed_shown(t2_get(t2_car_addr(0), T2CAR_TOP_SPEED), t2_rd_i32(T2_MILES_FLAG_ADDR));
    std::snprintf(text, sizeof text, k_texts[CP_TOP_SPEED], v);
    t2m_draw_text(t2m_px(213), t2m_px(y + 14), text, 5, 5, t2m_px(1));
}

const char *const *t2m_car_panel_drawn_texts(int *count) {
    *count = CP_COUNT;
    return k_texts;
}
