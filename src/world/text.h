// Text tables: the game's .DTR tables (sections of typed tokens ended by
// END_LIST) and .TXT line files.
#pragma once

#include <cstdint>

constexpr int DTR_ROWS = 8;
constexpr int DTR_TOKENS = 8;
constexpr int DTR_TOKEN_SIZE = 24;  // 23 characters and the NUL
constexpr int DTR_LINE_MAX = 255;
constexpr int TXT_LINE_MAX = 127;
constexpr int TXT_SLOT_SIZE = 40;
constexpr int COCKPIT_NUMBERS = 29;

// Rows of tokens, each kept as text with its type letter (d, f, s, x).
struct DtrRows {
    char token[DTR_ROWS][DTR_TOKENS][DTR_TOKEN_SIZE];
};

// The run's values from the track's TRACK_DATA row.
struct TrackData {
    int32_t fog_index = -1;      // palette index of the fog colour, -1 = none
    float eye_height = 300.0f;   // race camera height
    float marker_bonus = 50.0f;  // seconds added at a checkpoint
    float cones_bonus = 20.0f;   // cones and slalom bonus, seconds
};

struct CockpitLayout {
    int32_t value[COCKPIT_NUMBERS] = {};
    int32_t complete = 0;
};

extern TrackData g_track_data;
extern CockpitLayout g_cockpit;

// Rows of `section` (0..8); 0 when the file is missing or the section absent.
int dtr_read_rows(const char *path, const char *section, DtrRows *rows);
// Lines of five numbers "f%f f%f f%f f%f f%f" of `section`, up to its
// END_LIST; other lines are passed over.  The rows stored (at most `most`).
int dtr_read_number_rows(const char *path, const char *section, float (*rows)[5], int most);
void dtr_track_data(const char *path);
// "COCK%02d%c" (H at scale 2, else L) of build/dec/GEN/CARS.DTR.
void dtr_cockpit_layout(int car);
// Texts into 40-byte slots, '*' lines skipped; the number stored.
int txt_load_lines(const char *path, char (*slots)[TXT_SLOT_SIZE], int most);

void text_reset_run();
