// The program's saves in the home folder (settings, records, championship,
// choices, set-ups, league openings, ghosts): how a loader reads one, and
// what happens to one it cannot read whole.
//
// A save that exists but cannot be read whole (cut short, foreign,
// unreadable) is moved aside under the first free name of NAME.damaged,
// NAME.damaged.2, ... before anything is written in its place: the defaults
// may stand in for it in memory, never on disk unannounced, and no copy
// kept earlier is ever replaced.  The loader's one-line message ends with
// what save_keep_damaged answers ("it is kept as NAME.damaged.2").  A
// folder in a save's place is told once a process; its saves are refused.
//
// Two copies of the program may share one home, and the other one may keep
// a damaged save aside and write a good one in its place between this
// copy's read and its keeping aside: only the very file a loader read (the
// same file, not merely the same name) is ever kept aside.  When another
// stands there by then, nothing is moved and the loader reads that one
// instead, as if it had found it in the first place; and a save that finds
// its file damaged as it reads it again writes what it holds in memory in
// its place.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

enum SaveFound {
    SAVE_MISSING = 0,     // nothing there: the defaults, silently
    SAVE_READ = 1,        // read (whole, or its first `limit` bytes)
    SAVE_UNREADABLE = 2,  // there, but it cannot be read (no permission, a device, a read error)
    SAVE_FOLDER = 3,      // a folder in its place (told once a process)
};

// Which file a loader read (or a save made: path_file_id, paths.h): its
// device and inode, from the file itself as it was opened or looked at (no
// link followed).  Not `known` when nothing was there.
struct SaveId {
    uint64_t dev = 0, ino = 0;
    int known = 0;
};

struct SaveRead {
    SaveFound found = SAVE_MISSING;
    SaveId id;                   // the file read (or that could not be)
    std::vector<uint8_t> bytes;  // at most the limit
    uint64_t size = 0;           // the file's whole size
    int error = 0;               // errno of an unreadable one
    bool over_limit() const { return size > bytes.size(); }
};

// What is in a save's place, without reading it; `size` the file's size and
// `error` the reason it cannot be opened, when asked for.  A folder is told.
// No link is followed: a symbolic link at the save's name, or at its save
// folder's, is SAVE_MISSING, said once (path_fopen, paths.h); the save that
// follows replaces a link at its name with a file, and a save folder that
// is a link takes no save.
SaveFound save_look(const char *name, uint64_t *size = nullptr, int *error = nullptr, SaveId *id = nullptr);
// The file a loader opened (path_fopen) and read.
SaveId save_id_of(FILE *f);

// Reads a save (a logical name of the home folder): the whole file, or its
// first `limit` bytes when it is larger (a bound on what is read, never a
// refusal of the whole).
void save_read(const char *name, size_t limit, SaveRead *out);

// Why a save is unreadable, for the message: "Permission denied", "it is
// not a file".
const char *save_unreadable_reason(const SaveRead &r);
const char *save_error_text(int error);

// Moves the damaged save `read` (its loader's SaveRead::id, save_look's or
// save_id_of's) aside to the first free one of its kept names,
// NAME.damaged, NAME.damaged.2, NAME.damaged.3 and on without a bound (an
// exclusive rename: no kept copy is ever replaced, not even one another copy
// of the program keeps meanwhile), and gives the end of the loader's
// message: "it is kept as NAME.damaged" or "it is kept as NAME.damaged.2"
// (the last part of the name), or, when it cannot be moved, "it cannot be
// kept aside (REASON), so it is not written over", and its saves are then
// refused for the rest of the process, or until a later call moves it
// aside.  The text stays valid until the next call.
//
// Null when the file read no longer stands at the name (another copy of the
// program kept it aside, and may have saved another in its place): nothing
// is moved, nothing is said, and the loader reads again what stands there
// now and judges that.  `tries` counts the loader's reads of this one load
// (1 for the first); a file still replaced after SAVE_KEEP_TRIES of them is
// not kept aside but refused, with "it cannot be kept aside (it is replaced
// as it is read), so it is not written over", so that a loader's rereading
// ends.  The identity is checked and the file moved under the home's merge
// lock (SaveMergeLock), so that no merging save of another copy comes in
// between (the hold may have to go on without the lock, as a merge's may:
// then the checks alone stand); and a file moved that proves to be another
// one (a save that holds no such lock came in between) is put back at once.
constexpr int SAVE_KEEP_TRIES = 8;
const char *save_keep_damaged(const char *name, const SaveId &read, int tries);

// 1 when a save of `name` is refused for a reason already told: a folder in
// its place, or a damaged file that could not be kept aside.  A writer adds
// no message of its own then.
int save_refused(const char *name);

// 1 when `name` (a file's name, no folder) is one of the program's own
// temporaries of a save kept in `folder` ("" for the home folder itself,
// else "gravlin.replays", "gravlin.ghosts" or "gravlin.t2replays"): the
// save's name, a dot and the six letters or digits of a unique name.
int save_is_stale_temporary(const char *folder, const char *name);
// Start-up: removes the temporaries that saves cut short by a crash left in
// the home folder and its save folders: regular files whose names match
// exactly, nothing else; links are neither followed nor removed.  Another
// copy of the program may be writing one in the same home: each writer
// holds a lock on its temporary (paths.h), and only a temporary locked here
// is removed, so one in progress stays.
void saves_remove_stale_temporaries();

// Two copies of the program may share one home folder.  A save that adds
// to what its file holds (the records of both games with the replays they
// name, the league openings) reads its file again, merges and writes it
// while one of these is held: an advisory lock (flock) on the home folder
// itself, so that no file is made for it.  A second copy's merge waits until
// the first one's write is done (within the bounds below), so that neither
// writes over what the other added between its read and its write.  Holds
// nest within a process: the outermost one takes the lock, or waits for it,
// and one inside a hold that went on without it goes on without it too,
// waiting no more.  Where the home's file system has no such locks the save
// goes on without one, silently.  Main thread only.
//
// A wait that lasts a second is said once:
//   "gravlin: waiting for another copy of the program to finish saving in HOME"
// It ends, and the save goes on without the lock, reading and merging the
// file as it stands, when the program is asked to end (a signal, the window
// closed: inp_quit_asked, looked at every twentieth of a second), or after
// 30 seconds (the other copy stopped), each said:
//   "gravlin: asked to quit; this save goes on without waiting for another copy of the program to finish saving in HOME"
//   "gravlin: another copy of the program is still saving in HOME (it may be stopped); this save goes on without waiting any longer"
// GV_SAVEWAIT=SECONDS, for the tests: another bound.
struct SaveMergeLock {
    SaveMergeLock();
    ~SaveMergeLock();
    SaveMergeLock(const SaveMergeLock &) = delete;
    SaveMergeLock &operator=(const SaveMergeLock &) = delete;
};

void saves_reset_run();
