// Run-time switches with a small cache.
//
// The cache is keyed by the name's text rather than its address, so that a
// name composed in a reused buffer still gets the right answer.
#include "platform/env.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>

#include "platform/app.h"

namespace {

constexpr int kEntries = 1024;
constexpr int kProbes = 4;
constexpr size_t kNameMax = 48;

struct EnvCacheEntry {
    char name[kNameMax];  // empty = free
    const char *value;
    int generation;
};

struct EnvRun {
    EnvCacheEntry cache[kEntries] = {};
    int generation = 1;
};

EnvRun g_env;
// Reached from the audio thread too; outside the per-run state so that a
// reset never touches a held lock.
std::mutex g_env_lock;
// Outside it too: it must never repeat across runs.
std::atomic<unsigned> g_env_stamp{1};

unsigned slot_of(const char *name) {
    uint32_t h = 2166136261u;  // FNV-1a of the text
    for (const char *p = name; *p; p++) h = (h ^ (uint8_t)*p) * 16777619u;
    return (uint32_t)(h * 0x9E3779B1u) >> 22;
}

}  // namespace

unsigned env_slot_of(const char *name) { return slot_of(name); }

const char *env_get(const char *name) {
    if (!name) return nullptr;
    std::lock_guard<std::mutex> hold(g_env_lock);
    size_t len = std::strlen(name);
    if (len >= kNameMax) return std::getenv(name);
    unsigned slot = slot_of(name);
    for (int i = 0; i < kProbes; i++) {
        EnvCacheEntry &e = g_env.cache[(slot + (unsigned)i) & (kEntries - 1)];
        bool current = e.generation == g_env.generation;
        bool same = e.name[0] && std::strcmp(e.name, name) == 0;
        if (same && current) return e.value;
        if (same || !e.name[0] || !current) {
            std::memcpy(e.name, name, len + 1);
            e.value = std::getenv(name);
            e.generation = g_env.generation;
            return e.value;
        }
    }
    return std::getenv(name);
}

void env_set(const char *name, const char *value) {
    std::lock_guard<std::mutex> hold(g_env_lock);
    g_env.generation++;
    setenv(name, value ? value : "", 1);
    g_env_stamp.fetch_add(1);
}

// Removed for real: on this platform an empty value would still be "set".
void env_unset(const char *name) {
    std::lock_guard<std::mutex> hold(g_env_lock);
    g_env.generation++;
    unsetenv(name);
    g_env_stamp.fetch_add(1);
}

namespace {

// A whole decimal number and nothing after it but blanks.
bool parse_whole_text(const char *text, long long *out) {
    if (!text) return false;
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') end++;
    if (*end) return false;
    *out = v;
    return true;
}

}  // namespace

int env_parse_int(const char *text, int *out) {
    long long v = 0;
    if (!parse_whole_text(text, &v) || v < INT_MIN || v > INT_MAX) return 0;
    *out = (int)v;
    return 1;
}

namespace {

// strtod's ERANGE for a number too near 0 for a double ("1e-320"), not too
// large for one.
bool underflowed(double v) { return errno == ERANGE && std::fabs(v) < 1.0; }

bool real_underflows(const char *text) {
    errno = 0;
    return underflowed(std::strtod(text, nullptr));
}

}  // namespace

int env_parse_real(const char *text, double *out) {
    if (!text) return 0;
    errno = 0;
    char *end = nullptr;
    const double v = std::strtod(text, &end);
    // A number that underflows is one all the same, and it is 0.
    const bool underflow = underflowed(v);
    if (end == text || (errno == ERANGE && !underflow) || !std::isfinite(v)) return 0;
    while (*end == ' ' || *end == '\t') end++;
    if (*end) return 0;
    *out = underflow ? std::copysign(0.0, v) : v;
    return 1;
}

int env_int(const char *name, int fallback) {
    int v = 0;
    return env_parse_int(env_get(name), &v) ? v : fallback;
}

namespace {

constexpr double kNoEnd = HUGE_VAL;

// A switch that takes a number: whole or real, from `lo` to `hi` (either
// end open when it is kNoEnd), `lo` itself left out when `above`.  What
// the program does with a value outside, and with a text that is no
// number, is said in the note; the readers do just that.
struct NumberSwitch {
    const char *name;
    bool real;
    double lo, hi;
    bool above;
    const char *outside;     // "...; <this>"
    const char *not_number;  // the note's whole text after the value
};

// Ranges kept by the readers themselves (clamped, wrapped) are noted as
// they are; the others take their default.
constexpr NumberSwitch k_numbers[] = {
    // The race's set-up and the hand-over between menu and race.
    {"GV_LAPS", false, 0, kNoEnd, true, "the race's own laps are taken",
     "is not a number; the race's own laps are taken"},
    // 4 is what the menu hands a race for its hardest level.
    {"GV_DIFF", false, 0, 4, false, "the nearest difficulty is taken", "is not a number; the usual difficulty is taken"},
    {"GV_CAR", false, 0, kNoEnd, false, "it is taken modulo the number of cars", "is not a number; car 0 is taken"},
    {"GV_CHEAT", false, 0, kNoEnd, false, "no cheat is on", "is not a number; no cheat is on"},
    {"GV_TRACK", false, 1, 7, false, "track 1 is taken", "is not a number; track 1 is taken"},
    {"GV_COND", false, 0, 2, false, "the race takes condition 0", "is not a number; the race takes condition 0"},
    {"GV_TEAM", false, 0, 3, false, "it is taken modulo 4", "is not a number; team 0 is taken"},
    {"GV_TIMER", true, 0, kNoEnd, true, "the race's own time is taken",
     "is not a number of seconds; the race's own time is taken"},
    {"GV_PROPS", false, 0, 2, false, "it is taken modulo 3", "is not a number; column 0 is taken"},
    // Test runs: counts of frames, ticks and cycles.
    {"GV_DEMO", false, 0, kNoEnd, false, "no walk demo is run", "is not a number of frames; no walk demo is run"},
    {"GV_DRIVE_DEMO", false, 0, kNoEnd, false, "no drive demo is run",
     "is not a number of frames; no drive demo is run"},
    {"GV_CYCLETEST", false, 0, kNoEnd, false, "the test ends at its first cycle",
     "is not a number of cycles; the test ends at its first cycle"},
    {"GV_CYCLE_AT", false, 0, kNoEnd, false, "the cycles are counted from 0",
     "is not a number; the cycles are counted from 0"},
    {"GV_CRASHAT", true, 0, kNoEnd, false, "the crash comes in the first step",
     "is not a number of seconds; the crash comes in the first step"},
    {"GV_CDTEST", false, 0, 6, false, "it is taken modulo 7", "is not a number; song 0 is taken"},
    {"GV_T2RUN", false, 0, kNoEnd, false, "no tick is run", "is not a number of ticks; no tick is run"},
    {"GV_T2PHYS", false, 0, kNoEnd, false, "no tick is run", "is not a number of ticks; one tick is run"},
    {"GV_T2ROBOT", false, 0, kNoEnd, false, "the computer does not drive",
     "is not a number of ticks; the computer does not drive"},
    {"GV_T2REPLAYTEST", false, 0, kNoEnd, true, "no replay test is run",
     "is not a number of ticks; no replay test is run"},
    {"GV_T2AGAINTEST", false, 0, kNoEnd, true, "the race is not started again",
     "is not a number of frames; the race is not started again"},
    {"GV_T2CARS", false, 1, 4, false, "the race's own number of cars is taken",
     "is not a number; the race's own number of cars is taken"},
    {"GV_T2EVERY", false, 0, kNoEnd, false, "no state lines are printed",
     "is not a number; every 25th tick is printed"},
    {"GV_T2TRACE", false, 0, kNoEnd, false, "no tick is traced", "is not a number; no tick is traced"},
    {"GV_T2PEEKCAR", false, 0, 3, false, "car 0 is traced", "is not a number; car 0 is traced"},
    {"GV_T2PUFFCAR", false, 0, 3, false, "no car's puffs are moved", "is not a number; no car's puffs are moved"},
    {"GV_T2STEP", true, 0, kNoEnd, true, "the usual step is taken", "is not a number; the usual step is taken"},
    {"GV_T2CLOCK", true, -kNoEnd, kNoEnd, false, "", "is not a number; the race's own clock is kept"},
    {"GV_T2KEYS2AT", true, -kNoEnd, kNoEnd, false, "", "is not a number; the second keys are taken from 0 s"},
    {"GV_T2ENDTEST", true, -kNoEnd, kNoEnd, false, "", "is not a number; the end screen starts at 0 s"},
    {"GV_T2MTESTLAPS", false, 0, kNoEnd, true, "the menu's laps are taken", "is not a number; the menu's laps are taken"},
    // The sequel's ticks a second: the race's own limits.
    {"GV_T2HZ", true, 5, 50, false, "the nearest rate is taken", "is not a number; the lowest rate, 5, is taken"},
    {"GV_T2SEED", false, 0, 4294967295.0, false, "the race's own seed is taken",
     "is not a number; the race's own seed is taken"},
    {"GV_CDTRACK", false, 0, 99, false, "no CD track plays", "is not a number; no CD track plays"},
    {"GV_T2GHOST", false, 0, 1, false, "it counts as 1", "is not a number; it counts as 0"},
    {"GV_T2MIRROR", false, 0, 1, false, "it counts as 1", "is not a number; it counts as 0"},
    {"GV_T2AUTO", false, 0, 1, false, "it counts as 1", "is not a number; it counts as 0"},
    {"GV_T2MAPYAW", false, INT_MIN, INT_MAX, false, "", "is not a number; the maps keep their angles"},
    // The sequel's front end: a number other than 0 asks for the 3D menu.
    {"GV_T2MENU3D", false, INT_MIN, INT_MAX, false, "", "is not a number; it counts as 0"},
    {"GV_T2MSTEP", true, 0, kNoEnd, true, "the step is 1/30 s", "is not a number; the step is 1/30 s"},
    // The sequel's picture tests: the watched car is taken modulo the cars.
    {"GV_T2LOOK", false, INT_MIN, INT_MAX, false, "", "is not a number; car 0 is watched"},
    {"GV_T2SPRITES", false, 0, kNoEnd, false, "the sprites from 0 are drawn",
     "is not a number; the sprites from 0 are drawn"},
    {"GV_T2PUFFTEST", false, INT_MIN, INT_MAX, false, "", "is not a number; the first smoke mesh is taken"},
    {"GV_T2FLAT", false, INT_MIN, INT_MAX, false, "", "is not a number; surface 0 is taken"},
    // The menu's test pages.
    {"GV_MENU_PAGE", false, -2, 9, false, "the nearest page is taken", "is not a number; page 0 is shown"},
    {"GV_MENU_GOTO", false, -2, 10, false, "page 0 is shown", "is not a number; page 0 is shown"},
    {"GV_MENU_CURSOR", false, 0, 6, false, "the page's nearest item is lit", "is not a number; the first item is lit"},
    {"GV_MENU_STEPS", false, 0, kNoEnd, false, "no step is drawn before the picture",
     "is not a number; 100 steps are drawn"},
    {"GV_REC_TRACK", false, 0, 5, false, "it is taken modulo 6", "is not a number; the first track's records are shown"},
    {"GV_CHAMP_STAGE", false, 0, 51, false, "the championship reads as over", "is not a number; stage 0 is taken"},
    {"GV_LOADHOLD", true, 0, kNoEnd, false, "the loading screen is not held",
     "is not a number of seconds; the loading screen is not held"},
    {"GV_SAVEWAIT", true, 0, kNoEnd, false, "the usual 30 seconds are waited",
     "is not a number of seconds; the usual 30 seconds are waited"},
    // Drawing.
    {"GV_EYE", true, 0, 1, false, "the usual eye height, 0.65, is taken",
     "is not a number; the usual eye height, 0.65, is taken"},
    {"GV_FOCAL", true, 0, kNoEnd, true, "the usual lens is taken", "is not a number; the usual lens is taken"},
    {"GV_FOG", true, -kNoEnd, kNoEnd, false, "", "is not a number; the track's own fog is taken"},
    {"GV_DRAWDIST", true, 0, kNoEnd, true, "the usual reach is taken", "is not a number; the usual reach is taken"},
    {"GV_CULL", false, 0, 1, false, "it counts as 1", "is not a number; the usual culling is taken"},
    {"GV_HEADING", true, -kNoEnd, kNoEnd, false, "", "is not a number; the path's heading is kept"},
    {"GV_YAW", true, -kNoEnd, kNoEnd, false, "", "is not a number; no turn is added"},
    {"GV_PITCH", true, -kNoEnd, kNoEnd, false, "", "is not a number; the camera's own pitch is kept"},
    {"GV_OVERHEAD", true, -kNoEnd, kNoEnd, false, "", "is not a number; the camera is not raised"},
    {"GV_ANIMCLOCK", true, -kNoEnd, kNoEnd, false, "", "is not a number; the animations run on their own clock"},
    {"GV_MATDUMP", false, INT_MIN, INT_MAX, false, "", "is not a number; routine 0 is dumped"},
    {"GV_TALL", false, 0, 1, false, "it counts as 1", "is not a number; it counts as 0"},
    {"GV_WIDE", false, 0, 1, false, "it counts as 1", "is not a number; it counts as 0"},
    // Sound levels: factors of the usual ones.
    {"GV_SFXVOL", true, 0, kNoEnd, false, "the usual level is taken", "is not a number; the usual level is taken"},
    {"GV_MUSICVOL", true, 0, kNoEnd, false, "the usual level is taken", "is not a number; the usual level is taken"},
    {"GV_CDVOL", true, 0, kNoEnd, false, "the CD level stays as it is", "is not a number; the CD level stays as it is"},
    {"GV_T2SNDGAIN", true, 0, kNoEnd, false, "the usual level is taken", "is not a number; the usual level is taken"},
    {"GV_RUMBLE_GAIN", true, 0, kNoEnd, false, "the usual strength is taken",
     "is not a number; the usual strength is taken"},
    {"GV_SFXLP", true, -kNoEnd, kNoEnd, false, "", "is not a number; the low-pass is off"},
    // A song the game does not have is said where it is looked for.
    {"GV_MUSIC", false, INT_MIN, INT_MAX, false, "", "is not a number; song 0 is played"},
    {"GV_DOPPLER_FPS", true, 1, kNoEnd, true, "the race's own 50 a second is taken",
     "is not a number; the race's own 50 a second is taken"},
};

const NumberSwitch *number_switch(const char *name) {
    for (const NumberSwitch &n : k_numbers)
        if (std::strcmp(n.name, name) == 0) return &n;
    return nullptr;
}

// A whole number as the table takes it: one that fits an int, as env_int
// reads it, or, for a switch whose range reaches past an int (a seed), any
// that strtoll reads whole.
bool parse_whole(const NumberSwitch &n, const char *text, double *out) {
    long long v = 0;
    if (!parse_whole_text(text, &v)) return false;
    if (!(n.hi > INT_MAX && n.hi != kNoEnd) && (v < INT_MIN || v > INT_MAX)) return false;
    *out = (double)v;
    return true;
}

bool parse_as(const NumberSwitch *n, const char *text, double *out) {
    return n && !n->real ? parse_whole(*n, text, out) : env_parse_real(text, out) != 0;
}

bool inside(const NumberSwitch &n, double v) { return (n.above ? v > n.lo : v >= n.lo) && v <= n.hi; }

}  // namespace

int env_switch_number(const char *name, double *out) {
    const char *text = env_get(name);
    if (!text) return 0;
    const NumberSwitch *n = number_switch(name);
    double v = 0;
    if (!parse_as(n, text, &v) || (n && !inside(*n, v))) return 0;
    if (out) *out = v;
    return 1;
}

int env_switch_int(const char *name, int fallback) {
    double v = 0;
    if (!env_switch_number(name, &v) || v < INT_MIN || v > INT_MAX) return fallback;
    return (int)v;
}

double env_switch_real(const char *name, double fallback) {
    double v = 0;
    return env_switch_number(name, &v) ? v : fallback;
}

int env_switch_range(const char *name, double *lo, double *hi) {
    const NumberSwitch *n = number_switch(name);
    if (!n) return 0;
    *lo = n->lo;
    *hi = n->hi;
    return 1;
}

namespace {

void note(const char *name, const char *value, const char *why) {
    if (!app_tell_once(name)) return;
    char echo[APP_ECHO_MAX];
    std::fprintf(stderr, "gravlin: note: %s=\"%s\" %s\n", name, app_echo(value, echo), why);
}

bool one_of(const char *v, std::initializer_list<const char *> words) {
    for (const char *w : words)
        if (std::strcmp(v, w) == 0) return true;
    return false;
}

void range_text(double v, char *out, size_t size) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) std::snprintf(out, size, "%.0f", v);
    else std::snprintf(out, size, "%g", v);
}

void check_number(const NumberSwitch &n) {
    const char *v = env_get(n.name);
    if (!v) return;
    double x = 0;
    if (!parse_as(&n, v, &x)) {
        note(n.name, v, n.not_number);
        return;
    }
    if (inside(n, x)) return;
    char lo[32], hi[32], why[160];
    range_text(n.lo, lo, sizeof lo);
    range_text(n.hi, hi, sizeof hi);
    // A number too near 0 to hold is said as the 0 it is read as.
    const char *read_as = n.real && real_underflows(v) ? "underflows to 0, which " : "";
    if (n.hi == kNoEnd)
        std::snprintf(why, sizeof why, "%sis %s %s; %s", read_as, n.above ? "not above" : "below", lo, n.outside);
    else
        std::snprintf(why, sizeof why, "%sis outside %s..%s; %s", read_as, lo, hi, n.outside);
    note(n.name, v, why);
}

}  // namespace

void env_check_switches() {
    if (const char *v = env_get("GV_RES"); v && !one_of(v, {"low", "high"}))
        note("GV_RES", v, "is not low or high; low resolution is taken");
    if (const char *v = env_get("GV_MODE"); v && !one_of(v, {"cones", "slalom", "attack"}))
        note("GV_MODE", v, "is not cones, slalom or attack; an ordinary race is run");
    int n = 0;
    if (const char *v = env_get("GV_DETAIL")) {
        char why[96];
        if (!env_parse_int(v, &n)) note("GV_DETAIL", v, "is not a number; the settings' detail is taken");
        else if (n < 0 || n > 3)
            note("GV_DETAIL", v, (std::snprintf(why, sizeof why, "is outside 0..3; its two lowest bits, %d, are taken",
                                                n & 3), why));
    }
    if (const char *v = env_get("GV_LANES")) {
        if (!env_parse_int(v, &n)) note("GV_LANES", v, "is not a number; 4 lanes are taken");
        else if (n != 2 && n != 3 && n != 4 && n != 8) note("GV_LANES", v, "is not 2, 3, 4 or 8; 4 lanes are taken");
    }
    // The race cameras: four in Tarvok, five in Tarvok 2.
    if (const char *v = env_get("GV_VIEW")) {
        const int views = app_game() == 2 ? 5 : 4;
        char why[96];
        if (!env_parse_int(v, &n)) note("GV_VIEW", v, "is not a number; camera 0 is taken");
        else if (n < 0 || n >= views)
            note("GV_VIEW", v, (std::snprintf(why, sizeof why, "is outside 0..%d; it is taken modulo %d", views - 1,
                                              views), why));
    }
    for (const NumberSwitch &s : k_numbers) check_number(s);
}

int env_view_switch(int views) {
    const int v = env_int("GV_VIEW", 0);
    return views > 0 ? ((v % views) + views) % views : 0;
}

int env_generation() {
    std::lock_guard<std::mutex> hold(g_env_lock);
    return g_env.generation;
}

void env_reset_run() {
    std::lock_guard<std::mutex> hold(g_env_lock);
    g_env = EnvRun{};
    g_env_stamp.fetch_add(1);
}

unsigned env_stamp() { return g_env_stamp.load(std::memory_order_acquire); }
