// Guest files: the sequel's routines open game files by the paths of the
// sequel's own installation; each is read whole into host memory and served
// through a control block in guest memory.  Also the menu's choice file, the
// text string lists and the "V652" pictures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sequel/runtime/guest_map.h"

struct SaveId;

// T2FileBlock: at least T2_FILE_BLOCK_SIZE bytes of guest memory that the
// caller provides (laid out in guest_map.h); its address is the key of the
// open file.
constexpr int T2_OPEN_FILES = 8;
constexpr int T2_CHOICE_FILES = 4;
// The longest item t2_file_read_line writes when the caller names no room
// (terminator included); longer lines and words are cut.
constexpr uint32_t T2_FILE_LINE_MAX = 256;

// T2Picture (guest) is laid out in guest_map.h.

// The guest path's last part (after '/', ':' or '\') up to its first '.',
// upper-cased, at most 15 characters.
void t2_guest_name_to_container(GuestAddr path, char out[16]);
// 1 when a guest-made name may become part of a host path: no '/', '\' or
// "..".  Otherwise prints "tarvok 2: the file name \"%s\" is refused\n".
int t2_name_is_safe(const char *name);

// 0 when the member `name` of the container named by `path` was read whole
// into a slot keyed by `ctl`; 1 when it is missing, its name is refused or
// all 8 slots are busy.
int t2_file_open(GuestAddr ctl, GuestAddr path, GuestAddr name);
// Copies up to n bytes from the position to guest `dst`; the count.
int t2_file_read(GuestAddr ctl, GuestAddr dst, int n);
// The next line (whole_line != 0) or word into guest `dst` (at most `cap`
// bytes with the terminator); 0, or -1 when nothing was left.
int t2_file_read_line(GuestAddr ctl, GuestAddr dst, int whole_line, uint32_t cap = T2_FILE_LINE_MAX);
void t2_file_close(GuestAddr ctl);
// Moves the read position (slot and control block); 1 when `ctl` is open.
int t2_file_seek(GuestAddr ctl, uint32_t pos);
// The logical name of the file open at `ctl` ("build/dec/GRAF1/LOGOL.BKK"),
// for a reader's message; "" when none is open.
constexpr size_t T2_FILE_NAME_MAX = 320;
const char *t2_file_name(GuestAddr ctl);
// The bytes from the read position to the end (0 when none is open).
uint32_t t2_file_left(GuestAddr ctl);

constexpr const char *T2_CHOICE_FILE = "gravlin.t2choice";

// The menu's choice file: "gravlin.t2choice" in the home folder, for a
// guest name whose last part is "choice.dat".  The slot number 1..4, or 0.
// The file is held whole in memory while its slot is open; one that may be
// written is saved at the close as every save is (paths.h: a temporary of a
// unique name, renamed over the old file; a failure said once).  The file itself stays inside this module: a
// slot is read, written and closed only through the calls below.
int t2_file_open_choice(GuestAddr name, GuestAddr mode);
// Up to n bytes of the slot's file into dst; the count (0 for a slot that is
// not open or not readable, or at the end).
size_t t2_choice_read(int slot, void *dst, size_t n);
// n bytes to the slot's file; the count written (0 for a slot that is not
// open or not writable).  A short write keeps the old file at the close.
size_t t2_choice_write(int slot, const void *src, size_t n);
// Closes a choice slot; 1 when the file was closed (and, written, kept).
int t2_choice_close(int slot);
// The file a slot open for reading read (saves.h), for keeping it aside:
// not known for a slot that read none.
void t2_choice_file_id(int slot, SaveId *id);

// A string list of LOCAL's "<name>.txt": out[k] := the guest address of
// line k (lines beginning with '*' skipped), then -1.  The pool block with
// the strings, or 0 when the file cannot be read or the pool is full (the
// list is empty then).
// At most `room` words are written at out (the lines and the -1): the
// table's room in the image; the lines past it are left out.
GuestAddr t2_load_string_list(GuestAddr name, GuestAddr out, uint32_t room = UINT32_MAX);
// Reads a "V652" picture into the T2Picture at `pic` (menu only).  On a
// failure (no file, a short header, not a V652 picture; each named in a
// line) the menu is left by t2_menu_exit with the error word 0.  A file
// that holds less than its header gives keeps what it holds: its header's
// size word says so, and a line names the file.
void t2_load_picture(GuestAddr pic, GuestAddr path, GuestAddr name);

void t2_files_reset_run();
