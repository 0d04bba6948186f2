// Run-time switches with a small cache.
//
// The cache is keyed by the name's text rather than its address, so that a
// name composed in a reused buffer still gets the right answer.
#include "platform/env.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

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

int env_int(const char *name, int fallback) {
    const char *v = env_get(name);
    return v ? std::atoi(v) : fallback;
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
