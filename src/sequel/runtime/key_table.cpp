// The sequel's host key table; see key_table.h.
#include "sequel/runtime/key_table.h"

#include <cstring>

#include "platform/keys.h"

namespace {

struct KeyTableRun {
    uint8_t keys[T2_DOS_KEYS] = {};
    // Keys let go at the next poll: a controller's press (no release
    // comes), and a key whose press and release came in one poll, so that
    // the pages see a quick tap for one frame.
    uint8_t release_next[T2_DOS_KEYS] = {};
};
KeyTableRun g_key_table;

constexpr int kScanF12 = 69;

}  // namespace

const uint8_t *t2_key_table() { return g_key_table.keys; }

void t2_key_set(int code, int down) {
    if (code >= 0 && code < T2_DOS_KEYS) g_key_table.keys[code] = down ? 1 : 0;
}

int t2_dos_code(int s) {
    static const char *const rows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int firsts[3] = {16, 30, 44};
    if (s >= 4 && s <= 29) {
        const char letter = (char)('A' + (s - 4));
        for (int r = 0; r < 3; r++)
            if (const char *p = std::strchr(rows[r], letter)) return firsts[r] + (int)(p - rows[r]);
        return 0;
    }
    if (s >= 30 && s <= 39) return s - 28;
    if (s >= 58 && s <= 67) return s + 1;
    switch (s) {
    case 41: return 1;
    case 40: case 88: return 28;
    case 44: return 57;
    case 42: return 14;
    case 43: return 15;
    case 82: return 72;
    case 81: return 80;
    case 80: return 75;
    case 79: return 77;
    case 225: return 42;
    case 229: return 54;
    case 224: case 228: return 29;
    case 226: return 56;
    case 68: return 87;
    case 69: return 88;
    default: return 0;
    }
}

T2KeyPoll t2_keys_poll() {
    KeyTableRun &t = g_key_table;
    T2KeyPoll poll{0, 0};
    for (int k = 0; k < T2_DOS_KEYS; k++)
        if (t.release_next[k]) {
            t.release_next[k] = 0;
            t.keys[k] = 0;
        }
    uint8_t pressed_now[T2_DOS_KEYS] = {};
    InpScanEvent ev;
    while (inp_poll_scan_event(&ev)) {
        if (ev.type == INP_EVENT_QUIT) {
            poll.quit = 1;
            continue;
        }
        if (ev.type != INP_EVENT_KEY_DOWN && ev.type != INP_EVENT_KEY_UP) continue;
        const bool down = ev.type == INP_EVENT_KEY_DOWN;
        if (down && !ev.repeat && ev.scancode == kScanF12) poll.shots++;
        const int code = t2_dos_code(ev.scancode);
        if (code <= 0) continue;
        if (down) {
            t.keys[code] = 1;
            pressed_now[code] = 1;
            t.release_next[code] = ev.from_pad ? 1 : 0;
        } else if (pressed_now[code]) {
            t.release_next[code] = 1;  // pressed and let go since the last poll: down for this frame
        } else {
            t.keys[code] = 0;
        }
    }
    return poll;
}

void t2_keys_script(const int *codes, int count) {
    KeyTableRun &t = g_key_table;
    std::memset(t.keys, 0, sizeof t.keys);
    std::memset(t.release_next, 0, sizeof t.release_next);
    for (int i = 0; i < count; i++)
        if (codes[i] >= 0 && codes[i] < T2_DOS_KEYS) t.keys[codes[i]] = 1;
}

void t2_keys_reset_run() { g_key_table = KeyTableRun{}; }
