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
// The same for a real number: the whole text (blanks around it allowed)
// read as a finite number; "1e3" and "-0.5" are, "nan", "inf", "1e999" and
// "2x" not.  One too near 0 to hold ("1e-320") is read as 0.
int env_parse_real(const char *text, double *out);

// The numeric switches and the values each takes, in one table that the
// start-up's check and the readers share.  1 and the value when `name` is
// set to a number inside its range, else 0 (unset, no number, outside);
// `out` may be null.  A name the table does not hold counts any number.
int env_switch_number(const char *name, double *out);
// The value of such a switch, or `fallback` when it is unset, no number or
// outside its range (the start-up noted it).
int env_switch_int(const char *name, int fallback);
double env_switch_real(const char *name, double fallback);
// The range of a switch of the table (tests): 1 and its ends, else 0.
int env_switch_range(const char *name, double *lo, double *hi);

// The cache slot of a name (tests), and the current generation.
unsigned env_slot_of(const char *name);
int env_generation();
// A number that changes at every env_set and env_unset and every run's
// reset, and never comes back: a reader that keeps what it read of some
// switches may go on using it while the stamp stays.  No lock: a plain read.
unsigned env_stamp();
// Start-up: a note on standard error for each switch set to a value it does
// not take ("gravlin: note: GV_LAPS=\"abc\" is not a number; the race's own
// laps are taken"), once a process; the value is cut to a readable length.
void env_check_switches();
// GV_VIEW as a camera of `views`: its value taken modulo `views` (0 when it
// is unset or no number).
int env_view_switch(int views);
void env_reset_run();
