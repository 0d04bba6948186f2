// The game's folder: which game it holds, its DATA, GFX and ANIMS folders,
// and the check of its containers at start-up.
#pragma once

#include <cstddef>

// Two names equal but for the case of their ASCII letters (the game's file
// and container names; the C library's strcasecmp follows the locale).
int ascii_equal_nocase(const char *a, const char *b);
int path_find_nocase(const char *folder, const char *name, char *out, size_t size);
int path_is_dir(const char *path);
int app_detect_game(const char *folder);
void app_set_data_folders();
void pak_check_game_data();
void app_show_error(const char *text);

struct GameChoice {
    char folder[704];
    int game;
    int both_games;
    char other_folder[704];
};
// Start-up step 9: the folder and the game from the given folder (or null),
// the requested game (0 = none) and the program's own folder.
void app_choose_game_folder(const char *given, int requested, const char *exe_dir, GameChoice *out);

// The check's result, for tests: 0 when every required container is sound.
// Fills the report text the check prints; `line` gets the OK line.
struct DataCheckResult {
    int failures;
    int containers;
    int files;
    int hires_ok;
    char report[1201];
};
void pak_check_lists(int game, DataCheckResult *out);
// The check's two halves as pak_check_game_data says them, for a start that
// checks before it may write its log: the version and "Checking ... ", then
// the result (the end of the process when a container failed).
void pak_check_say_head();
void pak_check_say_result(const DataCheckResult &r);
