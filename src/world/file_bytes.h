// Whole files read into one per-run block, for the world's readers.
#pragma once

#include <cstdint>

// WORLD_READ_SAID: the file is a member its container holds damaged, and a
// line has said so (the reader need not say that it is missing).
enum WorldReadResult { WORLD_READ_OK = 0, WORLD_READ_NO_FILE = 1, WORLD_READ_FAILED = 2, WORLD_READ_SAID = 3 };

// Reads the logical name whole into a tracked block (one spare zero byte at
// the end); the caller owns the block.  Files above 256 MB are refused.
// Unlike path_read_all, the bytes are a per-run block that a reader may keep
// for the run (containers, material libraries), and a missing file is told
// from an unreadable one.
WorldReadResult world_read_file(const char *name, uint8_t **bytes, int64_t *length);

// 1 the first time in this run it is asked about `path` (then 0, and 0
// for a container member already said to be damaged): a line that names a
// damaged or missing file is said once a run, however many readers and
// objects load it.
int world_first_saying(const char *path);
void world_files_reset_run();
