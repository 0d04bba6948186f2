// The application record and the run loop: what survives every run of the
// game driver, and how one run hands over to the next.
#pragma once

#include <cstdint>

#include "platform/pak.h"

struct TrackedBlock;

constexpr int APP_DIR_MAX = 768;        // folders of the record
constexpr int APP_OTHER_DIR_MAX = 800;  // the other game's folder and DATA/GFX/ANIMS
constexpr int APP_MAX_START_ARGS = 15;  // argv[0] included
constexpr int APP_MAX_RESTART_ARGS = 8;  // argv[0] included: a race run's "--shot" FILE t height run
constexpr int APP_TOLD_FOLDERS = 16;     // saves found to be folders, told once each
constexpr int APP_TOLD_NAME_MAX = 64;
constexpr int APP_TOLD_ONCE = 64;        // lines said once a process (app_tell_once)

enum AppSlot {
    SLOT_WINDOW = 0,
    SLOT_RENDERER = 1,
    SLOT_FRAME_TEXTURE = 2,
    SLOT_FILLER = 3,
    SLOT_T2_FREE_LAPS = 5,
    SLOT_T2_RECORDS = 6,
    SLOT_T2_LEAGUE = 7,
    SLOT_T2_REPLAY = 8,
    SLOT_T2_MENU_SNAPSHOT = 9,
    SLOT_T2_RACE_RESULT = 10,
    SLOT_WINDOW_PLACE = 11,  // the window's own place while it covers the screen (platform/video)
};

enum AppOnce {
    ONCE_CFG_ATEXIT = 1,
    ONCE_SND_ATEXIT = 2,
    ONCE_DRV_TEXT_3 = 3,
    ONCE_DRV_TEXT_4 = 4,
    ONCE_DRV_TEXT_5 = 5,
    ONCE_CONTROLS_CUT = 6,  // a cut CONFIG/CONTROLS.CFG, told once a process
};

struct AppRecord {
    char data_dir[APP_DIR_MAX];
    char home_dir[APP_DIR_MAX];
    int32_t developer;
    int32_t start_argc;
    int32_t restart_requested;
    int32_t restart_argc;
    char *start_argv[16];
    char restart_text[2][APP_DIR_MAX];
    char *restart_argv[4];
    TrackedBlock *tracked_newest;
    int32_t snapshot_taken;  // per-run state is rebuilt by reset functions, not copied
    uint32_t once_bits[4];
    void *slots[16];
    int32_t packed;
    int32_t game;
    int32_t both_games;
    char other_data_dir[APP_OTHER_DIR_MAX];
    char dir_data[APP_OTHER_DIR_MAX];
    char dir_gfx[APP_OTHER_DIR_MAX];
    char dir_anims[APP_OTHER_DIR_MAX];
    PakSlot pak_cache[PAK_SLOTS];
    int32_t pak_clock;
    char exe_dir[600];  // the program's own folder, found at start-up
    // A restart that keeps more than two arguments (a "--shot" run restarted
    // at low resolution keeps its picture arguments): texts 3 and on, and the
    // vector used instead of restart_argv when restart_argc is above 3.
    char restart_more[APP_MAX_RESTART_ARGS - 3][APP_DIR_MAX];
    char *restart_long_argv[APP_MAX_RESTART_ARGS + 1];
    // Saves whose place holds a folder, told once a process (platform/saves).
    char told_folders[APP_TOLD_FOLDERS][APP_TOLD_NAME_MAX];
    // Damaged saves that could not be moved aside: not written over while
    // the process lasts, unless a later load keeps them aside (platform/saves).
    char refused_saves[APP_TOLD_FOLDERS][APP_TOLD_NAME_MAX];
    // What app_tell_once has said: a hash of each key, 0 = free.
    uint64_t told_once[APP_TOLD_ONCE];
};

// The record; null before start-up made it.
AppRecord *app_record();

// Thrown by app_restart; only the run loop catches it.
struct AppRestartJump {};

int app_startup(int argc, char **argv);
// Runs the driver again and again as main does; returns the exit status.
int app_run_loop(int (*driver)(int, char **));

int app_run_argc();
char **app_run_argv();
int app_restart_requested();
void app_restart_clear();
int app_request_restart(int argc, const char *first, const char *second);
[[noreturn]] void app_restart(int argc, const char *first, const char *second);
// The same with a whole vector: argv[1..argc-1] are copied (argc at most
// APP_MAX_RESTART_ARGS; argv[0] stays the program's).
int app_request_restart_args(int argc, char *const *argv);
[[noreturn]] void app_restart_args(int argc, char *const *argv);
// Registers a function that the run loop calls whenever a run ends, before
// the per-run reset (in the order registered; a function registered twice
// runs once).  A module that holds something open across the reset
// registers its closing here: the audio device its shutdown.
void app_at_run_end(void (*fn)());
// What the run loop does between two runs: the closings registered above,
// then the per-run reset.  Tests that run a screen in process end it here,
// so that no device outlives the data it plays.
void app_end_run();

// 1 while app_run_loop runs a driver: app_restart has somewhere to go.
int app_in_run_loop();

// SIGINT and SIGTERM end the program as closing its window does, at any
// point from the start on: each signal becomes one quit in the event
// queue (inp_poll_event), and nothing is cut short meanwhile, a save
// included.  The start takes them from their default action only: one the
// program was started with ignored stays ignored.  1, once, for each such
// signal not yet handed to the event queue.
int app_take_quit_signal();
// The program was asked to end: a quit was taken from the event queue.
void app_note_quit();
// 1 once a signal has come or a quit was taken: the program is ending.
int app_quit_asked();
// For a wait that handles no event and after which the program only ends
// (a refused start's message box): SIGINT and SIGTERM take their default
// action again, so that one ends the program there.  1 when one came
// already: the program ends at once.
int app_quit_signals_end_it();

void *app_slot_get(int n);
void app_slot_set(int n, void *object);
int app_once(int bit);
// 1 the first time in the process that `key` is asked for (a line to say
// once: a save that failed, a switch's bad value), 0 after.  Without a
// record, or once the table is full, always 1: a line said twice is better
// than one never said.
int app_tell_once(const char *key);

int app_developer_mode();
int app_game();
int app_both_games();
const char *app_data_dir();
const char *app_home_dir();
int app_console_in_use();
void app_switch_game(int game);

// --- Start-up pieces, apart so that they can be tested without a process ---

constexpr int APP_IGNORED_MAX = 4;  // option values said to be ignored
constexpr int APP_HOME_MAX = APP_DIR_MAX - 1;  // characters of a home folder
constexpr int APP_DATA_MAX = 700;              // characters of a game folder

struct StartOptions {
    int developer = 0;
    const char *data = nullptr;   // "-data"
    const char *home = nullptr;   // "-home"
    int game = 0;                 // "-game" (only 1 and 2 count)
    const char *res = nullptr;    // "-res" high|low
    int kept_argc = 0;            // argv[0] included
    char *kept_argv[16] = {};
    // An option given as the last argument, or before a value it cannot
    // take (another option, a folder or file name that begins with "-", an
    // empty file name), without the value it needs ("--shot" included):
    // the start ends with a line that names it.
    const char *missing = nullptr;
    // An argument that begins with "-", is no number and no option of the
    // program ("--bogus", "-D"), or any that begins with "-" in the track
    // folder's place, numbers included ("-5"): the start ends with the
    // usage line.
    const char *unknown = nullptr;
    // Options whose value they do not take ("-game 3", "-res medium"):
    // ignored, each said in a note.
    int ignored_count = 0;
    const char *ignored[APP_IGNORED_MAX][2] = {};
};

// Step 7 of the start-up: the options and the kept arguments.
void app_parse_args(int argc, char **argv, StartOptions *out);
// The game a value of -game or GRAVLIN_GAME names: 1 or 2 for exactly "1"
// or "2", else 0 (no choice).
int app_game_number(const char *value);
// What an option takes, for its lines: "1 or 2 (Tarvok, Tarvok 2)".
const char *app_option_takes(const char *option);
// The number of tracks of a game: 6 for Tarvok, 7 for Tarvok 2.
int app_game_tracks(int game);
// The line that refuses the race arguments of a start, into `out`; 0 when
// they are sound: a track folder "build/dec/MAPn" (or "build/dec/MAPnI" in
// Tarvok) and the same track n after it, one the game has, then nothing or
// "--shot" FILE with numbers for its lap sample, height and record run.
// `kept` as app_parse_args keeps them, argv[0] first.
int app_check_race_args(int argc, char *const *kept, int game, char *out, int size);

// The home folder rule; env lookups go through the given function.  0 when
// the folder does not fit `size` (out then holds nothing).
using EnvLookup = const char *(*)(const char *);
int app_choose_home(const char *option, EnvLookup env, int cwd_has_saves, char *out, int size);

// A value cut to a readable length for a line: its first 60 characters and
// "..." when it is longer.  `out` holds at least APP_ECHO_MAX.
constexpr int APP_ECHO_MAX = 64;
const char *app_echo(const char *text, char *out);

// For a test that builds records itself (no process start-up).
AppRecord *app_make_record_for_test();
void app_free_record_for_test();
