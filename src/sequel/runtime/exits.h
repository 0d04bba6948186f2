// The two ways out of the sequel menu's page loop: a quit at the user's
// request and an exit on error.  Both leave by a C++ exception that the
// menu's entry (t2_menu_run) catches, so every scratch frame, file and
// floating-point scope on the way unwinds properly.
#pragma once

#include <cstdint>

// What t2_menu_exit and t2_menu_quit throw; only t2_menu_run catches it.
struct T2MenuLeave {};

// Error word: what the menu's entry returns (3 a full object table, 0 a
// picture that cannot be read).
int t2_error_word();
void t2_set_error_word(int value);
// Quit flag: set by t2_menu_quit; the menu's entry clears it and saves the
// choices.
int t2_quit_flag();

// Leaves the page loop; the entry returns the error word set last.  While
// the menu is not live there is no page loop to leave: the call says so on
// standard error and returns, and the caller carries on.
void t2_menu_exit();
// Error word 0, quit flag 1, then leaves like t2_menu_exit.
void t2_menu_quit();

// The menu's entry around its page loop: marks the menu live, runs `loop`
// under the sequel's floating-point mode, and comes back here from
// t2_menu_exit and t2_menu_quit with the scratch top and the floating-point
// mode as they were.  Returns the error word; *quit (when given) gets the
// quit flag, which is cleared.
int t2_menu_run(void (*loop)(void *ctx), void *ctx, int *quit);

void t2_exits_reset_run();
