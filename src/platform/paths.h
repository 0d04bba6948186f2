// Logical file names: "build/dec/CONTAINER/MEMBER" for the game's files,
// "gravlin.*" for the program's own, "REPLAYS/" and "T2REPLAYS/" for ghosts
// and replays.  All code names files this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

const char *path_map(const char *name);
FILE *path_fopen(const char *name, const char *mode);
int path_exists(const char *name);
FILE *cfg_open_game_config(const char *name);

// A name composed from game data or a switch is refused when it could leave
// its folder: "..", a leading '/', or a backslash.
int path_name_is_safe(const char *name);

// Opens a file of the disk for reading only when it is a regular file: a
// FIFO, a device or a folder under a game file's name is no file (opening
// a FIFO would block for ever, a device could be read without end).
FILE *file_open_regular(const char *path);

// Reads a whole file (a logical name); 0 when it cannot be opened or read.
// At most `limit` bytes are accepted.
int path_read_all(const char *name, std::vector<uint8_t> *out, size_t limit = 256u << 20);
// Reads the rest of an open file.
int file_read_all(FILE *f, std::vector<uint8_t> *out, size_t limit = 256u << 20);

// Writes a whole file of the home folder safely: a temporary file in the same
// folder, renamed over the old one.  1 when written; 0 when it failed, or
// when it was refused for a reason already told (save_refused, saves.h: a
// caller then adds no message of its own).
int path_write_atomic(const char *name, const void *data, size_t size);

void paths_reset_run();
