// What the sequel set-up program's benches share: the generated folders,
// a run's start and quiet loading.
#pragma once

// Both generated games, packed as an installed game is, and a home folder
// (written once; false when they could not be).
bool bench_make_folders();
// A run's start on one of the games: a fresh record, per-run state reset.
void bench_begin_run(int game);
// A run of a game with its track 1 race loaded as a race run loads it;
// false when it did not load (the sequel: without its cars set up).
bool bench_race_load(int game);
// The same for the first game.
bool bench_first_game_race_load();
// The sequel's track 1 scene loaded and made current, with its ground grid.
bool bench_load_sequel_scene();

// The loadings' own lines go nowhere while the object lives.
struct BenchQuiet {
    int out, err;
    BenchQuiet();
    ~BenchQuiet();
    BenchQuiet(const BenchQuiet &) = delete;
    BenchQuiet &operator=(const BenchQuiet &) = delete;
};
