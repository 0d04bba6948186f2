// Run-time switches: environment variables named "GV_...", read through a
// small cache that every write invalidates.
#pragma once

const char *env_get(const char *name);
void env_set(const char *name, const char *value);
void env_unset(const char *name);

// Convenience readers: the value as a number, or the fallback when unset.
// env_int takes only a whole decimal number that fits an int (blanks around
// it allowed): anything else ("abc", "12x", "-2147483649") gives the
// fallback, never a wrapped or a partly read number.
int env_int(const char *name, int fallback);
// 1 and the number when `text` is such a number, else 0.
int env_parse_int(const char *text, int *out);

// Start-up: a note on standard error for each switch of the usage text set
// to a value it does not take ("gravlin: note: GV_LAPS=\"abc\" is not a
// number; the race's own laps are taken"), once a process; the value is
// cut to a readable length.
double env_double(const char *name, double fallback);

// The cache slot of a name (tests), and the current generation.
unsigned env_slot_of(const char *name);
int env_generation();
// A number that changes at every env_set and env_unset and every run's
// reset, and never comes back: a reader that keeps what it read of some
// switches may go on using it while the stamp stays.  No lock: a plain read.
unsigned env_stamp();
void env_check_switches();
void env_reset_run();
