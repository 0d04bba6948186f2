// Logical file names: "build/dec/CONTAINER/MEMBER" for the game's files,
// "gravlin.*" for the program's own, "REPLAYS/" and "T2REPLAYS/" for ghosts
// and replays.  All code names files this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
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

// Every file the program writes (saves, pictures, dumps, captures) is
// written whole or not at all: into a temporary file of a unique name made
// exclusively in the file's own folder ("NAME.XXXXXX"), flushed to the disk
// and renamed over the file.  So a crash or a full disk never loses the old
// file, and a link in the file's place is replaced, never written through.
// A write that fails is said once a process for each file, in one line with
// the reason:
//   "gravlin: cannot write PATH (no space left on device); the old file stays as it was"
// ("; the old file ..." only when there is one).  A save refused for a
// reason already told (save_refused, saves.h) says nothing more.
struct PathWrite {
    FILE *file = nullptr;  // the temporary, while it is written
    std::string path;      // the file's place on the disk
    std::string temp;
    int error = 0;         // the first failure's errno
};

// Starts writing the file of a logical name; its FILE, or null when the
// temporary cannot be made (said) or the save is refused.
FILE *path_begin_write(const char *name, PathWrite *w);
// The same for a path of the disk as it stands (a picture named on the
// command line).
FILE *path_begin_write_file(const char *path, PathWrite *w);
// Ends the write: flushed, synced, renamed into place; 1 when the file is
// there whole, else 0 (said; the temporary removed, the old file as it was).
int path_end_write(PathWrite *w);
// Drops a write begun: the temporary removed, nothing said.
void path_drop_write(PathWrite *w);

// A whole file in one call.  1 when written; 0 when it failed (said) or was
// refused for a reason already told.
int path_write_atomic(const char *name, const void *data, size_t size);
int path_write_file_atomic(const char *path, const void *data, size_t size);

// The reason a write failed, as the line says it ("read-only file system").
const char *path_write_reason(int error);

void paths_reset_run();
