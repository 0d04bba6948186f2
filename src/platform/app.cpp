// Program start, the application record and the run loop.
#include "platform/app.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/saves.h"

// Start-up state: made once, never reset between runs.
static AppRecord *g_app = nullptr;
static int g_console = 0;
static int g_in_run_loop = 0;
static void (*g_run_end[8])() = {};  // what app_at_run_end registered
static int g_run_end_count = 0;
// SIGINT and SIGTERM come in, the event queue takes them; a quit of the
// queue's own (the window closed) was taken.
static std::atomic<int> g_quit_signals{0};
static int g_quit_signals_taken = 0;
static int g_quit_taken = 0;
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

static const char k_usage[] =
    "Gravlin 0.6.0b -- Tarvok (1995) and Tarvok 2 for Linux.  It needs a copy of the original\n"
    "game: put the game's folder next to the program as \"tarvok\" or \"tarvok2\" (or name it\n"
    "with -data).\n"
    "\n"
    "USAGE\n"
    "  %s [options]                     the game: intro, menu, races\n"
    "  %s [options] build/dec/MAPn n    straight into a race on track n: 1 to 6 (Tarvok 2: 1 to 7)\n"
    "  %s [options] build/dec/MAPnI n   the same track driven the other way (Tarvok 2 has none)\n"
    "  %s ... --shot FILE [t]           save one picture (PPM) from sample t of the lap and leave\n"
    "\n"
    "OPTIONS\n"
    "  -h, --help     this text\n"
    "  --version      the version, and nothing else\n"
    "  -data DIR      your copy of the game: the folder that holds its DATA and GFX folders\n"
    "                 default: $GRAVLIN_DATA, ./tarvok, <program>/tarvok\n"
    "                 (a folder of files already unpacked with tools/extract.sh works too)\n"
    "  -game N        1 = Tarvok, 2 = Tarvok 2.  Default: the one whose files are found\n"
    "                 (./tarvok, ./tarvok2); both found: a first page chooses (the last\n"
    "                 choice lit); -data DIR names either game's folder\n"
    "  -res low|high  320 x 200 or 640 x 400 for this run (Tarvok 2's high is STARTH.EXE's);\n"
    "                 the one kept is RESOLUTION on either game's OPTIONS page, in gravlin.cfg\n"
    "  -home DIR      where settings and saves are kept\n"
    "                 default: $GRAVLIN_HOME, this directory if it already holds them,\n"
    "                 else ~/.config/gravlin\n"
    "  -d             developer mode: walk / fly round the track, inspection keys\n"
    "\n"
    "\"build/dec/MAPn\" is only a name for track n: it is found in the game's folder, wherever that is.\n"
    "Nothing has to be unpacked: the game's own files are read as they are.\n"
    "\n"
    "IN TARVOK'S MENU\n"
    "  UP / DOWN      choose a line           LEFT / RIGHT  change an option, the car, the track\n"
    "  ENTER          go on                   ESC           back (on the first page: leave)\n"
    "  F12            a picture of the page (menu_page.ppm)\n"
    "  OPTIONS has: DETAIL (LOW, MID, HI as the original; ULTRA draws much further),\n"
    "  RESOLUTION (320x200 or 640x400), difficulty, laps, speech, music, records.\n"
    "\n"
    "IN TARVOK 2'S MENU\n"
    "  LEFT / RIGHT   the next choice: the room's stations, a car, a track, a league\n"
    "  UP / DOWN      choose a line           ENTER  go on      ESC  back (on the title page: leave)\n"
    "  F12            a picture of the page (menu_shot.ppm)\n"
    "  OPTIONS (the room's last station) has: gearbox, resolution, detail, laps, level, link,\n"
    "  ghost, damage, music, and the records and replays.\n"
    "  GV_T2PLAINMENU=1 gives the port's plain menu instead: UP / DOWN a line, LEFT / RIGHT its\n"
    "  value, ENTER race, ESC leave.\n"
    "\n"
    "IN A RACE (both games)\n"
    "  UP / DOWN      accelerate / brake      LEFT / RIGHT  steer\n"
    "  ALT / CTRL     gear up / down (cars with manual transmission); A / Z do the same\n"
    "                 (these six are the game's own CONFIG/CONTROLS.CFG; to change one, a line\n"
    "                 in gravlin.cfg: key_accelerate= key_brake= key_left= key_right=\n"
    "                 key_gear_up= key_gear_down=  with a key's name, such as  key_brake=Space)\n"
    "Game controller (in a race):\n"
    "  left stick     steer                   right / left trigger   accelerate / brake\n"
    "  d-pad          steer                   A / B                  accelerate / brake\n"
    "  shoulders      gear up (right) / down (left)      Y  change view\n"
    "  START = ENTER, BACK = ESC; in the menus the d-pad or stick moves, A chooses, B goes back\n"
    "  F5             FPS counter            F11 full screen (in a Tarvok 2 replay: the next car)\n"
    "  F12            screenshot (shot_NNN.ppm)\n"
    "\n"
    "IN A TARVOK RACE\n"
    "  C              next view              F1 bumper cam  F2 cockpit  F3 near chase  F4 far chase\n"
    "  M              radar zoom             P   the CD player (music and volumes)\n"
    "  BACKSPACE      back onto the road     ESC leave the race (it asks first)\n"
    "\n"
    "IN A TARVOK 2 RACE\n"
    "  C              next view              F1 .. F4  the four views\n"
    "  M (or R)       the mirror (X on the game controller)     P   pause\n"
    "  ESC            the pause panel: resume, race again, the CD player, quit (UP / DOWN,\n"
    "                 ENTER; in the CD player LEFT / RIGHT and ENTER, ESC back to the race)\n"
    "  at the end     LEFT / RIGHT and ENTER: watch the replay, race again or leave\n"
    "  in a replay    F9 the trackside cameras, F11 the next car, ESC skips to its end\n"
    "\n"
    "FILES IT KEEPS (in the home directory)\n"
    "  gravlin.cfg        settings (both games), the game chosen last\n"
    "  gravlin.log        the messages, when there is no console to show them\n"
    "  gravlin.ghosts/    time-attack ghosts of both games\n"
    "  Tarvok:   gravlin.records   best times, name, what is unlocked\n"
    "            gravlin.champ     championship      gravlin.replays/   replays of record races\n"
    "  Tarvok 2: gravlin.t2choice  the menu's choices and set-ups\n"
    "            gravlin.t2records best times        gravlin.t2replays/ the last race's replay\n"
    "                                                                   and those of record races\n"
    "            gravlin.t2setup   the plain menu's car set-ups\n"
    "            gravlin.t2champ   the plain menu's league: the leagues opened\n"
    "\n"
    "TARVOK 2'S MUSIC is its CD's audio tracks: put them, as files, in the game's folder's\n"
    "  music folder (or the game's folder, or the home's music folder), named track_02.ogg ..\n"
    "  track_09.ogg -- .mp3 or .wav do as well.  Track 2 is the menu's; the races' are 3 to 9.\n"
    "\n"
    "SWITCHES FOR ONE RUN (environment variables)\n"
    "  GV_RES=low|high    GV_DETAIL=0..3    GV_LAPS=n    GV_DIFF=0..3    GV_CAR=n\n"
    "  GV_MODE=cones|slalom|attack    GV_NOINTRO=1    GV_NOMUSIC=1    GV_NOSOUND=1\n"
    "  GV_T2PLAINMENU=1   Tarvok 2 with the port's plain menu instead of the game's own\n";

AppRecord *app_record() { return g_app; }

AppRecord *app_make_record_for_test() {
    if (!g_app) g_app = (AppRecord *)std::calloc(1, sizeof(AppRecord));
    return g_app;
}

void app_free_record_for_test() {
    if (!g_app) return;
    pak_cache_clear();
    std::free(g_app);
    g_app = nullptr;
}

// --- Accessors ---

int app_run_argc() {
    if (!g_app) return 0;
    return g_app->restart_requested ? g_app->restart_argc : g_app->start_argc;
}

char **app_run_argv() {
    if (!g_app) return nullptr;
    if (!g_app->restart_requested) return g_app->start_argv;
    return g_app->restart_argc > 3 ? g_app->restart_long_argv : g_app->restart_argv;
}

int app_restart_requested() { return g_app ? g_app->restart_requested : 0; }

void app_restart_clear() {
    if (g_app) g_app->restart_requested = 0;
}

int app_request_restart(int argc, const char *first, const char *second) {
    if (!g_app) return 0;
    // The vector has four slots: argv[0], two arguments and the end.
    if (argc < 0) argc = 0;
    if (argc > 3) argc = 3;
    AppRecord *a = g_app;
    a->restart_argv[0] = a->start_argv[0];
    // Either source may be either restart text (a run restarting with its
    // own arguments, in any order): both are copied out before either text
    // is written.  A missing argument below argc would leave a stale
    // pointer; it becomes the empty text instead.
    const char *args[2] = {first, second};
    char copies[2][APP_DIR_MAX];
    for (int i = 0; i < 2; i++) std::snprintf(copies[i], APP_DIR_MAX, "%s", args[i] ? args[i] : "");
    std::memcpy(a->restart_text, copies, sizeof copies);
    for (int i = 0; i < 2; i++) a->restart_argv[i + 1] = a->restart_text[i];
    a->restart_argv[argc] = nullptr;
    for (int i = argc + 1; i < 4; i++) a->restart_argv[i] = nullptr;
    a->restart_argc = argc;
    a->restart_requested = argc > 0;
    return a->restart_requested;
}

void app_restart(int argc, const char *first, const char *second) {
    app_request_restart(argc, first, second);
    throw AppRestartJump{};
}

int app_request_restart_args(int argc, char *const *argv) {
    if (!g_app) return 0;
    if (argc > APP_MAX_RESTART_ARGS) argc = APP_MAX_RESTART_ARGS;
    const char *arg1 = argc > 1 ? argv[1] : nullptr;
    const char *arg2 = argc > 2 ? argv[2] : nullptr;
    if (argc <= 3) return app_request_restart(argc, arg1, arg2);
    // The vector may point into the texts being written: copy it out first.
    AppRecord *a = g_app;
    char more[APP_MAX_RESTART_ARGS - 3][APP_DIR_MAX];
    for (int i = 3; i < argc; i++) std::snprintf(more[i - 3], APP_DIR_MAX, "%s", argv[i] ? argv[i] : "");
    app_request_restart(3, arg1, arg2);
    std::memcpy(a->restart_more, more, sizeof more);
    a->restart_long_argv[0] = a->restart_argv[0];
    a->restart_long_argv[1] = a->restart_text[0];
    a->restart_long_argv[2] = a->restart_text[1];
    for (int i = 3; i < argc; i++) a->restart_long_argv[i] = a->restart_more[i - 3];
    for (int i = argc; i <= APP_MAX_RESTART_ARGS; i++) a->restart_long_argv[i] = nullptr;
    a->restart_argc = argc;
    return a->restart_requested;
}

void app_restart_args(int argc, char *const *argv) {
    app_request_restart_args(argc, argv);
    throw AppRestartJump{};
}

int app_in_run_loop() { return g_in_run_loop; }

static void on_quit_signal(int) { g_quit_signals.fetch_add(1, std::memory_order_relaxed); }

static void catch_quit_signals() {
    // The media layer turns these into quits itself only once it has
    // started, and leaves a handler already there alone: from the start
    // on, this one stands in for its own.  Interrupted calls are restarted,
    // so that no read or write fails for a signal.
    struct sigaction on = {};
    on.sa_handler = on_quit_signal;
    sigemptyset(&on.sa_mask);
    sigaddset(&on.sa_mask, SIGINT);
    sigaddset(&on.sa_mask, SIGTERM);
    on.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction was = {};
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_DFL && !(was.sa_flags & SA_SIGINFO))
            sigaction(sig, &on, nullptr);
    }
}

int app_take_quit_signal() {
    if (g_quit_signals.load(std::memory_order_relaxed) == g_quit_signals_taken) return 0;
    g_quit_signals_taken++;
    return 1;
}

void app_note_quit() { g_quit_taken = 1; }

int app_quit_signals_end_it() {
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction was = {};
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == on_quit_signal) std::signal(sig, SIG_DFL);
    }
    return g_quit_signals.load(std::memory_order_relaxed) != 0;
}

int app_quit_asked() { return g_quit_taken || g_quit_signals.load(std::memory_order_relaxed) != 0; }

void app_at_run_end(void (*fn)()) {
    if (!fn) return;
    for (int i = 0; i < g_run_end_count; i++)
        if (g_run_end[i] == fn) return;
    if (g_run_end_count < (int)(sizeof g_run_end / sizeof g_run_end[0])) g_run_end[g_run_end_count++] = fn;
}

void *app_slot_get(int n) { return g_app ? g_app->slots[n & 15] : nullptr; }

void app_slot_set(int n, void *object) {
    if (g_app) g_app->slots[n & 15] = object;
}

int app_once(int bit) {
    if (!g_app) return 0;
    bit &= 127;
    uint32_t mask = 1u << (bit & 31);
    uint32_t &word = g_app->once_bits[bit >> 5];
    if (word & mask) return 0;
    word |= mask;
    return 1;
}

int app_tell_once(const char *key) {
    if (!g_app || !key) return 1;
    uint64_t h = 14695981039346656037ull;  // FNV-1a of the text
    for (const char *p = key; *p; p++) h = (h ^ (uint8_t)*p) * 1099511628211ull;
    if (h == 0) h = 1;
    for (uint64_t &told : g_app->told_once) {
        if (told == h) return 0;
        if (told == 0) {
            told = h;
            return 1;
        }
    }
    return 1;
}

int app_developer_mode() { return g_app ? g_app->developer : 0; }
int app_game() { return g_app ? g_app->game : 1; }
int app_both_games() { return g_app ? g_app->both_games : 0; }
const char *app_data_dir() { return g_app ? g_app->data_dir : "build/dec"; }
const char *app_home_dir() { return g_app ? g_app->home_dir : "."; }
int app_console_in_use() { return g_console; }

void app_switch_game(int game) {
    AppRecord *a = g_app;
    if (!a || !a->both_games || (game != 1 && game != 2) || game == a->game) return;
    char tmp[APP_DIR_MAX];
    std::snprintf(tmp, sizeof tmp, "%s", a->data_dir);
    std::snprintf(a->data_dir, sizeof a->data_dir, "%s", a->other_data_dir);
    std::snprintf(a->other_data_dir, sizeof a->other_data_dir, "%s", tmp);
    a->game = game;
    app_set_data_folders();
    pak_cache_clear();
    pak_check_game_data();
}

// --- Start-up ---

const char *app_option_takes(const char *option) {
    if (!option) return "";
    if (std::strcmp(option, "-data") == 0) return "the game's folder (-data DIR)";
    if (std::strcmp(option, "-home") == 0) return "the folder for settings and saves (-home DIR)";
    if (std::strcmp(option, "-game") == 0) return "1 or 2 (Tarvok, Tarvok 2)";
    if (std::strcmp(option, "-res") == 0) return "low or high";
    if (std::strcmp(option, "--shot") == 0) return "a picture's file name (--shot FILE [t])";
    return "a value";
}

const char *app_echo(const char *text, char *out) {
    if (!text) text = "";
    const size_t keep = APP_ECHO_MAX - 4;
    if (std::strlen(text) <= keep) std::snprintf(out, APP_ECHO_MAX, "%s", text);
    else std::snprintf(out, APP_ECHO_MAX, "%.*s...", (int)keep, text);
    return out;
}

int app_game_number(const char *value) {
    if (value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "2") == 0)) return value[0] - '0';
    return 0;
}

namespace {

bool is_number(const char *text) {
    double v = 0;
    return env_parse_real(text, &v) != 0;
}

bool known_option(const char *a) {
    for (const char *o : {"-d", "-data", "-home", "-game", "-res", "--shot", "--version", "--help", "-h", "-help"})
        if (std::strcmp(a, o) == 0) return true;
    return false;
}

// Whether `value` can be the value of `option`.  A folder's or a picture's
// name that begins with "-" is another option more often than a name (a
// folder of that name is written ./-name), and an empty picture name names
// nothing; a number or a word may begin with "-" ("-game -1" is a value
// -game does not take, said as such).
bool takes(const char *option, const char *value) {
    if (std::strcmp(option, "-game") == 0 || std::strcmp(option, "-res") == 0)
        return value[0] != '-' || is_number(value);
    if (std::strcmp(option, "--shot") == 0 && !value[0]) return false;
    return value[0] != '-';
}

}  // namespace

int app_game_tracks(int game) { return game == 2 ? 7 : 6; }

namespace {

// The track a race's folder word names: "build/dec/MAP" and a number as
// "%d" writes it, "I" after it for the track driven the other way; 0 when
// the word is no such folder.
int folder_track(const char *word, bool *reversed) {
    static const char k_prefix[] = "build/dec/MAP";
    if (std::strncmp(word, k_prefix, sizeof k_prefix - 1) != 0) return 0;
    const char *p = word + sizeof k_prefix - 1;
    if (*p < '1' || *p > '9') return 0;
    int track = 0;
    while (*p >= '0' && *p <= '9' && track < 1000) track = track * 10 + (*p++ - '0');
    *reversed = *p == 'I';
    if (*reversed) p++;
    return *p ? 0 : track;
}

// Why a word is not a number a picture's value can be (a lap sample, a
// height), or null when it is one.  The driver takes each as a float: one
// past a float's range would be an infinite sample or height.
const char *not_a_real(const char *word) {
    char *end = nullptr;
    const double v = std::strtod(word, &end);
    if (end == word || std::isnan(v)) return "is not a number";
    while (*end == ' ' || *end == '\t') end++;
    if (*end) return "is not a number";
    return std::fabs(v) > FLT_MAX ? "is too large" : nullptr;
}

// A refusal's line into `out`: 1.
[[gnu::format(printf, 3, 4)]] int refuse(char *out, int size, const char *fmt, ...) {
    va_list values;
    va_start(values, fmt);
    std::vsnprintf(out, (size_t)size, fmt, values);
    va_end(values);
    return 1;
}

}  // namespace

int app_check_race_args(int argc, char *const *kept, int game, char *out, int size) {
    if (argc <= 1) return 0;  // a front-end run
    const char *name = game == 2 ? "Tarvok 2" : "Tarvok";
    const int tracks = app_game_tracks(game);
    char echo[APP_ECHO_MAX];
    // The driver reads a picture only from the fourth argument on: "--shot"
    // anywhere else would be a track folder, a track number or nothing.
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(kept[i], "--shot") == 0 && i != 3)
            return refuse(out, size,
                          "--shot comes after a race's track folder and number: build/dec/MAPn n --shot FILE [t]");
    }
    int track = 0;
    if (argc >= 3 && !(env_parse_int(kept[2], &track) && track >= 1 && track <= tracks))
        return refuse(out, size,
                      "the track number \"%s\" is not one of %s's tracks; it takes 1 to %d (build/dec/MAPn n)",
                      app_echo(kept[2], echo), name, tracks);
    // The folder's files are named by the track number: a folder of another
    // form, another track or a way the game does not have would be looked
    // for under names it never has.
    bool reversed = false;
    const int folder = folder_track(kept[1], &reversed);
    if (folder < 1 || folder > tracks || (reversed && game == 2)) {
        if (game == 2)
            return refuse(out, size,
                          "the track folder \"%s\" is not one of %s's; it takes build/dec/MAPn, n 1 to %d (%s has no "
                          "reversed tracks)",
                          app_echo(kept[1], echo), name, tracks, name);
        return refuse(out, size,
                      "the track folder \"%s\" is not one of %s's; it takes build/dec/MAPn, or build/dec/MAPnI the "
                      "other way, n 1 to %d",
                      app_echo(kept[1], echo), name, tracks);
    }
    const char *way = reversed ? "I" : "";
    if (argc < 3)
        return refuse(out, size, "the track folder \"%s\" needs its track number after it: build/dec/MAP%d%s %d",
                      kept[1], folder, way, folder);
    if (folder != track)
        return refuse(out, size,
                      "the track folder \"%s\" is not track %d's; it takes build/dec/MAP%d%s (build/dec/MAPn n, the "
                      "same n twice)",
                      kept[1], track, track, way);
    // After the folder and the number only a picture: "--shot" FILE and,
    // if given, the lap sample, the camera's height and the record run.
    if (argc > 3 && std::strcmp(kept[3], "--shot") != 0)
        return refuse(out, size,
                      "nothing takes \"%s\" after the race's track folder and number; a race takes build/dec/MAPn n "
                      "[--shot FILE [t]]",
                      app_echo(kept[3], echo));
    if (argc > 5) {
        if (const char *why = not_a_real(kept[5]))
            return refuse(out, size, "the lap sample \"%s\" %s; it takes a sample of the lap, a number (--shot FILE t)",
                          app_echo(kept[5], echo), why);
    }
    if (argc > 6) {
        if (const char *why = not_a_real(kept[6]))
            return refuse(out, size, "the camera height \"%s\" %s; it takes a number (--shot FILE t height)",
                          app_echo(kept[6], echo), why);
    }
    int run = 0;
    if (argc > 7 && !(env_parse_int(kept[7], &run) && run >= 0 && run <= 3))
        return refuse(out, size,
                      "the record run \"%s\" is none of 0 to 3; it takes 0 or 1 (that run's pieces), 2 (no "
                      "scene) or 3 (all)",
                      app_echo(kept[7], echo));
    if (argc > 8)
        return refuse(out, size,
                      "nothing takes \"%s\" after a picture's record run; --shot takes FILE [t [height [run]]]",
                      app_echo(kept[8], echo));
    return 0;
}

void app_parse_args(int argc, char **argv, StartOptions *o) {
    *o = StartOptions{};
    o->kept_argv[0] = argc > 0 ? argv[0] : nullptr;
    o->kept_argc = 1;
    auto ignore = [o](const char *option, const char *value) {
        if (o->ignored_count >= APP_IGNORED_MAX) return;
        o->ignored[o->ignored_count][0] = option;
        o->ignored[o->ignored_count++][1] = value;
    };
    for (int i = 1; i < argc && o->kept_argc < APP_MAX_START_ARGS; i++) {
        const char *a = argv[i];
        const bool takes_value = std::strcmp(a, "-data") == 0 || std::strcmp(a, "-home") == 0 ||
                                 std::strcmp(a, "-game") == 0 || std::strcmp(a, "-res") == 0;
        const bool shot = std::strcmp(a, "--shot") == 0;
        const bool has_value = i + 1 < argc && (!(takes_value || shot) || takes(a, argv[i + 1]));
        // An option without its value would be kept as a track folder
        // ("-home" at the end of the line read as a race's folder), or take
        // the next option as its value ("-home -game 1" a folder "-game"):
        // it ends the start instead.  "--shot" without its file likewise,
        // or it would give a race that never ends.
        if (!has_value && (takes_value || shot)) {
            if (!o->missing) o->missing = a;
            if (i + 1 < argc && !argv[i + 1][0]) i++;  // an empty name is the missing one, no argument
            continue;
        }
        // Any other argument that begins with "-" and is no number is an
        // option this program does not have, never a track folder.  In the
        // track folder's place (the first argument kept) a number is none
        // either: "-5" would be looked for as a folder "-5", where a folder
        // of that name is written ./-5.  Numbers further on are values: the
        // track number (refused with its own line when the game has no such
        // track) and the lap sample, height and record run after "--shot".
        const bool folder_place = o->kept_argc == 1;
        if (a[0] == '-' && !known_option(a) && (!is_number(a) || folder_place)) {
            if (!o->unknown) o->unknown = a;
            continue;
        }
        if (std::strcmp(a, "-d") == 0) {
            o->developer = 1;
        } else if (std::strcmp(a, "-data") == 0) {
            o->data = argv[++i];
        } else if (std::strcmp(a, "-home") == 0) {
            o->home = argv[++i];
        } else if (std::strcmp(a, "-game") == 0) {
            const char *v = argv[++i];
            if (!(o->game = app_game_number(v))) ignore(a, v);
        } else if (std::strcmp(a, "-res") == 0) {
            const char *v = argv[++i];
            if (std::strcmp(v, "high") == 0 || std::strcmp(v, "low") == 0) o->res = v;
            else ignore(a, v);
        } else {
            o->kept_argv[o->kept_argc++] = argv[i];
            // The picture's file is kept with it, whatever it is.
            if (shot && o->kept_argc < APP_MAX_START_ARGS) o->kept_argv[o->kept_argc++] = argv[++i];
        }
    }
    o->kept_argv[o->kept_argc] = nullptr;
}

int app_choose_home(const char *option, EnvLookup env, int cwd_has_saves, char *out, int size) {
    // A folder that does not fit is refused whole, never cut: a cut name
    // is another folder, outside the one the user named.
    auto put = [&](const char *fmt, const char *v) {
        const int n = std::snprintf(out, (size_t)size, fmt, v);
        if (n >= 0 && n < size) return 1;
        if (size > 0) out[0] = 0;
        return 0;
    };
    // An empty -home or GRAVLIN_HOME is unset, as the XDG rule has it: an
    // empty folder would put the settings and the log into the root.
    if (option && *option) return put("%s", option);
    const char *v = env("GRAVLIN_HOME");
    if (v && *v) return put("%s", v);
    if (cwd_has_saves) return put("%s", ".");
    // APPDATA is a Windows folder; here the XDG rule holds.
    v = env("XDG_CONFIG_HOME");
    if (v && *v) return put("%s/gravlin", v);
    v = env("HOME");
    if (v && *v) return put("%s/.config/gravlin", v);
    return put("%s", ".");
}

// A console is in use when standard output is a terminal, a pipe or a
// regular file; a closed stream, /dev/null or a socket (a desktop launcher)
// sends the messages to the log instead.
static int console_detect() {
    if (isatty(1)) return 1;
    struct stat st;
    if (fstat(1, &st) != 0) return 0;
    return S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode);
}

static void exe_folder(char *out, size_t size) {
    char path[600];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0 || n >= (ssize_t)sizeof path - 1) {
        std::snprintf(out, size, ".");
        return;
    }
    path[n] = 0;
    char *slash = std::strrchr(path, '/');
    if (!slash) {
        std::snprintf(out, size, ".");
        return;
    }
    *slash = 0;
    std::snprintf(out, size, "%s", path[0] ? path : "/");
}

static int file_exists(const char *name) {
    struct stat st;
    return stat(name, &st) == 0;
}

static const char *plain_getenv(const char *name) { return std::getenv(name); }

// Both streams on one file description, appending, so that neither ever
// writes over the other's lines.  The log starts empty at every start as a
// new file made as a save's temporary is and renamed into place: whatever
// stood at its name (a link to a file elsewhere included) is replaced,
// never written through, and it keeps the old log's mode.
static void open_log() {
    int error = 0;
    int fd = path_open_new_file("gravlin.log", &error);
    if (fd >= 0 && fcntl(fd, F_SETFL, O_APPEND) != 0) {
        error = errno;
        close(fd);
        fd = -1;
    }
    if (fd < 0) {
        std::fprintf(stderr, "gravlin: cannot write %s (%s); the messages have no log\n", path_map("gravlin.log"),
                     path_write_reason(error));
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(fd, 1);
    dup2(fd, 2);
    if (fd > 2) close(fd);
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stderr, nullptr, _IONBF, 0);
}

// The program's name as the usage gives it: argv[0] after its last '/'.
static const char *program_name(int argc, char **argv) {
    const char *prog = (argc > 0 && argv[0]) ? argv[0] : "gravlin";
    const char *slash = std::strrchr(prog, '/');
    return slash ? slash + 1 : prog;
}

// An option without its value, an unknown option, a track the game does not
// have, or a folder too long to keep: one line and the end of the start,
// before anything is made or opened.
[[noreturn]] static void refuse_start(const char *line) {
    std::fprintf(stderr, "gravlin: %s\n", line);
    std::exit(1);
}

static void refuse_long_folder(const char *what, const char *folder, int most) {
    char echo[APP_ECHO_MAX], line[256];
    std::snprintf(line, sizeof line, "the %s \"%s\" is too long (%zu characters; at most %d)", what,
                  app_echo(folder, echo), std::strlen(folder), most);
    refuse_start(line);
}

// Values that options and switches do not take: a note each (into the log
// when there is one).
static void say_start_notes(const StartOptions &o, const char *env_game_ignored) {
    for (int i = 0; i < o.ignored_count; i++) {
        char echo[APP_ECHO_MAX];
        std::fprintf(stderr, "gravlin: note: %s \"%s\" is ignored; it takes %s\n", o.ignored[i][0],
                     app_echo(o.ignored[i][1], echo), app_option_takes(o.ignored[i][0]));
    }
    if (env_game_ignored) {
        char echo[APP_ECHO_MAX];
        std::fprintf(stderr, "gravlin: note: GRAVLIN_GAME=\"%s\" is ignored; it takes %s\n",
                     app_echo(env_game_ignored, echo), app_option_takes("-game"));
    }
    env_check_switches();
}

[[noreturn]] static void refuse_no_game(const char *folder) {
    std::printf("Checking game data ... FAILED\n");
    std::fprintf(stderr,
                 "gravlin: no game at \"%s\".\nSay where your copy of Tarvok is with -data DIR "
                 "(the folder that holds its DATA and\nGFX folders), or put it next to the "
                 "program as \"tarvok\".\n",
                 folder);
    app_show_error(
        "The game was not found.\n\nGravlin needs a copy of the original Tarvok: put the "
        "game's folder (the one that holds DATA and GFX) next to gravlin.exe, named "
        "\"tarvok\".");
    std::exit(1);
}

int app_startup(int argc, char **argv) {
    // A file-size limit (ulimit -f) makes a write fail with "file too
    // large", said as every failed write is, instead of killing the game.
    std::signal(SIGXFSZ, SIG_IGN);
    catch_quit_signals();
    g_console = console_detect();
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stderr, nullptr, _IONBF, 0);

    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Gravlin %s\n", GRAVLIN_VERSION);
            std::exit(0);
        }
    }
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 ||
            std::strcmp(argv[i], "-help") == 0) {
            const char *prog = program_name(argc, argv);
            std::printf(k_usage, prog, prog, prog, prog);
            std::exit(0);
        }
    }

    g_app = (AppRecord *)std::calloc(1, sizeof(AppRecord));
    if (!g_app) std::exit(1);
    AppRecord *a = g_app;

    const char *env_data = std::getenv("GRAVLIN_DATA");
    // Taken as -game is: "1" or "2", anything else noted (an empty one is unset).
    const char *env_game = std::getenv("GRAVLIN_GAME");
    const int env_game_n = app_game_number(env_game);
    const bool env_game_ignored = env_game && *env_game && !env_game_n;

    StartOptions o;
    app_parse_args(argc, argv, &o);
    if (o.missing) {
        char line[256];
        std::snprintf(line, sizeof line, "%s needs a value: %s", o.missing, app_option_takes(o.missing));
        refuse_start(line);
    }
    if (o.unknown) {
        char line[256], echo[APP_ECHO_MAX];
        std::snprintf(line, sizeof line, "unknown option %s; %s --help lists the options", app_echo(o.unknown, echo),
                      program_name(argc, argv));
        refuse_start(line);
    }
    a->developer = o.developer;
    a->start_argc = o.kept_argc;
    for (int i = 0; i < 16; i++) a->start_argv[i] = o.kept_argv[i];
    if (!a->start_argv[0]) a->start_argv[0] = (char *)"gravlin";
    if (o.res) env_set("GV_RES", o.res);

    exe_folder(a->exe_dir, sizeof a->exe_dir);

    int requested = o.game ? o.game : env_game_n;
    const char *given = o.data ? o.data : env_data;
    if (given && std::strlen(given) > (size_t)APP_DATA_MAX) refuse_long_folder("game folder", given, APP_DATA_MAX);
    GameChoice choice;
    app_choose_game_folder(given, requested, a->exe_dir, &choice);
    std::snprintf(a->data_dir, sizeof a->data_dir, "%.700s", choice.folder);
    a->game = choice.game;
    a->both_games = choice.both_games;
    std::snprintf(a->other_data_dir, sizeof a->other_data_dir, "%s", choice.other_folder);
    app_set_data_folders();

    // Before anything is made: a track the game does not have would be
    // looked for under a name it never has.
    if (char line[256]; app_check_race_args(o.kept_argc, o.kept_argv, a->game, line, sizeof line)) refuse_start(line);

    int has_saves = file_exists("gravlin.cfg") || file_exists("gravlin.records") ||
                    file_exists("gravlin.champ");
    if (!app_choose_home(o.home, plain_getenv, has_saves, a->home_dir, APP_HOME_MAX + 1)) {
        std::vector<char> wanted(1u << 16);
        app_choose_home(o.home, plain_getenv, has_saves, wanted.data(), (int)wanted.size());
        refuse_long_folder("home folder", wanted[0] ? wanted.data() : "(longer than 65535)", APP_HOME_MAX);
    }

    // A start refused for its game makes nothing: the game's folder and its
    // containers are checked before the home folder and the log are made.
    // With a console the notes and the check are said as they happen; the
    // log gets them once it is there.
    if (g_console) say_start_notes(o, env_game_ignored ? env_game : nullptr);
    if (!path_is_dir(a->data_dir)) refuse_no_game(a->data_dir);
    if (g_console) pak_check_say_head();
    DataCheckResult check;
    pak_check_lists(a->game == 2 ? 2 : 1, &check);
    if (check.failures) {
        if (!g_console) pak_check_say_head();
        pak_check_say_result(check);  // the end of the start
    }

    if (std::strcmp(a->home_dir, ".") != 0) {
        char parent[APP_DIR_MAX];
        std::snprintf(parent, sizeof parent, "%s", a->home_dir);
        char *slash = std::strrchr(parent, '/');
        if (slash && slash != parent) {
            *slash = 0;
            mkdir(parent, 0755);
        }
        mkdir(a->home_dir, 0755);
    }

    // What a save cut short by a crash left behind (saves.h).
    saves_remove_stale_temporaries();
    if (!g_console) {
        open_log();
        say_start_notes(o, env_game_ignored ? env_game : nullptr);
        pak_check_say_head();
    }
    pak_check_say_result(check);
    return 1;
}

int app_run_loop(int (*driver)(int, char **)) {
    struct InLoop {
        InLoop() { g_in_run_loop = 1; }
        ~InLoop() { g_in_run_loop = 0; }
    } in_loop;
    for (;;) {
        bool jumped = false;
        int result = 0;
        try {
            // The accessors look at the flag: read them before clearing it.
            int argc = app_run_argc();
            char **argv = app_run_argv();
            app_restart_clear();
            // Every run starts in the default floating-point mode, whatever
            // the last one left (a restart from deep inside the sequel's
            // routines included).
            std::fesetenv(FE_DFL_ENV);
            result = driver(argc, argv);
        } catch (const AppRestartJump &) {
            jumped = true;
        }
        if (!jumped && !app_restart_requested()) return result;
        app_end_run();
    }
}

void app_end_run() {
    for (int i = 0; i < g_run_end_count; i++) g_run_end[i]();
    mem_reset_globals();
}
