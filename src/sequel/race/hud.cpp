// The sequel race's HUD and end screens.
#include "sequel/race/hud.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/arith.h"
#include "platform/bytes.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "render/draw2d.h"
#include "render/frame.h"
#include "render/render.h"
#include "render/text.h"
#include "sequel/race/host.h"
#include "sequel/race/setup.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"
#include "world/font.h"
#include "world/picture.h"
#include "world/scene.h"

// Draws the race display and the end screens once a frame from a record that the functions in
// g_sources fill. t2r_hud_draw is the driver: it fetches the record, smooths the needles, draws
// the dashboard or cockpit, then the race texts or an end screen, and counts the message timers
// down afterwards. Smoothed values, scrolling and the cockpit picture live here in g_t2hud, while
// the end screens' clock and chosen row live in g_t2_show. The top offset in the geometry is
// shared, so the drawing steps set it for themselves and the driver restores it. Pointers into the
// guest image are checked by image_addr before they are read.
T2HudRun g_t2hud;

namespace {

constexpr int kFreeRunRows = 5;
// Also the distance from one row's text to the next: row 2 starts 22 bytes in.
constexpr int kFreeRunText = 11;  // characters of each lap-time text of a free run
constexpr int kTimeTextCap = 40;
constexpr int kRecordRows = 15;
// Indexed by the result row, 0 being the winner, so a results list may hold four rows at most;
// league_rows clamps to that.
constexpr int kLeaguePoints[4] = {10, 6, 3, 0};

// Every text and printf format the HUD and the end screens hand the text
// drawers themselves (the others are GAME.TXT's lines, the team names and
// the race's time texts); the faces' test walks the table
// (t2r_hud_drawn_texts).
enum HudText {
    // The order must match k_texts, since these values index it.
    TT_SPEED,
    TT_NUMBER,       // the gear, the place, the laps
    TT_LAP,
    TT_ROW_LETTERS,  // the free run's rows, a letter each
    TT_CAPTION,      // the team's name and the camera's
    TT_PLACE,        // the place at the finish: GAME.TXT's ordinal and its PLACE
    TT_INITIALS,     // a league row's driver: the player's initials, or
    TT_CPU,          // the computer's
    TT_LEAGUE_ROW,   // place, driver, time, a blank but before 10 points, the points
    TT_BLANK,
    TT_NONE,
    TT_RECORD_ROW,   // a blank before a one-digit row number, the number, initials, time
    TT_COUNT
};
// The assertion below checks the number of entries and not their order. Two swapped entries would
// still compile and hand snprintf arguments that don't fit the format.
constexpr const char *k_texts[] = {
    "%03d", "%d", "%d:", "ABCDE", "%s - %s", "%s %s", "%.3s", "CPU", "\x01%c. %s        %s %s%d", " ", "",
    "\x01%s%d. %s      %s",
};
static_assert(sizeof k_texts / sizeof *k_texts == TT_COUNT, "a text for every name");
static_assert(std::string_view(k_texts[TT_ROW_LETTERS]).size() == kFreeRunRows, "a letter a row of the free run");

// The HUD texts of the camera modes 0..6 (-1: none).
constexpr int kCaptionText[7] = {-1, 29, 30, 31, 32, -1, 33};

// Filled by position, so the order must follow the members of T2HudSources.
const T2HudSources kRaceSources = {
    t2r_fill_hud_record, t2r_results_table, t2r_records_update, t2r_records_table, t2r_replay_offered,
    t2r_is_playback,     t2r_replay_watch_info, t2r_player_car, t2m_league_get,
};
T2HudSources g_sources = kRaceSources;

// Offset of the upper display; the dashboard uses tall_rows - 8 instead, so with 40 tall rows the
// two offsets are 8 and 32.
int hud_top() { return g_geom.tall_rows ? 8 : 0; }

bool have_set(int set) { return set >= 0 && set < g_font.sets_loaded; }
bool have_sprite(int n) { return n >= 0 && n < g_font.sprites_loaded; }

// Text with a letter spacing for this call only; its width.
int text_spaced(int x, int y, const char *text, int set, int bank, int spacing, int draw = 1) {
    // A set that isn't loaded draws nothing and measures 0, so callers need no check of their own.
    if (!have_set(set)) return 0;
    // The spacing is state of the font module and outlasts the call; without the reset below,
    // later texts would inherit it. With draw 0 the call serves to measure a text before it is
    // placed.
    font_set_spacing(spacing);
    const int w = font_draw_text(x, y, text, set, bank, draw);
    font_set_spacing(FONT_SPACING_DEFAULT);
    return w;
}
int text(int x, int y, const char *t, int set, int bank) { return text_spaced(x, y, t, set, bank, FONT_SPACING_DEFAULT); }
void sprite_at(int layout_x, int layout_y, int n) {
    // Sprites take frame pixels, so layout positions are scaled here: at scale 2, (238, 132)
    // becomes (476, 264).
    if (have_sprite(n)) font_draw_sprite(t2r_hud_scale() * layout_x, t2r_hud_scale() * layout_y, n);
}

// The guest address of a host pointer into the image, 0 when it is not one
// with `bytes` behind it (the HUD record's texts, timers and rows point
// into the image).
GuestAddr image_addr(const void *p, uint32_t bytes) {
    if (!p) return 0;
    const uintptr_t base = (uintptr_t)g_t2mem.image, at = (uintptr_t)p;
    // The room left is compared with `bytes` rather than adding `bytes` to the address, which
    // could wrap. A pointer 2 bytes before the end fails when 4 are asked for.
    if (at < base || at - base >= T2_IMAGE_SIZE || T2_IMAGE_SIZE - (at - base) < bytes) return 0;
    return T2_IMAGE_BASE + (GuestAddr)(at - base);
}
// A text of the image, cut at `most` characters; "" when there is none.
void image_text(const char *p, int most, char *out, size_t cap) {
    // Emptied first, so the caller can draw the buffer even when the pointer is rejected.
    out[0] = 0;
    const GuestAddr a = image_addr(p, 1);
    if (!a) return;
    // One more than `most` for the terminator, but within the buffer: 11 characters into a buffer
    // of 40 gives 12.
    t2_guest_string(a, out, (size_t)most + 1 < cap ? (size_t)most + 1 : cap);
}
float image_float(const float *p) {
    const GuestAddr a = image_addr(p, 4);
    // A missing timer reads as 0, which split_text takes as run out.
    return a ? (float)t2_rd_f32(a) : 0.0f;
}
void image_timer_down(const float *p, float dt) {
    const GuestAddr a = image_addr(p, 4);
    if (!a) return;
    const double v = t2_rd_f32(a) - dt;
    // Stops at 0: 0.05 less a frame of 0.1 is stored as 0. A NaN fails the comparison and is
    // stored as 0 too.
    t2_wr_f32(a, v > 0 ? v : 0.0);
}

// --- The leader's arrow ---

void leader_arrow(const T2HudRecord &r) {
    if (r.leader < 0 || r.leader > 3 || !g_t2_host.car[r.leader]) return;
    const Drawable *d = g_t2_host.car[r.leader];
    // The arrow's point floats 500 units above the car.
    const float p[3] = {d->x, d->y, d->height + 500.0f};
    float c[3];
    r_world_to_camera(p, c);
    // c[2] is the depth that is divided by below. Written as a negated range so that a NaN is
    // rejected as well.
    if (!(c[2] > 1.0f && c[2] <= 20000.0f)) return;
    // The focal length in layout columns, as the projection below works in the 320-wide layout
    // with its centre at 160.
    const double f = g_rset.r_focal_x / t2r_hud_scale();
    const int col = f2i(c[0] * f / c[2] + 160.0);
    // The sprite starts 10 columns left of col, so 329 puts its left edge at 319, the last layout
    // column; the margins let it slide off the sides instead of vanishing at once.
    if (col < -9 || col > 329) return;
    const int rs = t2r_hud_row_scale();
    const int row = f2i(g_geom.horizon / rs - f * c[1] / c[2]) - 12;
    if (row < -15 || row >= g_geom.view_height / rs) return;
    geom_set_top_offset(hud_top());
    sprite_at(col - 10, row, 38);
}

// --- The dashboard ---

void smooth_needles(const T2HudRecord &r, float dt) {
    // The share of the old gap that is kept, made to depend on time and not on the frame rate:
    // 0.02 s keeps 0.75 and 0.04 s keeps 0.5625, the same as two steps of 0.02 s towards a steady
    // target.
    const float k = (float)std::pow(0.75, 50.0 * dt);
    const float speed = 1.513f * r.speed;
    g_t2hud.speed_value = (g_t2hud.speed_value - speed) * k + speed;
    g_t2hud.engine_value = (g_t2hud.engine_value - r.engine_ratio) * k + r.engine_ratio;
}

// Gives the picture for a car number, loading it when the number changes, or null when there is
// none. One buffer serves all cars, so a load overwrites the previous picture.
const int16_t *cockpit_picture(int car) {
    T2HudRun &h = g_t2hud;
    if (car == h.cockpit_car) return h.cockpit_loaded ? h.cockpit : nullptr;
    // Noted before the attempt, so a bad number, a failed allocation or a missing file is
    // remembered as well and the next call returns null at once.
    h.cockpit_car = car;
    h.cockpit_loaded = 0;
    if (car < 0 || car > 98) return nullptr;
    if (!h.cockpit) h.cockpit = (int16_t *)mem_alloc(sizeof(int16_t) * T2_COCKPIT_ENTRIES);
    if (!h.cockpit) return nullptr;
    char path[64];
    // File numbers start at 1: car 0 in the 640 x 400 frame loads COCK1_H.PKC.
    std::snprintf(path, sizeof path, "build/dec/GAME1/COCK%d_%c.PKC", car + 1, t2r_hud_is_640x400() ? 'H' : 'L');
    h.cockpit_loaded = pic_load_pkc(path, h.cockpit);
    // The same buffer may now hold another picture: its cached runs are stale.
    r_overlays_changed();
    return h.cockpit_loaded ? h.cockpit : nullptr;
}

void cockpit(const T2HudRecord &r) {
    const FrameExtent e = r_frame_extent();
    const int16_t *pic = cockpit_picture(r.car_model);
    // Fills the rows below the 3D view, so no earlier frame shows there when the picture is
    // missing.
    if (g_fb.colour)
        for (int y = e.view_height; y < e.height; y++)
            for (int x = 0; x < e.width; x++) g_fb.colour[(size_t)y * e.width + x] = 0xFF000000u;
    if (pic) r_blit_overlay(pic);
    const GuestAddr row = image_addr(r.dashboard_row, T2_CRUSCOTTI_ROW_SIZE);
    // Without a complete row there are no positions for the gear sprite or the needles, so the
    // picture stays alone.
    if (!row) return;
    // The row mixes whole numbers and floats in 4-byte fields; both readers take the same field
    // index.
    auto word = [&](int i) { return t2_rd_i32(row + 4u * (uint32_t)i); };
    auto real = [&](int i) { return (float)t2_rd_f32(row + 4u * (uint32_t)i); };
    const int gear = r.gear < 0 ? 0 : r.gear > 4 ? 4 : r.gear;
    // Each gear has an x, y pair from field 12 on: gear 3 uses fields 18 and 19.
    int gx = word(12 + 2 * gear), gy = word(13 + 2 * gear);
    // The stored positions suit the 640 x 400 frame. Other frames halve them to layout units and
    // scale up again: 301 becomes 150, then 450 at scale 3.
    if (!t2r_hud_is_640x400()) {
        gx = t2r_hud_scale() * (gx / 2);
        gy = t2r_hud_scale() * (gy / 2);
    }
    if (r.car_model >= 0 && r.car_model < 8) {
        // Five sprites per car model: model 2 in gear 3 is 70 + 10 + 3 = 83. Models from 8 on have
        // none here.
        const int n = 70 + 5 * r.car_model + gear;
        if (have_sprite(n)) font_draw_sprite(gx, gy, n);
    }
    const Needle speed{word(1), word(2), (float)word(3), real(4), real(5)};
    const float speed_scale = real(6);
    // A scale of 0 in the row rests the needle at 0 instead of dividing by it.
    r_draw_needle_lerp(&speed, speed_scale != 0.0f ? g_t2hud.speed_value / speed_scale : 0.0f);
    const Needle engine{word(7), word(8), (float)word(9), real(10), real(11)};
    r_draw_needle_lerp(&engine, g_t2hud.engine_value);
}

void dashboard(const T2HudRecord &r) {
    sprite_at(238, 132, 26);
    float v = g_t2hud.speed_value;
    const char *unit = t2r_hud_text(28);
    // The unit's own text decides the conversion: if it starts with m, 160 is shown as 100.
    if (unit[0] == 'm' || unit[0] == 'M') v /= 1.6f;
    char buf[32];
    std::snprintf(buf, sizeof buf, k_texts[TT_SPEED], (int)f2i(v));
    text_spaced(267, 177, buf, 2, 5, 1);
    std::snprintf(buf, sizeof buf, k_texts[TT_NUMBER], r.gear);
    text_spaced(299, 177, buf, 2, 4, 2);
    // The ratio becomes an angle, 1 being T2_PI.
    r_draw_needle(271, 168, 30, (float)(T2_PI * g_t2hud.engine_value), 91);
}

// --- The race HUD ---

bool places_shown(const T2HudRecord &r) {
    // A place needs more than one car, and in a time attack also a shown ghost.
    return r.car_count > 1 && (!(r.mode_word & T2MODE_TIME_ATTACK) || r.ghost_shown != 0);
}

void place(const T2HudRecord &r) {
    if (r.place == 1) {
        sprite_at(270, 4, 114);
        return;
    }
    const char *label = t2r_hud_text(26);
    // Measured without drawing so that the label can end at column 312: a width of 40 starts it at
    // 272.
    const int w = text_spaced(0, 0, label, 3, 3, -1, 0);
    text_spaced(312 - w, 2, label, 3, 3, -1);
    char buf[16];
    std::snprintf(buf, sizeof buf, k_texts[TT_NUMBER], r.place);
    text_spaced(286, 11, buf, 1, 1, 2);
}

void split_text(const T2HudRecord &r) {
    if (!(image_float(r.message_timer) > 0.0f)) return;
    char buf[kTimeTextCap];
    image_text(r.message_text, kTimeTextCap - 1, buf, sizeof buf);
    // The second character picks the font. buf[0] is tested first because an empty text leaves
    // buf[1] unset.
    const bool plus = buf[0] && buf[1] == '+';
    const int set = plus ? 8 : 7, bank = plus ? 3 : 1;
    if (have_set(set)) font_center_text_spaced(35, buf, set, bank, -1);
}

void laps_and_times(const T2HudRecord &r) {
    char buf[kTimeTextCap];
    text(8, 2, t2r_hud_text(27), 3, 3);
    std::snprintf(buf, sizeof buf, k_texts[TT_LAP], r.lap_shown);
    const int w = text(8, 11, buf, 1, 1);
    if (g_font.sets_loaded > 4) {
        std::snprintf(buf, sizeof buf, k_texts[TT_NUMBER], r.laps);
        text(w + 5, 20, buf, 4, 1);
    }
    auto pair = [](int x, int y, const char *label, const char *value) {
        text_spaced(x, y, label, 3, 3, -1);
        text_spaced(x, y + 8, value, 3, 1, -1);
    };
    // The running times are formatted here, while the best ones below come from the image as
    // finished texts.
    t2r_format_time(buf, sizeof buf, r.lap_time);
    pair(8, 56, t2r_hud_text(20), buf);
    t2r_format_time(buf, sizeof buf, r.race_time);
    pair(8, 72, t2r_hud_text(21), buf);
    image_text(r.best_lap_text, kTimeTextCap - 1, buf, sizeof buf);
    pair(270, 56, t2r_hud_text(22), buf);
    image_text(r.best_race_text, kTimeTextCap - 1, buf, sizeof buf);
    pair(270, 72, t2r_hud_text(23), buf);
}

void free_run_times(const T2HudRecord &r) {
    char buf[kTimeTextCap];
    for (int i = 0; i < kFreeRunRows; i++) {
        const int y = 56 + 8 * i;
        // The text drawer needs a terminated string, so the single letter gets its own.
        const char letter[2] = {k_texts[TT_ROW_LETTERS][i], 0};
        text(8, y, letter, 3, 3);
        text(261, y, letter, 3, 3);
        // A null base is passed on as null and not offset, so image_text yields an empty row.
        image_text(r.split_texts ? r.split_texts + kFreeRunText * i : nullptr, kFreeRunText, buf, sizeof buf);
        text(18, y, buf, 3, 1);
        image_text(r.split_difference_texts ? r.split_difference_texts + kFreeRunText * i : nullptr, kFreeRunText,
                   buf, sizeof buf);
        text(266, y, buf, 3, 1);
    }
    text(8, 16, t2r_hud_text(20), 3, 3);
    t2r_format_time(buf, sizeof buf, r.lap_time);
    text(8, 24, buf, 3, 1);
    text(270, 16, t2r_hud_text(22), 3, 3);
    image_text(r.best_lap_text, kTimeTextCap - 1, buf, sizeof buf);
    text(270, 24, buf, 3, 1);
}

void order_strip(const T2HudRecord &r) {
    r_dim_rect(108, 4, 104, 7);
    sprite_at(108, 2, 37);
    const int watched = t2_rd_i32(T2_WATCHED_CAR_ADDR);
    // No more than four cars are marked, whatever the record's count.
    const int cars = r.car_count < 4 ? r.car_count : 4;
    for (int k = 0; k < cars; k++) {
        // The watched car is left out here because it has the fixed marker at the centre, drawn
        // last so that it lies on top.
        if (k == watched || r.teams[k] < 0 || r.teams[k] > 3) continue;
        // The gap moves the mark away from the centre, a positive one to the left: gap 0 gives
        // column 156, gap 0.5 gives 131 and gap -1 gives 206.
        sprite_at(f2i(160.0f - 50.0f * r.gaps[k] - 4.0f), 3, r.teams[k] + 4);
    }
    sprite_at(156, 3, 9);
}

void race_hud(const T2HudRecord &r) {
    geom_set_top_offset(hud_top());
    if (places_shown(r)) place(r);
    split_text(r);
    if (!(r.mode_word & T2MODE_FREE_RUN))
        laps_and_times(r);
    else
        free_run_times(r);
    // Blinks by whole seconds of the clock: shown at 2.4, hidden at 3.1.
    if (r.wrong_way && (f2i(g_t2hud.blink_clock) & 1) == 0) font_center_line(15, t2r_hud_text(25));
    if (places_shown(r)) order_strip(r);
}

void camera_caption(bool finished) {
    int team = 0, mode = 0;
    if (finished || !g_sources.caption(&team, &mode)) return;
    geom_set_top_offset(hud_top());
    r_dim_rect(0, 180, 320, 20);
    // Modes without a caption leave after the strip is dimmed, so the bar still appears for them.
    if (mode < 0 || mode > 6 || kCaptionText[mode] < 0) return;
    char buf[96];
    // The mask keeps the team within the four names.
    std::snprintf(buf, sizeof buf, k_texts[TT_CAPTION], g_t2_host.team_names[team & 3],
                  t2r_hud_text(kCaptionText[mode]));
    text_spaced(10, 180, buf, 0, 1, 2);
}

// --- The end screens ---

void summary(const T2HudRecord &r) {
    char buf[kTimeTextCap];
    // A time attack has no place to report, so it shows the race time and the best lap.
    if (r.mode_word & T2MODE_TIME_ATTACK) {
        font_center_line(60, t2r_hud_text(21));
        t2r_format_time(buf, sizeof buf, r.race_time);
        font_center_line(80, buf);
        font_center_line(100, t2r_hud_text(38));
        t2r_format_time(buf, sizeof buf, r.best_lap);
        font_center_line(120, buf);
        return;
    }
    if (r.place == 1) font_center_line(70, t2r_hud_text(5));
    char line[96];
    // Texts 0 to 3 are the ordinals: place 2 takes text 1, and a place outside 1..4 falls back to
    // text 3.
    std::snprintf(line, sizeof line, k_texts[TT_PLACE], t2r_hud_text(r.place >= 1 && r.place <= 4 ? r.place - 1 : 3),
                  t2r_hud_text(4));
    font_center_line(100, line);
    t2r_format_time(buf, sizeof buf, r.race_time);
    font_center_line(130, buf);
}

// The choice row: each text centred in its slot of row 184 (one text in
// the whole width), the selected one in the bright font while int(3c) is odd.
void choice_row(const int *texts, int count, float c) {
    const int slot = count == 3 ? 106 : count == 2 ? 160 : 320;
    const bool bright = (f2i(3.0f * c) & 1) != 0;
    for (int i = 0; i < count; i++) {
        const char *t = t2r_hud_text(texts[i]);
        const bool lit = i == g_t2_show.end_row && bright;
        const int set = lit ? 8 : 7, bank = lit ? 3 : 1;
        if (!have_set(set)) continue;
        // Measured in the set it will be drawn with, since the bright and the plain font may
        // differ in width.
        const int w = text_spaced(0, 0, t, set, 0, 2, 0);
        // With two texts the slot is 160 wide, so the second one at width 60 starts at 160 + 50 =
        // 210.
        text_spaced(slot * i + ((slot - w) >> 1), 184, t, set, bank, 2);
    }
}

void title_and_strip() {
    font_center_sprite(4, 38 + g_t2_host.track);
    r_dim_rect(0, 180, 320, 20);
}

// The result rows of a league race: the plain menu's own during a replay of
// it (while that league is active), else the race's.
int league_rows(T2ResultRow rows[4]) {
    // Cleared so that a row the source leaves alone counts as not finished.
    std::memset(rows, 0, sizeof(T2ResultRow) * 4);
    const uint8_t *league = (const uint8_t *)(g_sources.is_playback() ? g_sources.league() : nullptr);
    const ByteSpan s{league, league ? T2LEAGUE_SIZE : 0u};
    int n;
    if (league && rd_i32(s, T2LEAGUE_ACTIVE) != 0) {
        n = rd_i32(s, T2LEAGUE_RESULTS_COUNT);
        // The count comes from stored data and is held to the four rows the caller provides.
        n = n < 0 ? 0 : n > 4 ? 4 : n;
        for (int j = 0; j < n; j++) {
            // A stored row is 20 bytes, four whole numbers and a float: row 2 starts 40 bytes in.
            const uint64_t o = T2LEAGUE_RESULTS + 20u * (uint32_t)j;
            rows[j] = T2ResultRow{rd_i32(s, o), rd_i32(s, o + 4), rd_i32(s, o + 8), rd_i32(s, o + 12),
                                  rd_f32(s, o + 16)};
        }
    } else {
        n = g_sources.results(rows);
        n = n < 0 ? 0 : n > 4 ? 4 : n;
    }
    return n;
}

void car_sprite_at(int team, int car, int layout_x, int layout_y) {
    // Five cars per team: team 2 with car 3 is sprite 46 + 10 + 3 = 59. Numbers out of range draw
    // nothing.
    if (team >= 0 && team <= 3 && car >= 0 && car <= 4) sprite_at(layout_x, layout_y, 46 + 5 * team + car);
}

void league_page(float c) {
    T2ResultRow rows[4];
    const int count = league_rows(rows);
    // Called on each frame of this page for its effect; the row it returns matters to the records
    // page.
    g_sources.records_update();
    title_and_strip();
    const int offered = g_sources.replay_offered() != 0;
    static constexpr int kBoth[2] = {11, 15}, kOne[1] = {15};
    choice_row(offered ? kBoth : kOne, offered ? 2 : 1, c);
    int n = 0;
    // The count of finishers sizes the box before anything is written in it: each one lifts the
    // top by 5 and adds 13 rows, so four give top 64 and height 66.
    for (int j = 0; j < count; j++) n += rows[j].finished != 0;
    r_dim_rect(6, 84 - 5 * n, 312, 14 + 13 * n);
    text(38, 86 - 5 * n, t2r_hud_text(16), 7, 1);
    const int player = g_sources.player_car();
    for (int j = 0; j < count; j++) {
        // The line follows j and not the number of rows printed, so an unfinished row between
        // finished ones leaves its line empty.
        const int y = 99 - 5 * n + 12 * j;
        if (!rows[j].finished) continue;
        char who[8], time[kTimeTextCap], line[128];
        std::snprintf(who, sizeof who, k_texts[TT_INITIALS],
                      rows[j].car == player ? t2r_setup_inputs().initials : k_texts[TT_CPU]);
        t2r_format_time(time, sizeof time, rows[j].race_time);
        // The place is a character, '1' + j, which holds for the four rows at most. The blank
        // before one-digit points keeps them in line with 10.
        std::snprintf(line, sizeof line, k_texts[TT_LEAGUE_ROW], '1' + j, who, time,
                      kLeaguePoints[j] == 10 ? k_texts[TT_NONE] : k_texts[TT_BLANK], kLeaguePoints[j]);
        text(38, y + 1, line, 7, 1);
        car_sprite_at(rows[j].team, rows[j].car_number, 113, y);
    }
}

void scroll_records(float c, float dt, int new_row) {
    T2HudRun &h = g_t2hud;
    // The clock was still in the summary one frame ago, so the page has just opened and scrolling
    // starts from the top.
    if (c - dt < T2_END_SUMMARY_SECONDS) {
        h.scroll_first = 0;
        h.scroll_fraction = 0;
        return;
    }
    // Holds still until 4.5 s, then scrolls until the new row is the third one shown: new row 9
    // stops with row 7 first. Without a new row, -1, nothing moves.
    if (c < 4.5f || new_row < 2 || h.scroll_first >= new_row - 2) return;
    const float next = h.scroll_fraction + 4.0f * dt;
    // Four rows a second, but at most one row a frame; what exceeds 1 is dropped. The second test
    // catches a NaN, which would otherwise stay in the fraction.
    if (next > 1.0f || next != next) {
        h.scroll_fraction = 0;
        h.scroll_first++;
    } else {
        h.scroll_fraction = next;
    }
}

void records_page(float c, float dt) {
    int new_row = g_sources.records_update();
    // An index outside the table becomes -1, which matches no row and starts no scrolling.
    if (new_row < 0 || new_row >= kRecordRows) new_row = -1;
    title_and_strip();
    const int offered = g_sources.replay_offered() != 0;
    static constexpr int kThree[3] = {11, 12, 13}, kTwo[2] = {12, 13};
    choice_row(offered ? kThree : kTwo, offered ? 3 : 2, c);
    r_dim_rect(30, 78, 260, 64);
    scroll_records(c, dt, new_row);
    const GuestAddr t = image_addr(g_sources.records_table(), T2_RECORDS_TABLE_SIZE);
    if (!t) return;
    const int f = g_t2hud.scroll_first;
    // Six rows are tried though five fit at rest, because one slides in below while the first
    // slides out.
    for (int k = f; k <= f + 5 && k < kRecordRows; k++) {
        const float y = 80.0f + 12.0f * (float)(k - f) - 12.0f * g_t2hud.scroll_fraction;
        // Hides rows that would cross the box's edge: at fraction 0.7 the first row is at 71.6 and
        // skipped, and the sixth at 131.6 is drawn.
        if (!(y >= 79.0f && y <= 132.0f)) continue;
        const int yi = f2i(y);
        char who[8], time[kTimeTextCap], line[128];
        // Initials take 4 bytes a row; the limit of 4 leaves three characters and the terminator.
        t2_guest_string(t2_addr(t, T2REC_INITIALS, 4 * (uint32_t)k), who, 4);
        t2r_format_time(time, sizeof time, (float)t2_get(t, T2REC_TIME, k));
        std::snprintf(line, sizeof line, k_texts[TT_RECORD_ROW], k + 1 < 10 ? k_texts[TT_BLANK] : k_texts[TT_NONE],
                      k + 1, who, time);
        if (k == new_row)
            text(50, yi, line, 8, 3);
        else
            text(50, yi, line, 7, 1);
        car_sprite_at(t2_get(t, T2REC_TEAM, k), t2_get(t, T2REC_CAR, k), 134, yi - 1);
    }
}

void end_screen(const T2HudRecord &r, float dt) {
    geom_set_top_offset(hud_top());
    // Read before dt is added at the end, so the first frame shows the clock's starting value.
    const float c = g_t2_show.end_clock;
    if (c < T2_END_SUMMARY_SECONDS)
        summary(r);
    else if (r.mode_word & T2MODE_LEAGUE)
        league_page(c);
    else
        records_page(c, dt);
    g_t2_show.end_clock += dt;
}

}  // namespace

const char *t2r_hud_text(int n) {
    // Both limits count: the lines read and the table's size. The result is never null, so callers
    // may look at its first character.
    if (n < 0 || n >= g_t2_host.hud_text_count || n >= T2_HUD_TEXTS) return "";
    return g_t2_host.hud_text[n];
}

void t2r_format_time(char *out, size_t size, float seconds) { t2_time_text(out, size, seconds); }

// Copies the table, so the caller's own need not outlive the call.
void t2r_hud_use_sources(const T2HudSources *sources) { g_sources = sources ? *sources : kRaceSources; }

float t2r_end_clock() { return g_t2_show.end_clock; }

int t2r_end_row() { return g_t2_show.end_row; }

// choice_row compares this with its text's index, so a row beyond the choices shown lights none.
void t2r_set_end_row(int row) { g_t2_show.end_row = row; }

void t2r_hud_draw(float dt) {
    T2HudRecord r;
    // Zeroed first, so a source that fills only some fields leaves the pointers null.
    std::memset(&r, 0, sizeof r);
    g_sources.fill(&r);
    // Sets the clock again each frame, which holds the end screen still at the chosen second.
    if (env_get("GV_T2ENDTEST")) {
        r.player_done = 1;
        g_t2_show.end_clock = (float)env_switch_real("GV_T2ENDTEST", 0);
    }
    const int saved_top = g_geom.top_offset;
    g_t2hud.blink_clock += dt;
    leader_arrow(r);
    smooth_needles(r, dt);
    geom_set_top_offset(g_geom.tall_rows ? g_geom.tall_rows - 8 : 0);
    // Camera mode 1 gets neither instruments nor the race texts.
    if (r.camera_mode == 6)
        cockpit(r);
    else if (r.camera_mode != 1)
        dashboard(r);
    const bool finished = r.player_done != 0;
    if (!finished && r.camera_mode != 1) race_hud(r);
    camera_caption(finished);
    if (finished) end_screen(r, dt);
    // Lowered after drawing, so a message with 0.01 s left is still shown in this frame.
    image_timer_down(r.message_timer, dt);
    image_timer_down(r.best_lap_timer, dt);
    geom_set_top_offset(hud_top());
    if (have_sprite(r.bend_arrow)) font_center_sprite(50, r.bend_arrow);
    // The countdown runs through sprites 66 to 69: a clock of 2.7 shows 68. A negative clock or
    // one from 4 on shows none.
    if (r.clock >= 0.0f && r.clock < 4.0f && !finished) font_center_sprite(60, 66 + f2i(r.clock));
    geom_set_top_offset(saved_top);
}

void t2r_hud_draw_stub(float dt) {
    // Without a font set and a sprite the whole draw is skipped, so the clocks and timers it
    // advances stand still too.
    if (g_font.sets_loaded >= 1 && g_font.sprites_loaded >= 1) t2r_hud_draw(dt);
}

const char *const *t2r_hud_drawn_texts(int *count) {
    *count = TT_COUNT;
    return k_texts;
}

// Sets the needles to 0 and the car number to -1, so the next cockpit frame tries its picture
// again.
void t2r_hud_reset_run() { g_t2hud = T2HudRun{}; }
