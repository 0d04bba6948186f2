// The end of a first-game race inside the frame loop (the time after the
// finish, the automatic replay, the race-over panel and its keys, a saved
// replay watched) and the leaving sequence after the loop with the hand-over
// back to the front end.
#pragma once

#include <cstddef>
#include <cstdint>

struct LapPath;

// Step 4 of a race step, while finished or stopped by time-out and no replay
// plays: the post-finish time and what follows at 5 s.  1 when no further
// step runs in this frame.
int race_end_after_finish(const LapPath *path);
// The end of a playback (the position reached the count).
void race_end_playback_done();
// A key of the race's end (Enter, Esc, Up, Down; SDL key codes); 1 when taken.
int race_end_key(const LapPath *path, int key);
// The race-over panel over the frame, while it is shown.
void race_end_panel_draw();
// After the loading: GV_REPLAYFILE's replay, when usable, starts playing.
void race_end_start_replay_file(const LapPath *path);
// After the loop: records, fade-out, sound off, the hand-over; the run's exit status.
int race_end_leave();

// The fades: each of red, green and blue of `n` pixels times `level` (0..1,
// truncated), alpha 255; `from` and `to` may be the same.
void race_scale_frame(const uint32_t *from, uint32_t *to, size_t n, float level);
// The master levels of the race's sound at picture level `level` (0..1):
// the settings' effects volume, and the music volume times the CD volume.
void race_sound_level(float level);
// Tests: the millisecond clock of the fade-out (null gives the steady clock back).
void race_end_use_clock(uint32_t (*now_ms)());
void race_end_reset_run();
