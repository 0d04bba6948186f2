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
// .DAT containers in DATA and GFX).  The home folder is the process's own,
// emptied for every input.
void fuzz_begin(int game = 1, bool packed = false);

// The current generated folder and home folder.
const std::string &fuzz_folder();
const std::string &fuzz_home();

// Writes the input as a file of the current folder ("GAME/GAMEL.FNT" in
// the unpacked layout, "DATA/GEN.DAT" in the packed one), or of the home
// folder with fuzz_put_home ("gravlin.cfg").  The file stays until the next
// write of the same name (one of the home until the next input).
void fuzz_put(const char *rel, const uint8_t *data, size_t size);
void fuzz_put_home(const char *rel, const uint8_t *data, size_t size);

// Puts back the generator's own bytes of a member of the unpacked folder.
void fuzz_restore(const char *rel);

struct Scene;

// The first track of the current (first-game, unpacked) folder as the race
// loads it: palette MAP1L/MAP1.COL, materials MAP1.MLB, backdrop MAP1.BCK,
// blend table MAP1.SMG, the scene from MAP1.UNR and MAP1.MMP, the ground
// grid and the wall sides.  The scene, or null when none loaded.
Scene *fuzz_load_track();
// Uses it as a race would: ground queries along the lap path's corners and
// at stray points, then one small frame of the view on the main thread from
// a few cameras (with whatever the drawable pool holds).
void fuzz_use_track(Scene *scene);

// The frame buffers at their largest size (kept for the process, so
// the renderer's own allocation finds them there).
bool fuzz_frame();

// The race's sound as a race of track 1 (build/dec/MAP1) sets it up, into a
// WAV capture in the home folder and without the song, then started and
// run for `steps` steps of 0.02 s past the countdown with the player car
// at (x, y) and the announcer asked for one phrase of every event.
void fuzz_race_sound(int steps, float x = 0.0f, float y = 0.0f);
