// The plain menu: the program's own flat front end for the sequel, instead
// of the sequel's 3D menu.  Eight choice lines, a customisation page for
// the custom car set-ups and, after a race of its league, the league
// report.  It works on the host alone: the race chosen goes to the race run
// in switches (t2m_plain_menu in t2m.h).  Main thread only.
#pragma once

#include <cstdint>

#include "sequel/menu/plain_league.h"

constexpr int T2M_PLAIN_TEXT = 40;  // 39 characters and the NUL
constexpr int T2M_PLAIN_LINES = 8;
constexpr int T2M_PLAIN_LIST = 260;  // slots of the text list

// The values, by value index.
enum T2PlainValue {
    T2PV_TRACK = 0,  // the position in the track order
    T2PV_CAR = 1,
    T2PV_CONDITION = 2,
    T2PV_LEVEL = 3,  // 0 rookie, 1 normal, 2 pro
    T2PV_LAPS = 4,   // index into {1, 3, 5, 10}
    T2PV_GAME = 5,
    T2PV_TEAM = 6,
    T2PV_SETUP = 7,  // 0 standard, 1..4 the custom set-ups
};
enum T2PlainGame { T2PG_ARCADE = 0, T2PG_TIME_ATTACK = 1, T2PG_FREE_RUN = 2, T2PG_CHAMPIONSHIP = 3 };
extern const int32_t k_t2m_plain_counts[T2M_PLAIN_LINES];
extern const int32_t k_t2m_plain_game_words[4];
extern const int32_t k_t2m_plain_laps[4];
// Line on the page -> value index.
extern const int32_t k_t2m_plain_display[T2M_PLAIN_LINES];

// The menu's texts: the text list's where its anchors are, else built in.
struct T2PlainTexts {
    char tracks[7][T2M_PLAIN_TEXT];
    char laps[4][T2M_PLAIN_TEXT];
    char levels[3][T2M_PLAIN_TEXT];  // as shown
    char teams[4][T2M_PLAIN_TEXT];
    char setups[5][T2M_PLAIN_TEXT];
    char customize[T2M_PLAIN_TEXT];
    char custom_title[T2M_PLAIN_TEXT];
    char custom_rows[8][T2M_PLAIN_TEXT];
    char tyres[3][T2M_PLAIN_TEXT];
    // The league report's.
    char prompt[T2M_PLAIN_TEXT];
    char won[2][T2M_PLAIN_TEXT];   // "CONGRATULATIONS !!!", "YOU'VE WON"
    char lost[2][T2M_PLAIN_TEXT];  // "BETTER LUCK", "NEXT TIME !"
};
void t2m_plain_find_texts(const char (*lines)[T2M_PLAIN_TEXT], int n, T2PlainTexts *out);

// The main page's state.
struct T2PlainPage {
    int32_t value[T2M_PLAIN_LINES] = {};
    int32_t cursor = 0;       // the line 0..7
    int32_t ghost = 1;
    int32_t league = 0;       // the league chosen (championship)
    int32_t tracks_open = 7;
    int32_t highest = 3;      // the highest league open
    int32_t fifth_car = 0;
    T2SetupTable setups{};
};
// Start values from the switches and the league state (null: none); the
// set-up table is not touched.
void t2m_plain_start_values(T2PlainPage *p, const T2League *l);
// The limits of every frame: the bonus car only with the fifth-car flag, a
// track within those open.
void t2m_plain_limits(T2PlainPage *p);
// A custom set-up can be chosen: not in the arcade game, not for the bonus car.
int t2m_plain_customisable(const T2PlainPage *p);
// Left (-1) or Right (+1) on the cursor line.
void t2m_plain_change(T2PlainPage *p, int d);
void t2m_plain_cursor(T2PlainPage *p, int d);
// The text of a line on the page (0..7).
void t2m_plain_line_text(const T2PlainPage *p, const T2PlainTexts *t, int line, char *out, int size);
// Enter on the main page: 1 when it opens the customisation page instead.
int t2m_plain_opens_custom(const T2PlainPage *p);
// The race's switches; the track number of the race (a league's next race
// with a league state in the championship).
int t2m_plain_start(T2PlainPage *p, T2League *l);

// The customisation page: set-up [team][car][custom - 1] as a working copy.
struct T2PlainCustom {
    int32_t team = 0, car = 0, custom = 1;
    int32_t row = 0;  // 0..5 the values, 6 SAVE, 7 EXIT
    T2SetupChoice work{};
};
// The word of value rows 0..5.
extern const int32_t k_t2m_custom_words[6];
void t2m_custom_open(T2PlainCustom *c, const T2PlainPage *p);
// A key on the page: 0 stay, 1 leave without saving, 2 saved (the table
// has the copy; the file is written by the caller).
int t2m_custom_key(T2PlainCustom *c, T2PlainPage *p, int key);
void t2m_custom_row_text(const T2PlainCustom *c, const T2PlainTexts *t, int row, char *out, int size);

// An upper-case copy (at most 39 characters) in the next of four buffers.
const char *t2m_upper_copy(const char *text);

// Every text and printf format the plain menu's pages hand the text
// drawers, and the texts they draw where STRINGS.TXT lacks its own (the
// faces must draw them).
const char *const *t2m_plain_drawn_texts(int *count);
void t2m_plain_menu_reset_run();
