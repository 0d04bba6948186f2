// Shared by the fuzz entry points (tests/fuzz/fuzz_<reader>.cpp): a small
// generated game folder made once per process, an application record that
// points at it, and a fresh per-run state for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Starts one input: the per-run state and the tracked blocks of the last
// input are reset (as between two runs of the game), and the record points
// at the generated folder of `game` in the given layout (made on first use:
// unpacked, members are plain files "<folder>/<CONTAINER>/<MEMBER>"; packed,
// .DAT containers in DATA and GFX).  The home folder is an empty folder of
// its own.
void fuzz_begin(int game = 1, bool packed = false);

// The current generated folder and home folder.
const std::string &fuzz_folder();
const std::string &fuzz_home();

// Writes the input as a file of the current folder ("GAME/GAMEL.FNT" in
// the unpacked layout, "DATA/GEN.DAT" in the packed one), or of the home
// folder with fuzz_put_home ("gravlin.cfg").  The file stays until the next
// write of the same name.
void fuzz_put(const char *rel, const uint8_t *data, size_t size);
void fuzz_put_home(const char *rel, const uint8_t *data, size_t size);

// Puts back the generator's own bytes of a member of the unpacked folder.
void fuzz_restore(const char *rel);

// The frame buffers at their largest size (kept for the process, so
// the renderer's own allocation finds them there).
bool fuzz_frame();
