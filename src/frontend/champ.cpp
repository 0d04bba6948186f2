// The championship: the stage table, the points and standings, the file
// "gravlin.champ", the race result handed back, and the stage page.
#include "frontend/champ.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/menu.h"
#include "platform/arith.h"

#include "platform/env.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/saves.h"
#include "platform/settings.h"
#include "race/records.h"
#include "render/draw2d.h"
#include "render/text.h"
#include "world/font.h"
#include "world/material.h"
#include "world/picture.h"
#include "world/text.h"

ChampionshipState g_champ;

namespace {

constexpr int kTextLinesMost = 96;
constexpr int kTextsMost = 30;
constexpr int kCarsMost = 16;  // the menu's car table
constexpr const char *kFile = "gravlin.champ";

// Every text and printf format the standings page hands the text drawers
// (the others are CHAMP.TXT's lines), all at a fixed pitch but for the mark;
// the faces' test walks the table (menu_champ_drawn_texts).
enum ChampText {
    CT_NUMBER,      // a slot, a place, points
    CT_NONE,        // no place, no points
    CT_NO_TIME,
    CT_NEW_PLACE,   // the place, time and points of the race to come
    CT_NEW_TIME,
    CT_NEW_POINTS,
    CT_TOTAL,       // CHAMP.TXT's total and the points
    CT_MARK,        // CHAMP.TXT's pass mark and its points
    CT_TIME,        // menu_champ_time_text
    CT_COUNT
};
constexpr const char *k_texts[] = {
    "\x01%d", "\x01-", "\x01--.--.--", "\x01" "10", "\x01" "00.00.00", "\x01" "0", "%s:\x01%02d", "%s:%d",
    "\x01%02d.%02d.%02d",
};
static_assert(sizeof k_texts / sizeof *k_texts == CT_COUNT, "a text for every name");

struct ChampRun {
    char lines[kTextLinesMost][TXT_SLOT_SIZE]{};
    int32_t text_first[kTextsMost]{};  // first line of text k
    int32_t text_end[kTextsMost]{};    // the '#' line that ends it
    int32_t text_count = 0;
    uint8_t *picture = nullptr;
    uint32_t palette[256]{};
    int32_t picture_number = -1;  // the picture held, -1 none
    int32_t picture_ok = 0;
};

ChampRun g_run;

bool slot_ok(int slot) { return slot >= 0 && slot < CHAMP_SLOTS; }

// A car from the file may be anything: the menu's car table has 16 rows.
int car_in_table(int car) { return car < 0 || car >= kCarsMost ? 0 : car; }

int font_height(int set) {
    return set >= 0 && set < g_font.sets_loaded ? g_font.sets[set].height_unscaled : 0;
}

const char *text_line(int text, int line) {
    if (text < 0 || text >= g_run.text_count) return nullptr;
    const int at = g_run.text_first[text] + line;
    return at < g_run.text_end[text] ? g_run.lines[at] : nullptr;
}

// Scanning in the way "%d" / "%f" read: leading white space, then a number.
bool scan_int(const char *&p, int32_t *out) {
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(p, &end, 10);
    if (end == p) return false;
    p = end;
    *out = (int32_t)v;  // fscanf's overflow is undefined; we keep the low bits
    return true;
}

bool scan_float(const char *&p, float *out) {
    char *end = nullptr;
    float v = std::strtof(p, &end);
    if (end == p) return false;
    p = end;
    *out = v;
    return true;
}

}  // namespace

void menu_champ_stage(ChampStage *out, int s) {
    // Negative stages have no row in the table: they read as "over".
    if (s < 0 || s >= 52) {
        *out = ChampStage{2, 0, 0, 19, 0, 4, 2, 0};
        return;
    }
    if (s == 51) {
        *out = ChampStage{2, 0, 0, 18, 0, 6, 2, 0};
        return;
    }
    const int L = s / 13, step = s % 13;
    const int pass = 42 + 4 * L;
    if (step == 0)
        *out = ChampStage{0, L, 0, L + 10, s + 1, L, 3, pass};
    else if (step == 12) {
        static const int pictures[3] = {0, 1, 7};
        *out = ChampStage{1, L, 6, L + 14, s + 1, pictures[L], 2, pass};
    } else if (step % 2 == 0)
        *out = ChampStage{0, L, step / 2, 17, s + 1, 5, 3, pass};
    else
        *out = ChampStage{3, L, step / 2, L + 6, s + 1, L, 3, pass};
}

int menu_champ_current_stage() { return g_champ.stage; }
int menu_champ_car() { return car_in_table(g_champ.car); }

int menu_champ_place_points(int place) { return place == 1 ? 9 : place == 2 ? 7 : place == 3 ? 5 : 0; }

int menu_champ_points() {
    ChampStage d;
    menu_champ_stage(&d, g_champ.stage);
    int64_t sum = 0;  // points from the file may be anything: no overflow
    for (int i = 0; i < CHAMP_SLOTS; i++) {
        if (g_champ.position[i] == -1) continue;
        if (g_champ.state == 1 && i == d.slot) continue;
        sum += g_champ.points[i];
    }
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : (int)sum;
}

int menu_champ_parse(const char *text, size_t size, ChampionshipState *out, size_t *used) {
    *out = ChampionshipState{};
    if (used) *used = 0;
    std::string copy(text ? text : "", text ? size : 0);
    const char *p = copy.c_str();
    ChampionshipState s;
    if (!scan_int(p, &s.stage) || !scan_int(p, &s.resume_stage) || !scan_int(p, &s.car) || !scan_int(p, &s.state))
        return 0;
    int rows = 0;
    for (; rows < CHAMP_SLOTS; rows++) {
        if (!scan_int(p, &s.position[rows]) || !scan_int(p, &s.points[rows]) || !scan_float(p, &s.time[rows])) break;
    }
    if (rows < CHAMP_SLOTS || (uint32_t)s.stage > 52u || (uint32_t)s.resume_stage > 52u) return 0;
    *out = s;
    if (used) *used = (size_t)(p - copy.c_str());
    return 1;
}

int menu_champ_save() {
    char text[1024];  // seven lines of at most about 70 characters
    int n = std::snprintf(text, sizeof text, "%d %d %d %d\n", g_champ.stage, g_champ.resume_stage, g_champ.car,
                          g_champ.state);
    for (int i = 0; i < CHAMP_SLOTS; i++)
        n += std::snprintf(text + n, sizeof text - (size_t)n, "%d %d %f\n", g_champ.position[i], g_champ.points[i],
                           (double)g_champ.time[i]);
    // A failed write is said by the writer.
    return n >= 0 && (size_t)n < sizeof text && path_write_atomic(kFile, text, (size_t)n);
}

namespace {

// One read of the championship file into g_champ: 1 read, 0 none (a new
// championship), -1 when a damaged one read is no longer in its place (to
// be read again).
int champ_load_file(int tries) {
    g_champ = ChampionshipState{};
    // Seven short lines: a larger file is read that far, never refused whole.
    SaveRead r;
    save_read(kFile, 1u << 16, &r);
    if (r.found == SAVE_UNREADABLE) {
        const char *kept = save_keep_damaged(kFile, r.id, tries);
        if (!kept) return -1;
        std::fprintf(stderr, "note: cannot read %s (%s), a new championship; %s\n", path_map(kFile),
                     save_unreadable_reason(r), kept);
        return 0;
    }
    if (r.found != SAVE_READ) return 0;
    size_t used = 0;
    if (!menu_champ_parse((const char *)r.bytes.data(), r.bytes.size(), &g_champ, &used)) {
        const char *kept = save_keep_damaged(kFile, r.id, tries);
        if (!kept) return -1;
        std::fprintf(stderr, "note: %s is damaged, a new championship; %s\n", path_map(kFile), kept);
        return 0;
    }
    bool more = r.over_limit();
    for (size_t i = used; i < r.bytes.size() && !more; i++) more = !std::isspace(r.bytes[i]);
    if (more)
        std::fprintf(stderr, "note: %s holds more than a championship (%llu bytes); the rest is ignored\n",
                     path_map(kFile), (unsigned long long)r.size);
    return 1;
}

}  // namespace

int menu_champ_load() {
    // A file another copy of the program put in place of a damaged one since
    // it was read is read in its turn.
    for (int tries = 1;; tries++) {
        const int loaded = champ_load_file(tries);
        if (loaded >= 0) return loaded;
    }
}

void menu_champ_read_texts() {
    ChampRun &r = g_run;
    std::memset(r.lines, 0, sizeof r.lines);
    const int n = txt_load_lines("build/dec/LOCAL/CHAMP.TXT", r.lines, kTextLinesMost);
    if (n <= 0) std::fprintf(stderr, "note: no build/dec/LOCAL/CHAMP.TXT, the championship pages have no texts\n");
    // Text 0 starts at line 0; text k starts after the k-th '#' line.  Each
    // '#' line (up to 30) ends the text before it.
    r.text_count = 0;
    int start = 0;
    for (int i = 0; i < n && r.text_count < kTextsMost; i++) {
        if (r.lines[i][0] != '#') continue;
        r.text_first[r.text_count] = start;
        r.text_end[r.text_count] = i;
        r.text_count++;
        start = i + 1;
    }
}

void menu_champ_take_result() {
    menu_champ_load();
    const char *v = env_get("GV_CHAMP_RESULT");
    int place = 0, timed_out = 0;
    float time = 0;
    if (!v || std::sscanf(v, "%d,%f,%d", &place, &time, &timed_out) != 3) return;
    ChampStage d;
    menu_champ_stage(&d, g_champ.stage);
    if (d.kind != 0 || !slot_ok(d.slot)) return;
    ChampionshipState &c = g_champ;
    c.state = timed_out ? 1 : 0;
    c.position[d.slot] = place;
    c.time[d.slot] = time;
    c.points[d.slot] = menu_champ_place_points(place);
    int64_t best = 9 * (5 - d.slot);  // 64 bits: points from the file may be anything
    for (int i = 0; i <= d.slot; i++) best += c.points[i];
    c.stage += 1;
    ChampStage next;
    menu_champ_stage(&next, c.stage);
    if (best < next.pass_mark) c.state = 2;
    menu_champ_save();
}

void menu_champ_test_start(int stage) {
    g_champ = ChampionshipState{};
    g_champ.stage = stage;
    g_champ.position[0] = 2;
    g_champ.points[0] = 7;
    g_champ.time[0] = 151.37f;
}

void menu_champ_new() { g_champ = ChampionshipState{}; }

void menu_champ_continue() {
    menu_champ_load();
    g_champ.stage = g_champ.resume_stage;
}

void menu_champ_choose_car(int car) {
    g_champ.car = car;
    menu_champ_save();
}

MenuChampAction menu_champ_act() {
    ChampionshipState &c = g_champ;
    const int s = c.stage;
    ChampStage d;
    menu_champ_stage(&d, s);
    switch (d.kind) {
    case 0:
        return MenuChampAction{1, d.slot, car_in_table(c.car)};
    case 3: {
        const int p = slot_ok(d.slot) ? c.position[d.slot] : -1;
        const bool goes_on = (p >= 1 && p <= 3) && c.state == 0 && (p == 1 || d.league < 3);
        if (goes_on && d.slot < 5) {
            c.resume_stage = s;
            c.stage = d.next;
        } else if (goes_on && menu_champ_points() >= d.pass_mark) {
            for (int &q : c.position) q = -1;
            c.stage = c.resume_stage = d.next;
        } else {
            c.stage = 52;
            c.resume_stage = s - 1;
        }
        menu_champ_save();
        return MenuChampAction{0, 0, 0};
    }
    case 1:
        if (d.league >= g_records.unlock_level) {
            rec_set_unlock_level(d.league + 1);
            rec_save();
        }
        c.resume_stage = s;
        c.stage = d.next;
        menu_champ_save();
        return MenuChampAction{0, 0, 0};
    default:
        if (s == 51) {
            rec_set_all_unlocked(1);
            rec_set_unlock_level(9);
            rec_save();
        }
        menu_champ_save();
        return MenuChampAction{2, 0, 0};
    }
}

void menu_champ_time_text(float seconds, char *out, int size) {
    const int whole = f2i(seconds);
    const int hundredths = f2i((seconds - (float)whole) * 100.0f);
    std::snprintf(out, (size_t)size, k_texts[CT_TIME], whole / 60, whole % 60, hundredths);
}

namespace {

void draw_standings(const ChampStage &d) {
    const ChampionshipState &c = g_champ;
    r_darken_rect(16, 36, 288, 136);
    r_darken_rect(16, 36, 288, 136);
    if (const char *title = text_line(d.text, 0)) font_center_text(2, title, 2, 0);
    const int heading_x[4] = {88, 28, 170, 246};
    for (int t = 0; t < 4; t++)
        if (const char *h = text_line(t, 0)) font_draw_text(heading_x[t], 48, h, 0, 15, 1);
    char buf[64];
    for (int i = 0; i < CHAMP_SLOTS; i++) {
        const int y = 62 + 14 * i;
        std::snprintf(buf, sizeof buf, k_texts[CT_NUMBER], i + 1);
        font_draw_text(38, y, buf, 0, 0, 1);
        if (c.position[i] == -1) {
            font_draw_text(88, y, k_texts[CT_NONE], 0, 0, 1);
            font_draw_text(140, y, k_texts[CT_NO_TIME], 0, 0, 1);
            font_draw_text(266, y, k_texts[CT_NONE], 0, 0, 1);
        } else if (c.state == 1 && i == d.slot) {
            font_draw_text(88, y, k_texts[CT_NEW_PLACE], 0, 0, 1);
            font_draw_text(140, y, k_texts[CT_NEW_TIME], 0, 0, 1);
            font_draw_text(266, y, k_texts[CT_NEW_POINTS], 0, 0, 1);
        } else {
            std::snprintf(buf, sizeof buf, k_texts[CT_NUMBER], c.position[i]);
            font_draw_text(88, y, buf, 0, 0, 1);
            menu_champ_time_text(c.time[i], buf, sizeof buf);
            font_draw_text(140, y, buf, 0, 0, 1);
            std::snprintf(buf, sizeof buf, k_texts[CT_NUMBER], c.points[i]);
            font_draw_text(266, y, buf, 0, 0, 1);
        }
    }
    const char *total = text_line(5, 0);
    std::snprintf(buf, sizeof buf, k_texts[CT_TOTAL], total ? total : "", menu_champ_points());
    const int w = font_draw_text(0, 0, buf, 0, 0, 0);
    font_draw_text(276 - w, 150, buf, 0, 0, 1);
    const char *mark = text_line(4, 0);
    std::snprintf(buf, sizeof buf, k_texts[CT_MARK], mark ? mark : "", d.pass_mark);
    font_center_text(174, buf, 0, 0);
}

}  // namespace

void menu_champ_draw(int frame_count, int scripted_picture) {
    ChampRun &r = g_run;
    ChampStage d;
    menu_champ_stage(&d, g_champ.stage);
    if (d.picture != r.picture_number) {
        const size_t size = (size_t)320 * 200 * g_geom.scale * g_geom.scale;
        if (!r.picture) r.picture = (uint8_t *)mem_alloc(size);
        char name[64];
        std::snprintf(name, sizeof name, "build/dec/GRAF/CHAMP%dL.PCX", d.picture);
        r.picture_ok = r.picture && pic_load_pcx_indexed(name, r.picture, r.palette);
        if (!r.picture_ok) std::fprintf(stderr, "note: no picture at %s\n", pic_hires_name(name));
        r.picture_number = d.picture;
    }
    if (r.picture_ok) {
        trk_set_palette(r.palette);
        r_blit_screen_picture(r.picture, 1);
    }
    if (d.kind == 3) {
        draw_standings(d);
    } else {
        const int h = font_height(d.font);
        for (int i = 0;; i++) {
            const char *line = text_line(d.text, i);
            if (!line) break;
            font_center_text(32 + i * h, line, d.font, 0);
        }
    }
    if (scripted_picture || (frame_count % 64) <= 35) {
        if (const char *line = menu_text_line(56)) font_center_text(190, line, 0, 0);
    }
}

const char *const *menu_champ_drawn_texts(int *count) {
    *count = CT_COUNT;
    return k_texts;
}

void menu_champ_reset_run() { g_run = ChampRun{}; }
