// The settings file "gravlin.cfg" and the frame's geometry for the run.
//
// Every run starts from the defaults and reads the file again; a change only
// lasts once cfg_save has written it back.  High resolution is protected by a
// start guard kept in the file: a high-resolution start that never showed a
// picture makes the next start fall back to low resolution.
#include "platform/settings.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/app.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "platform/saves.h"

Settings g_settings;
ScreenGeometry g_geom;

const char *const k_cfg_key_lines[CFG_ACTIONS] = {"key_accelerate", "key_brake",   "key_left",
                                                   "key_right",      "key_gear_up", "key_gear_down"};

namespace {

constexpr int kLineMax = 127;
constexpr int kWordMax = 63;
constexpr const char *kFile = "gravlin.cfg";
// The file written is under 1 KB: far more than any settings file needs.
constexpr size_t kFileLimit = 1u << 16;

const char *const k_detail_names[4] = {"low", "mid", "hi", "ultra"};

const char *const k_hires_game1[] = {
    "build/dec/GAME/GAMEH.FNT",  "build/dec/GAME/GAMEH.SPR", "build/dec/GAME/IMPLET_H.PKC",
    "build/dec/GRAF/MENUH.FNT",  "build/dec/GRAF/MENUH.SPR", "build/dec/GRAF/MENU1H.PCX",
    "build/dec/MAP1H/MAP1.UNR",
};
const char *const k_hires_game2[] = {"build/dec/MAP1H01/MAP1.UNR"};
constexpr int kWideFiles = 6;  // the first six of game 1's list

// The run's arguments, for the fall-back's restart.
struct CfgRun {
    int argc = 0;
    char **argv = nullptr;
};
CfgRun g_cfg;

// "%d" after a prefix: blanks, a sign, at least one digit; a number too big
// for an int saturates instead of being undefined.
bool match_int(const char *line, const char *prefix, int *out) {
    size_t n = std::strlen(prefix);
    if (std::strncmp(line, prefix, n) != 0) return false;
    const char *p = line + n;
    while (std::isspace((unsigned char)*p)) p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    if (!std::isdigit((unsigned char)*p)) return false;
    long long v = 0;
    for (; std::isdigit((unsigned char)*p); p++) {
        v = v * 10 + (*p - '0');
        if (v > (long long)INT_MAX + 1) v = (long long)INT_MAX + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    *out = (int)v;
    return true;
}

// "%63s" after a prefix: blanks, then up to 63 characters that are not.
bool match_word(const char *line, const char *prefix, char (&out)[kWordMax + 1]) {
    size_t n = std::strlen(prefix);
    if (std::strncmp(line, prefix, n) != 0) return false;
    const char *p = line + n;
    while (std::isspace((unsigned char)*p)) p++;
    int len = 0;
    while (p[len] && !std::isspace((unsigned char)p[len]) && len < kWordMax) len++;
    if (len == 0) return false;
    std::memcpy(out, p, (size_t)len);
    out[len] = 0;
    return true;
}

void raise_guard_at_exit_once() {
    if (app_once(ONCE_CFG_ATEXIT)) std::atexit(cfg_start_guard_at_exit);
}

}  // namespace

void cfg_reset_run() {
    g_settings = Settings{};
    g_geom = ScreenGeometry{};
    g_cfg = CfgRun{};
}

void cfg_keep_run_args(int argc, char **argv) {
    g_cfg.argc = argc;
    g_cfg.argv = argv;
}

int cfg_parse_line(const char *line) {
    Settings &s = g_settings;
    char word[kWordMax + 1];
    int v;
    int matched = 0;
    auto word_of = [&](const char *prefix) { return match_word(line, prefix, word) ? ++matched : 0; };
    auto int_of = [&](const char *prefix) { return match_int(line, prefix, &v) ? ++matched : 0; };
    if (word_of("resolution=")) s.resolution_high = std::strcmp(word, "high") == 0;
    if (int_of("difficulty=")) s.difficulty = clamp_to(v, 0, 3);
    if (int_of("laps=")) s.laps = v & 3;
    if (int_of("speech=")) s.speech = v != 0;
    if (int_of("music=")) s.music = v != 0;
    if (int_of("starting_high=")) s.starting_high = v != 0;
    if (int_of("game=")) s.game = v == 2 ? 2 : 1;
    if (word_of("detail=")) {
        for (int i = 0; i < 4; i++)
            if (std::strcmp(word, k_detail_names[i]) == 0) s.detail = i;
    }
    if (int_of("volume_cd=")) s.volume_cd = clamp_to(v, 0, 32767);
    if (int_of("volume_fx=")) s.volume_fx = clamp_to(v, 0, 32767);
    if (int_of("volume_mu=")) s.volume_mu = clamp_to(v, 0, 32767);
    for (int i = 0; i < CFG_ACTIONS; i++) {
        size_t n = std::strlen(k_cfg_key_lines[i]);
        if (std::strncmp(line, k_cfg_key_lines[i], n) != 0 || line[n] != '=') continue;
        const char *rest = line + n + 1;
        size_t len = std::strcspn(rest, "\r\n");
        if (len > (size_t)CFG_KEY_NAME_MAX - 1) len = CFG_KEY_NAME_MAX - 1;
        std::memcpy(s.key_names[i], rest, len);
        s.key_names[i][len] = 0;
        matched++;
    }
    return matched > 0;
}

namespace {

// One read of the settings file, and what it then takes; false when a
// damaged one read is no longer in its place, to be read again.
bool cfg_load_file(int tries) {
    g_settings = Settings{};
    SaveRead r;
    save_read(kFile, kFileLimit, &r);
    if (r.found == SAVE_UNREADABLE) {
        const char *kept = save_keep_damaged(kFile, r.id, tries);
        if (!kept) return false;
        std::fprintf(stderr, "gravlin: %s cannot be read (%s); the default settings are taken; %s\n", path_map(kFile),
                     save_unreadable_reason(r), kept);
        return true;
    }
    if (r.found != SAVE_READ) return true;
    // Each line is cut to 127 characters, the rest of a longer one skipped
    // (never taken for a line of its own).
    char line[kLineMax + 1];
    int settings_lines = 0;
    bool zero_byte = false, any_text = false;
    size_t at = 0;
    const std::vector<uint8_t> &b = r.bytes;
    while (at < b.size()) {
        int len = 0;
        for (; at < b.size() && b[at] != '\n'; at++) {
            if (b[at] == 0) zero_byte = true;
            if (!std::isspace(b[at])) any_text = true;
            if (len < kLineMax) line[len++] = (char)b[at];
        }
        at++;  // the line end
        line[len] = 0;
        settings_lines += cfg_parse_line(line);
    }
    // What was read stays; a damaged file is kept aside and the settings
    // read are written in its place.
    char why[160] = "";
    if (r.over_limit())
        std::snprintf(why, sizeof why, "is %llu bytes, more than settings take; only its first %zu are read",
                      (unsigned long long)r.size, kFileLimit);
    else if (zero_byte)
        std::snprintf(why, sizeof why, "is damaged (it holds zero bytes); the settings read from it are taken");
    else if (settings_lines == 0 && any_text)
        std::snprintf(why, sizeof why, "holds no settings line; the default settings are taken");
    if (!why[0]) return true;
    const char *kept = save_keep_damaged(kFile, r.id, tries);
    if (!kept) return false;
    std::fprintf(stderr, "gravlin: %s %s; %s\n", path_map(kFile), why, kept);
    cfg_save();
    return true;
}

}  // namespace

void cfg_load() {
    // A file another copy of the program put in place of a damaged one since
    // it was read is read in its turn.
    for (int tries = 1;; tries++)
        if (cfg_load_file(tries)) return;
}

int cfg_format(char *out, int size) {
    const Settings &s = g_settings;
    int n = 0;
    auto add = [&](const char *fmt, auto... args) {
        if (n < 0 || n >= size) return;
        int k = std::snprintf(out + n, (size_t)(size - n), fmt, args...);
        n = k < 0 ? -1 : n + k;
    };
    add("detail=%s\nresolution=%s\ndifficulty=%d\nlaps=%d\nspeech=%d\nmusic=%d\n", k_detail_names[s.detail & 3],
        s.resolution_high ? "high" : "low", s.difficulty, s.laps, s.speech, s.music);
    add("volume_cd=%d\nvolume_fx=%d\nvolume_mu=%d\n", s.volume_cd, s.volume_fx, s.volume_mu);
    for (int i = 0; i < CFG_ACTIONS; i++)
        if (s.key_names[i][0]) add("%s=%s\n", k_cfg_key_lines[i], s.key_names[i]);
    if (s.starting_high) add("starting_high=1\n");
    if (s.game == 2) add("game=2\n");
    if (n < 0) return 0;
    return n < size ? n : size - 1;
}

void cfg_save() {
    char text[1024];
    int n = cfg_format(text, sizeof text);
    path_write_atomic(kFile, text, (size_t)n);
}

void cfg_fallback_low(const char *reason) {
    std::fprintf(stderr, "high resolution: %s -- going back to low\n", reason);
    g_settings.resolution_high = 0;
    g_settings.starting_high = 0;
    cfg_save();
    env_set("GV_RES", "low");
    if (!app_in_run_loop() || g_cfg.argc <= 0 || !g_cfg.argv) std::exit(1);
    // The whole vector goes again, picture arguments included: a "--shot"
    // run cut to its first two arguments would become a race that never ends.
    app_restart_args(g_cfg.argc, g_cfg.argv);
}

void cfg_drop_start_guard() {
    g_settings.starting_high = 0;
    cfg_save();
}

void cfg_start_guard_at_exit() {
    // No record left means no home folder to write to (a test process).
    if (!app_record() || !g_settings.starting_high) return;
    g_settings.starting_high = 0;
    cfg_save();
}

void cfg_load_and_pick_resolution() {
    cfg_load();
    const char *names[CFG_ACTIONS];
    for (int i = 0; i < CFG_ACTIONS; i++) names[i] = g_settings.key_names[i];
    inp_load_bindings(names);

    ScreenGeometry &g = g_geom;
    g = ScreenGeometry{};
    if (env_get("GV_TALL")) g.tall_rows = env_int("GV_TALL", 0) != 0 ? 40 : 0;
    bool wide = env_get("GV_WIDE") && env_int("GV_WIDE", 0) != 0;
    const char *res = env_get("GV_RES");
    bool high = res ? std::strcmp(res, "high") == 0 : g_settings.resolution_high == 1;

    if (high) {
        g.tall_rows = 0;
        if (g_settings.starting_high && !res) cfg_fallback_low("the last start in it did not get as far as a picture");
        bool files = true;
        if (app_game() == 2) {
            for (const char *name : k_hires_game2) files = files && path_exists(name);
        } else {
            for (const char *name : k_hires_game1) files = files && path_exists(name);
        }
        if (!files || env_get("GV_RES_TESTFAIL")) {
            if (res) env_unset("GV_RES");
            cfg_fallback_low("its files are not there");
        }
        g.scale = 2;
        g.width = 640;
        g.height = 400;
        if (!res) {
            g_settings.starting_high = 1;
            cfg_save();
            raise_guard_at_exit_once();
        }
    } else if (wide) {
        const char *missing = nullptr;
        for (int i = 0; i < kWideFiles && !missing; i++)
            if (!path_exists(k_hires_game1[i])) missing = k_hires_game1[i];
        if (missing) {
            std::fprintf(stderr, "a wide picture needs %s: not there\n", missing);
        } else {
            g.scale = 2;
            g.vertical_divisor = 2;
            g.width = 640;
            g.height = 200;
        }
    }

    g.height += g.tall_rows;
    g.view_height = g.height;
    g.top_offset = g.tall_rows / 2;
    float eye = (float)env_switch_real("GV_EYE", 0.65);
    g.horizon = (float)g.height * eye;
    g.clip_x0 = 0;
    g.clip_x1 = g.width;
    g.clip_y0 = 0;
    g.clip_y1 = g.height;
}

void cfg_set_choices(const CfgChoices &c) {
    g_settings.detail = c.detail;
    g_settings.difficulty = c.difficulty;
    g_settings.laps = c.laps;
    g_settings.speech = c.speech;
    g_settings.music = c.music;
}

void cfg_set_resolution(int32_t high) {
    g_settings.starting_high = 0;
    g_settings.resolution_high = high;
}

void cfg_set_game(int32_t game) { g_settings.game = game; }

void cfg_set_volume(CfgVolume which, int32_t volume) {
    switch (which) {
    case CFG_VOLUME_CD: g_settings.volume_cd = volume; break;
    case CFG_VOLUME_FX: g_settings.volume_fx = volume; break;
    case CFG_VOLUME_MU: g_settings.volume_mu = volume; break;
    }
}

void geom_set_view(int32_t view_height, float horizon) {
    g_geom.view_height = view_height;
    g_geom.horizon = horizon;
}

void geom_set_clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    g_geom.clip_x0 = x0;
    g_geom.clip_x1 = x1;
    g_geom.clip_y0 = y0;
    g_geom.clip_y1 = y1;
}

void geom_set_top_offset(int32_t rows) { g_geom.top_offset = rows; }
