// Menu exits.
#include "sequel/runtime/exits.h"

#include <cstdio>

#include "sequel/runtime/blocks.h"

namespace {
// The error word outlives a menu run until it is set again; the quit flag is cleared as each run
// ends.
struct T2ExitsRun {
    int error_word = 0;
    int quit_flag = 0;
};
T2ExitsRun g_exits;
}  // namespace

void t2_exits_reset_run() { g_exits = T2ExitsRun{}; }

int t2_error_word() { return g_exits.error_word; }
void t2_set_error_word(int value) { g_exits.error_word = value; }
int t2_quit_flag() { return g_exits.quit_flag; }

void t2_menu_exit() {
    if (!t2_menu_is_live()) {
        std::fprintf(stderr, "tarvok 2: a routine left the menu while no menu runs\n");
        return;
    }
    throw T2MenuLeave{};
}

void t2_menu_quit() {
    // Both words are set first, because the exit below throws while the menu is live.
    g_exits.error_word = 0;
    g_exits.quit_flag = 1;
    t2_menu_exit();
}

int t2_menu_run(void (*loop)(void *ctx), void *ctx, int *quit) {
    GuestAddr scratch = t2_scratch_top();
    int was_live = t2_menu_is_live();
    t2_menu_set_live(1);
    try {
        // Scoped inside the try, so the floating-point mode is back before the handler runs.
        T2FpuScope fpu;
        loop(ctx);
    } catch (const T2MenuLeave &) {
        t2_scratch_restore(scratch);
    }
    // Puts back the caller's state rather than 0, so a nested run leaves the outer menu live.
    t2_menu_set_live(was_live);
    if (quit) *quit = g_exits.quit_flag;
    g_exits.quit_flag = 0;
    return g_exits.error_word;
}
