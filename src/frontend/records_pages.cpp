// The records list's page: one track's five best races and laps over its
// loading picture, and a race record's replay chosen to be watched.
#include "frontend/records_pages.h"

#include <cstdio>
#include <cstring>

#include "platform/arith.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "race/records.h"
#include "race/replay.h"
#include "render/draw2d.h"
#include "render/frame.h"
#include "render/text.h"
#include "world/picture.h"
#include "world/material.h"
#include "world/text.h"

RecordsPageState g_records_page;

namespace {

// Every text and printf format the records page hands the text drawers
// (the others are MENU.TXT's lines); the faces' test walks the table
// (menu_records_drawn_texts).
enum RecordsText {
    RT_RACE_ROW,     // place, initials, time and the replay's mark
    RT_LAP_ROW,
    RT_FIXED_PITCH,  // a row at a fixed pitch
    RT_REPLAY_MARK,  // the mark of a row whose replay can be watched
    RT_COUNT
};
constexpr const char *k_texts[] = {"%d. %3.3s %02d.%02d.%02d %c", "%d. %3.3s %02d.%02d.%02d  ", "\x01%s", "R"};
static_assert(sizeof k_texts / sizeof *k_texts == RT_COUNT, "a text for every name");

struct Clock {
    int minutes, seconds, hundredths;
};

Clock clock_of(float time) {
    // A damaged file may hold any float: it shows as 0 rather than
    // overflowing the conversion.
    if (!(time >= 0.0f) || time > 2.0e9f) time = 0.0f;
    const int whole = (int)time;
    return Clock{whole / 60, whole % 60, (int)((time - (float)whole) * 100.0f)};
}

void load_picture(int track) {
    RecordsPageState &s = g_records_page;
    const int number = track + 100;
    if (s.picture_number == number) return;
    const size_t size = (size_t)320 * 200 * g_geom.scale * g_geom.scale;
    if (!s.picture) s.picture = (uint8_t *)mem_alloc(size);
    char name[64];
    std::snprintf(name, sizeof name, "build/dec/GRAF/LOAD%dL.PCX", track + 1);
    s.picture_loaded = s.picture && pic_load_pcx_indexed(name, s.picture, s.palette);
    if (!s.picture_loaded) std::fprintf(stderr, "note: no %s\n", name);
    s.picture_number = number;
}

// The race rows whose replay the race would play, checked again only when
// the track, the car count or a replay number changed.
void check_offered(int track, int car_count) {
    RecordsPageState &s = g_records_page;
    const RecordsTable &t = g_records.tracks[track];
    if (s.offered_track == track && s.offered_cars == car_count &&
        std::memcmp(s.offered_number, t.replay, sizeof s.offered_number) == 0)
        return;
    for (int k = 0; k < REC_ENTRIES; k++) {
        MenuReplayChoice c{};
        s.offered[k] = menu_records_replay(track, k, car_count, &c);
    }
    s.offered_track = track;
    s.offered_cars = car_count;
    std::memcpy(s.offered_number, t.replay, sizeof s.offered_number);
}

}  // namespace

void menu_records_race_row(const RecordsTable *t, int k, int offered, char *out, size_t size) {
    k = clamp_to(k, 0, REC_ENTRIES - 1);
    const Clock c = clock_of(t->race_time[k]);
    std::snprintf(out, size, k_texts[RT_RACE_ROW], k + 1, t->race_name[k], c.minutes, c.seconds, c.hundredths,
                  t->replay[k] != 0 && offered ? k_texts[RT_REPLAY_MARK][0] : ' ');
}

void menu_records_lap_row(const RecordsTable *t, int k, char *out, size_t size) {
    k = clamp_to(k, 0, REC_ENTRIES - 1);
    const Clock c = clock_of(t->lap_time[k]);
    std::snprintf(out, size, k_texts[RT_LAP_ROW], k + 1, t->lap_name[k], c.minutes, c.seconds, c.hundredths);
}

void menu_records_draw(int records_track, int records_row, int car_count, const MenuTexts &texts) {
    const int track = clamp_to(records_track, 0, REC_TRACKS - 1);
    load_picture(track);
    check_offered(track, car_count);
    RecordsPageState &s = g_records_page;
    if (s.picture_loaded) {
        trk_set_palette(s.palette);
        r_blit_screen_picture(s.picture, 1);
    }
    r_darken_rect(48, 36, 226, 160);
    r_darken_rect(48, 36, 226, 160);
    font_center_text(2, texts[31 + track], 3, 0);
    font_center_text(40, texts[42], 0, 0);
    font_center_text(120, texts[43], 0, 0);
    const RecordsTable *t = &g_records.tracks[track];
    char row[48];
    char line[64];
    for (int k = 0; k < REC_ENTRIES; k++) {
        menu_records_race_row(t, k, s.offered[k], row, sizeof row);
        std::snprintf(line, sizeof line, k_texts[RT_FIXED_PITCH], row);
        font_center_text(60 + 10 * k, line, 1, k == records_row ? 1 : 0);
    }
    for (int k = 0; k < REC_ENTRIES; k++) {
        menu_records_lap_row(t, k, row, sizeof row);
        std::snprintf(line, sizeof line, k_texts[RT_FIXED_PITCH], row);
        font_center_text(140 + 10 * k, line, 1, 0);
    }
}

int menu_records_replay(int records_track, int records_row, int car_count, MenuReplayChoice *out) {
    if (records_track < 0 || records_track >= REC_TRACKS || records_row < 0 || records_row >= REC_ENTRIES) return 0;
    const int n = g_records.tracks[records_track].replay[records_row];
    if (n == 0) return 0;
    MenuReplayChoice c{};
    std::snprintf(c.name, sizeof c.name, "gravlin.replays/replay%d%d.rpl", records_track + 1, n);
    ReplayHeader h{};
    // The race's own acceptance, so that nothing offered here is refused
    // there; the name is dropped with a refused choice.
    ReplayStep *steps = rep_buffer();
    if (!steps || !rep_accept_file(c.name, car_count, &h, steps, nullptr, 0)) return 0;
    // The track is in 1..6 and the car a row of the table here.
    c.track_index = h.reversed ? h.track + 5 : h.track - 1;
    c.car_index = h.car_row;
    c.difficulty = h.difficulty;
    c.laps = h.laps;
    c.cheat_bits = h.cheat_bits;
    *out = c;
    return 1;
}

const char *const *menu_records_drawn_texts(int *count) {
    *count = RT_COUNT;
    return k_texts;
}

void menu_records_reset_run() { g_records_page = RecordsPageState{}; }
