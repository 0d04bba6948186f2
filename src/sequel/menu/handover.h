// The hand-over of a chosen race (or a replay, or the attract race) from the
// sequel's menu to the next run: the race record built from the choices, the
// switches that publish it, the choices saved, the whole sequel state into
// the menu's snapshot, and the restart with the track's arguments.
// Main thread only.
#pragma once

#include <cstdint>

// The six set-up words of all four entries: 2, 2, -1, 2, 2, 2.
void t2_entries_setup_defaults();
// Fills the race record from the choices by the game type (no file, no
// drawing); the values used as indices are checked first.
void t2m_build_race();
// The race built from the choices, its loading page, the hand-over.  Comes
// back only when nothing was handed over.
void t2m_start_chosen_race();
// The replay named in the record, its loading page, the hand-over; comes
// back when the replay could not be read.
void t2m_start_chosen_replay();
// Hands the race over while the menu is live (a replay after reading it);
// releases the menu objects and returns when nothing was handed over.
int t2m_start_pending();
[[noreturn]] void t2m_race_handover();
// Restarts the run into track n (1..7; another number is track 1).
[[noreturn]] void t2m_start_race(int n);
// The page that sets up and hands over the attract race.
void t2m_attract_setup();
// The attract counter one on (0 after 5), and the attract texts' block given
// back to the pool.
void t2m_attract_advance();
// The blank loading picture ("bkg_6L.bkk" or "bkg_6H.bkk") shown once.
void t2m_blank_loading_picture();
// The random seed the hand-over publishes (GV_T2SEED).
uint32_t t2m_random_seed();

void t2m_handover_reset_run();
