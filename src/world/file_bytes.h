// Whole files read into one per-run block, for the world's readers.
#pragma once

#include <cstdint>
#include <cstdio>

enum WorldReadResult { WORLD_READ_OK = 0, WORLD_READ_NO_FILE = 1, WORLD_READ_FAILED = 2 };

// Reads the logical name whole into a tracked block (one spare zero byte at
// the end); the caller owns the block.  Files above 256 MB are refused.
WorldReadResult world_read_file(const char *name, uint8_t **bytes, int64_t *length);
// The same from an open file, from its current position to its end.
WorldReadResult world_read_open_file(FILE *f, uint8_t **bytes, int64_t *length);
