// Run-time switches: environment variables named "GV_...", read through a
// small cache that every write invalidates.
#pragma once

const char *env_get(const char *name);
void env_set(const char *name, const char *value);
void env_unset(const char *name);

// Convenience readers: the value as a number, or the fallback when unset.
int env_int(const char *name, int fallback);
double env_double(const char *name, double fallback);

// The cache slot of a name (tests), and the current generation.
unsigned env_slot_of(const char *name);
int env_generation();
// A number that changes at every env_set and env_unset and every run's
// reset, and never comes back: a reader that keeps what it read of some
// switches may go on using it while the stamp stays.  No lock: a plain read.
unsigned env_stamp();
void env_reset_run();
