// Run-time switches with a small cache.
//
// The cache is keyed by the name's text rather than its address, so that a
// name composed in a reused buffer still gets the right answer.
#include "platform/env.h"

#include <atomic>
#include <cerrno>
#include <climits>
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

int env_parse_int(const char *text, int *out) {
    if (!text) return 0;
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX) return 0;
    while (*end == ' ' || *end == '\t') end++;
    if (*end) return 0;
    *out = (int)v;
    return 1;
}

int env_int(const char *name, int fallback) {
    int v = 0;
    return env_parse_int(env_get(name), &v) ? v : fallback;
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
    if (const char *v = env_get("GV_LAPS")) {
        if (!env_parse_int(v, &n)) note("GV_LAPS", v, "is not a number; the race's own laps are taken");
        else if (n < 1) note("GV_LAPS", v, "is not above 0; the race's own laps are taken");
    }
    if (const char *v = env_get("GV_DIFF")) {
        // 4 is what the menu hands a race for its hardest level.
        if (!env_parse_int(v, &n)) note("GV_DIFF", v, "is not a number; the usual difficulty is taken");
        else if (n < 0 || n > 4) note("GV_DIFF", v, "is outside 0..4; the nearest difficulty is taken");
    }
    if (const char *v = env_get("GV_T2RUN")) {
        if (!env_parse_int(v, &n)) note("GV_T2RUN", v, "is not a number of ticks; no tick is run");
        else if (n < 0) note("GV_T2RUN", v, "is below 0; no tick is run");
    }
}

double env_double(const char *name, double fallback) {
    const char *v = env_get(name);
    return v ? std::atof(v) : fallback;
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
