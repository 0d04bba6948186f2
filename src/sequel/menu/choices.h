// The choices the sequel's menu keeps between uses of the program: the
// T2ChoiceRecord in guest memory and its file "gravlin.t2choice" in the home
// folder, each word stored as (W(i) + B + i A) XOR i.  Main thread only.
#pragma once

#include <cstdint>

// The file's start value B and addend A.
constexpr uint32_t T2M_CHOICE_START = 0x5A17C3E1u;
constexpr uint32_t T2M_CHOICE_ADDEND = 0x9E3779B9u;

// Writes the record to the file (through a temporary file renamed over the
// old one).  A save that fails leaves the old file, and the record in
// memory stays the one the next load keeps.
void t2m_save_choices();
// Reads the record from the file; without a whole file (missing, cut
// short, unreadable) the defaults, with the records block the race keeps
// (this process's, else "gravlin.t2records") when there is one.  After a
// failed save the record in memory stays.
// Every word is checked against its range: out of range, its default (0
// for a word without one) is taken.  A file cut short, unreadable or with
// words out of range is kept as "gravlin.t2choice.damaged" (saves.h); the
// bytes of a longer file past the record are ignored, with a note.
void t2m_load_choices();
// The defaults alone, over the record in memory.
void t2m_choice_defaults();
// The checks of t2m_load_choices over the record in memory; the number of
// values replaced (initials count as one value each).
int t2m_check_choices();
// 1 when the last save failed.
int t2m_choices_save_failed();

void t2m_choices_reset_run();
