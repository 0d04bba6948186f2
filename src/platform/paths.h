// Logical file names: "build/dec/CONTAINER/MEMBER" for the game's files,
// "gravlin.*" for the program's own, "REPLAYS/" and "T2REPLAYS/" for ghosts
// and replays.  All code names files this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct stat;
struct SaveId;

const char *path_map(const char *name);
// A read of a home folder's file ("gravlin.", "REPLAYS/", "T2REPLAYS/")
// never goes through a symbolic link: not one at the file's name, not one
// at its save folder's (gravlin.replays, gravlin.ghosts, gravlin.t2replays).
// A link there is "not there" for the read, and is said once a process:
//   "gravlin: PATH is a symbolic link, not a file; it is not read, and a save replaces the link with a file"
//   "gravlin: PATH is a symbolic link, not a folder; nothing is read from it or saved into it"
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

// The folder of a logical name's file, opened for the *at calls (O_PATH),
// and the name's last part in `leaf`; -1 and errno when it cannot be opened.
// Below the home folder no link is followed: a save folder that is a link
// gives -1 with `*linked` set, and is said when `tell` is set.  Any other
// name is a path in its folder as it is named.
int path_open_folder(const char *name, std::string *leaf, int tell, int *linked = nullptr);
// What stands at `leaf` in `dir`, a link not followed (fstatat): 0 and
// `st`, or -1 and errno; a link is -1 with ENOENT, said once for `name`.
int path_look_at(int dir, const char *leaf, const char *name, struct stat *st);
// Opens the regular file `leaf` of `dir` for reading, never through a link
// (said as path_look_at says it); null and errno, 0 for what is no file.
FILE *path_open_regular_at(int dir, const char *leaf, const char *name);

// Reads a whole file (a logical name); 0 when it cannot be opened or read.
// At most `limit` bytes are accepted.
int path_read_all(const char *name, std::vector<uint8_t> *out, size_t limit = 256u << 20);
// Reads the rest of an open file (a container member's stream too), into
// room made once for all of it when its size can be known.
int file_read_all(FILE *f, std::vector<uint8_t> *out, size_t limit = 256u << 20);

// Every file the program writes (saves, pictures, dumps, captures) is
// written whole or not at all: into a temporary file of a unique name made
// exclusively in the file's own folder ("NAME.XXXXXX"), flushed to the disk
// and renamed over the file.  So a crash or a full disk never loses the old
// file, and a link in the file's place is replaced, never written through.
// The temporary is locked while it is written, so that another copy of the
// program starting in the same home leaves it alone (saves.h).
// A save's folder is opened once, without following a link below the home
// folder: a save folder that is a link is refused ("cannot write PATH (its
// folder is a symbolic link, which is not followed)").
// A file that replaces another keeps its permission bits; a new one takes
// the mode the umask gives (0666 masked).  A file that the user made
// read-only (its owner's write bit off) is not replaced; said once a
// process:
//   "gravlin: PATH is read-only; it is not saved"
// A write that fails is said once a process for each file, in one line with
// the reason:
//   "gravlin: cannot write PATH (no space left on device); the old file stays as it was"
// ("; the old file ..." only when there is one).  A save refused for a
// reason already told (save_refused, saves.h) says nothing more.
//
// GV_HOLDSAVE=POINT,FIFO, for the tests of two copies in one home: the
// process's first save that reaches POINT waits there.  POINT is "made"
// (its temporary just made, before it is locked), "written" (its bytes
// written and synced, the temporary locked, before the rename) or "keep" (a
// damaged save found, before it is kept aside: path_hold_at).  It writes
// the temporary's path (the damaged save's path) and a line end into FIFO
// (the open waits for a reader) and goes on once the reader has closed the
// FIFO.
void path_hold_at(const char *point, const char *name);
struct PathWrite {
    FILE *file = nullptr;  // the temporary, while it is written (and locked)
    std::string path;      // the file's place on the disk
    int dir = -1;          // its folder, opened at the start (O_PATH)
    std::string leaf;      // the file's name in it
    std::string temp;      // the temporary's name in it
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
// Writes into a write begun, as fwrite does; the first failure's reason is
// kept for the line (a later call may change errno before the end).
size_t path_write(PathWrite *w, const void *data, size_t size);
// Drops a write begun: the temporary removed, nothing said.
void path_drop_write(PathWrite *w);

// 1 when a write of a logical name would be refused before anything is
// written: a save refused for a reason already told (saves.h), a folder, a
// device or a FIFO in its place, a file the user made read-only, or a
// folder that cannot be opened.  Nothing is said (the write says it), and
// nothing is made but its save folder, as a write makes it.  A file that
// only another one names (a replay its records' row names) is not made
// when that other one is sure not to be saved.
int path_write_refused(const char *name);

// The plain file at a logical name (no link followed), as saves.h's SaveId
// tells a file: not `known` when none is there.  A later step can tell
// that it is still the same file.
SaveId path_file_id(const char *name);
// Renames the file at a logical name to `to` (replacing what is there), or
// removes it when `to` is null, only while it is still the file `id`
// named: a file put in its place since is left alone.  1 when done.
int path_move_same(const char *name, const SaveId &id, const char *to);

// A new empty file put in the place of a logical name at once (the log),
// made as a write's temporary is, modes included, and renamed into place:
// its descriptor, open for writing; -1 when it cannot be, with the reason
// in `*error` for path_write_reason ("it is read-only" for a file the
// user made so).  Nothing is said.
int path_open_new_file(const char *name, int *error);

// A whole file in one call.  1 when written; 0 when it failed (said) or was
// refused for a reason already told.
int path_write_atomic(const char *name, const void *data, size_t size);
int path_write_file_atomic(const char *path, const void *data, size_t size);

// Renames a file of one logical name to another (replacing what is there,
// a link included, in one step), no link below the home folder followed;
// 1 when done, else 0 and errno.
int path_rename(const char *from, const char *to);

// The reason a write failed, as the line says it ("read-only file system").
const char *path_write_reason(int error);
// The line of a write that failed in a file written in place as it goes
// (a trace that must survive a crash): "gravlin: cannot write PATH
// (REASON)", once a process for each file.
void path_tell_failed_write(const char *path, int error);
// Closes such a file cut back to its first `size` bytes (what was whole
// before the write that failed); a negative size leaves it as it is.
void file_close_at(FILE *f, long size);

void paths_reset_run();
