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
void env_reset_run();
