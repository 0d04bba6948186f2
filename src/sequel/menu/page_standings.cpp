// The standings page.
#include "sequel/menu/page_standings.h"

#include <cstdio>
#include <initializer_list>

#include "sequel/menu/draw.h"
#include "sequel/menu/menu_input.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_frame.h"
#include "sequel/menu/page_league.h"
#include "sequel/menu/resources.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_math.h"

namespace {

// Every printf format the standings page hands the text drawers (its lines
// are STRINGS.TXT's); the faces' test walks the table
// (t2m_standings_drawn_texts).
enum StandingsText {
    SD_LINE_NUMBER,  // a STRINGS.TXT line and its number
    SD_ROW,          // place, initials and points, one blank more before
    SD_ROW_WIDE,     // a one-digit number
    SD_COUNT
};
constexpr const char *k_texts[] = {"%s %d", "%c.  %s %d", "%c.  %s  %d"};
static_assert(sizeof k_texts / sizeof *k_texts == SD_COUNT, "a text for every name");

// The race whose points are in the standings: the page is entered once per
// league race, and a second entry for the same race must not count it again.
struct T2mStandingsRun {
    // The pair is compared together, so the same race number in another league still counts as a
    // new race. The value -1 marks that no race has been counted yet.
    int32_t counted_league = -1;
    int32_t counted_races = -1;
};
T2mStandingsRun g_standings;

// The page's state, kept in the word at T2_EDITING_ADDR. Enter moves it from the table to won or
// lost once the races are run, and the next Enter leaves the page.
constexpr int32_t kTable = 0, kWon = 1, kLost = 2;
constexpr int kPlaces = 4;

int32_t choice_word(T2Field<int32_t> f) { return t2_get(T2_CHOICE_RECORD_ADDR, f); }
GuestAddr standing(int k) {
    return t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_STANDINGS) + T2_STANDING_SIZE * (GuestAddr)k;
}
GuestAddr team_record(int32_t t) {
    return t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAMS) + T2_TEAM_RECORD_SIZE * (GuestAddr)t;
}
// The row's words as this page uses them: 0 is the number of races, 1 the tracks a win opens, 2 is
// nonzero when a win sets the team's flag, and 3 is the league a win opens.
GuestAddr league_word(int32_t league, int w) {
    return T2_LEAGUE_TABLE_ADDR + T2_LEAGUE_ROW_SIZE * (GuestAddr)league + 4 * (GuestAddr)w;
}

// A count of cars as an index bound of the four-car tables: outside 0..4
// it is held there, with a note.
int checked_count(int32_t n, const char *what) {
    if (n >= 0 && n <= kPlaces) return (int)n;
    std::fprintf(stderr, "tarvok 2: the %s %d is out of range; %d is taken\n", what, n, n < 0 ? 0 : kPlaces);
    return n < 0 ? 0 : kPlaces;
}

int record_cars() { return checked_count(t2_get(T2_RACE_RECORD_ADDR, T2RACE_CARS), "race's car count"); }

// Places count from 1 and the rows from 0, hence the - 1 on both sides. The time moves as raw
// bits, so no float conversion can change it.
void copy_place(int to, int from) {
    for (T2Array<int32_t> field : {T2RESULTS_TEAM, T2RESULTS_CAR})
        t2_set(T2_RESULTS_ADDR, field, to - 1, t2_get(T2_RESULTS_ADDR, field, from - 1));
    t2_set_bits(T2_RESULTS_ADDR, T2RESULTS_TIME, to - 1, t2_get_bits(T2_RESULTS_ADDR, T2RESULTS_TIME, from - 1));
    t2_set(T2_RESULTS_ADDR, T2RESULTS_INDEX, to - 1, t2_get(T2_RESULTS_ADDR, T2RESULTS_INDEX, from - 1));
}

// The results block from the cars when the player's car did not finish:
// the player goes last with the empty time.
void rebuild_results(int count) {
    t2_set(T2_RESULTS_ADDR, T2RESULTS_COUNT, count);
    for (int k = 0; k < count; k++) {
        const GuestAddr car = t2_car_addr(k);
        const int32_t p = t2_get(car, T2CAR_PLACE);
        // A car without a place of 1..4 has no row to go into.
        if (p < 1 || p > kPlaces) {
            std::fprintf(stderr, "tarvok 2: car %d's place %d is out of range; it gets no points\n", k, p);
            continue;
        }
        t2_set(T2_RESULTS_ADDR, T2RESULTS_TEAM, p - 1, t2_get(t2_car_entry(k), T2ENTRY_TEAM));
        t2_set(T2_RESULTS_ADDR, T2RESULTS_CAR, p - 1, t2_get(t2_car_entry(k), T2ENTRY_CAR));
        t2_set(T2_RESULTS_ADDR, T2RESULTS_INDEX, p - 1, k);
        t2_set_bits(T2_RESULTS_ADDR, T2RESULTS_TIME, p - 1, t2_get_bits(car, T2CAR_RACE_TIME));
    }
    // Car entry 0 is the player's car; its row is looked up by team, not by the index just
    // written.
    const int32_t team = t2_get(t2_car_entry(0), T2ENTRY_TEAM);
    int e = 0;
    while (e < kPlaces && t2_get(T2_RESULTS_ADDR, T2RESULTS_TEAM, e) != team) e++;
    // An e of 3 means the row is the last one already, and 4 means no row holds the team; both
    // leave the rows as they were built.
    if (e >= kPlaces - 1) return;
    // The last row fills the player's before it is overwritten, and the rows between stay where
    // they are. With the player in place 2 (e is 1), place 4 moves up to place 2, place 3 keeps
    // its row and the player gets place 4.
    copy_place(e + 1, kPlaces);
    t2_set(T2_RESULTS_ADDR, T2RESULTS_TEAM, kPlaces - 1, team);
    t2_set(T2_RESULTS_ADDR, T2RESULTS_CAR, kPlaces - 1, t2_get(t2_car_entry(0), T2ENTRY_CAR));
    t2_set(T2_RESULTS_ADDR, T2RESULTS_TIME, kPlaces - 1, T2_EMPTY_TIME);
    t2_set(T2_RESULTS_ADDR, T2RESULTS_INDEX, kPlaces - 1, 0);
}

// Walks the results by place and adds each car's points to the standings row of its car entry.
// That row belongs to the entry and not to the place, so the sums build up from race to race.
void award_points(int count) {
    const int places = checked_count(t2_get(T2_RESULTS_ADDR, T2RESULTS_COUNT), "results' car count");
    for (int j = 0; j < places; j++) {
        const int32_t k = t2_get(T2_RESULTS_ADDR, T2RESULTS_INDEX, j);
        if (k < 0 || k >= count) {
            std::fprintf(stderr, "tarvok 2: place %d names car entry %d, which the race has not; no points\n", j + 1, k);
            continue;
        }
        const int32_t team = t2_get(t2_car_entry(k), T2ENTRY_TEAM);
        int n = 0;
        // The car itself is among those counted, so n is at least 1 and the table row n - 1 below
        // is not negative.
        for (int m = 0; m < count; m++) n += t2_get(t2_car_entry(m), T2ENTRY_TEAM) == team;
        // The points table has a row of four words for each number of cars in the same team, and a
        // column for each place. The winner (j is 0) of a team with two cars reads the word at 16
        // * 1 + 4 * 0 = 16 bytes.
        const int32_t points = t2_rd_i32(T2_LEAGUE_POINTS_ADDR + 16 * (GuestAddr)(n - 1) + 4 * (GuestAddr)j);
        const GuestAddr row = standing(k);
        t2_set(row, T2STAND_POINTS, t2_add32(t2_get(row, T2STAND_POINTS), points));
        t2_set(row, T2STAND_TEAM, team);
        t2_guest_copy(t2_addr(row, T2STAND_INITIALS), t2_addr(t2_car_entry(k), T2ENTRY_INITIALS), 4);
    }
}

// The table by rank: index i of both arrays is the car at rank i, and entry[i] names its car entry
// and standings row.
struct Order {
    int32_t points[kPlaces] = {};
    int entry[kPlaces] = {};
    int count = 0;
};

// Sorted by points, high first; equal points keep the lower entry first.
Order sorted_standings(int count) {
    Order o;
    o.count = count;
    for (int k = 0; k < count; k++) {
        o.points[k] = t2_get(standing(k), T2STAND_POINTS);
        o.entry[k] = k;
    }
    // Neighbours are swapped only when the later one has strictly more points, and count passes
    // are enough to bring any row to its rank. Points 6, 9, 9 become 9, 9, 6 with entries 1, 2, 0.
    // With no car or one car the inner loop does not run.
    for (int pass = 0; pass < count; pass++)
        for (int i = 0; i + 1 < count; i++)
            if (o.points[i + 1] > o.points[i]) {
                const int32_t p = o.points[i];
                o.points[i] = o.points[i + 1];
                o.points[i + 1] = p;
                const int e = o.entry[i];
                o.entry[i] = o.entry[i + 1];
                o.entry[i + 1] = e;
            }
    return o;
}

// Opens what the league's table row promises. Called once for a win, at the moment the page goes
// from the table to the won state.
void win_league(int32_t league) {
    const int32_t team = choice_word(T2CHOICE_TEAM);
    if (t2_rd_i32(league_word(league, 2)) != 0) {
        if (team >= 0 && team < T2_TEAMS) t2_set(team_record(team), T2TEAM_LEAGUE_WON, 1);
        else std::fprintf(stderr, "tarvok 2: the choices' team %d is out of range; no team flag is set\n", team);
    }
    // The open league and the open tracks are only ever raised here, so winning an earlier league
    // again takes nothing away.
    if (const int32_t opens = t2_rd_i32(league_word(league, 3)); opens != 0 && opens > choice_word(T2CHOICE_LEAGUE_OPEN))
        t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEAGUE_OPEN, opens);
    if (const int32_t tracks = t2_rd_i32(league_word(league, 1)); tracks != 0) {
        if (tracks > choice_word(T2CHOICE_TRACKS_OPEN)) t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_TRACKS_OPEN, tracks);
    } else {
        // A league with no track count of its own opens 4 tracks, but only when every team's flag
        // is set. The flag set at the top of this same call counts too, so it has to be written
        // before this loop.
        bool all = true;
        for (int32_t t = 0; t < T2_TEAMS; t++) all = all && t2_get(team_record(t), T2TEAM_LEAGUE_WON) != 0;
        if (all) t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_TRACKS_OPEN, 4);
    }
}

void line_number(GuestAddr text, int line, int32_t n, int y) {
    char buf[128] = {};
    // A line without a string leaves buf empty, and the number is drawn alone.
    if (const GuestAddr s = t2m_string_line(line)) t2_guest_string(s, buf, sizeof buf);
    char out[160];
    std::snprintf(out, sizeof out, k_texts[SD_LINE_NUMBER], buf, n);
    t2_guest_put_string(text, out, sizeof out);
    t2m_text_centred_font(text, y, 2, 1);
}

void draw_table(const Order &o, GuestAddr text, int32_t races, int32_t race_count) {
    t2m_line_centred_font(85, 4, 0, 1);
    for (int i = 0; i < o.count; i++) {
        // Rows are 24 apart from 56, so four cars stand at 56, 80, 104 and 128, and the two race
        // counts follow at 152 and 164.
        const int y = 56 + 24 * i;
        const GuestAddr row = standing(o.entry[i]);
        t2m_draw_sprite(t2m_px(104), t2m_px(y), 81 + t2_get(row, T2STAND_TEAM));
        // Three letters are filled in; the fourth byte stays zero and ends the string for the %s
        // below.
        char initials[4] = {};
        for (int c = 0; c < 3; c++) initials[c] = (char)t2_get(row, T2STAND_INITIALS, c);
        const int32_t points = t2_get(row, T2STAND_POINTS);
        char out[32];
        // The extra blank before a one-digit number keeps both kinds of row equally long: "1.  ABC
        // 12" and "2.  ABC  9".
        std::snprintf(out, sizeof out, k_texts[points > 9 ? SD_ROW : SD_ROW_WIDE], '1' + i, initials, points);
        t2_guest_put_string(text, out, sizeof out);
        t2m_text_centred(text, y);
    }
    // After the last race nothing is left to count down, so the lines with races run and races to
    // go are dropped.
    if (races == race_count) return;
    const int y = 56 + 24 * o.count;
    line_number(text, 159, races, y);
    line_number(text, 160, t2_sub32(race_count, races), y + 12);
}

}  // namespace

// Forgets the counted race, so the next call of t2m_standings_add_points adds points whatever the
// race.
void t2m_standings_reset_run() { g_standings = T2mStandingsRun{}; }

int t2m_standings_add_points() {
    const int32_t league = t2m_league_index();
    const int32_t races = choice_word(T2CHOICE_RACES_RUN);
    if (league == g_standings.counted_league && races == g_standings.counted_races) {
        std::fprintf(stderr, "tarvok 2: the league's race %d is counted already; no points are added\n", races);
        return 0;
    }
    // Noted before any points are added, so a second call returns 0 even if this race gave points
    // to nobody.
    g_standings.counted_league = league;
    g_standings.counted_races = races;
    const int count = record_cars();
    // The results block is used as it stands when car 0, the player's, has its finished flag;
    // otherwise it is rebuilt first, because award_points reads places and car entries from it.
    const bool finished = (t2_get(t2_car_addr(0), T2CAR_FLAGS) & T2CAR_FLAG_FINISHED) != 0;
    if (!finished) rebuild_results(count);
    if (t2_get(T2_RESULTS_ADDR, T2RESULTS_COUNT) != 0) award_points(count);
    return 1;
}

void t2m_page_standings() {
    T2ScratchFrame frame(176);
    const GuestAddr text = frame.addr + 28;
    const int32_t league = t2m_league_index();
    t2m_unlist_all();
    t2m_page_set_next(0);
    // Must come before sorted_standings below: the order is taken once and kept for the whole
    // page, so points added later would not move the rows.
    t2m_standings_add_points();
    char name[16];
    // The doubled percent sign leaves a %c in the finished name: league 0 gives "leag_1%c.bkk".
    // The title page hands t2m_page_picture_name a name of the same form.
    std::snprintf(name, sizeof name, "leag_%c%%c.bkk", (char)('1' + league));
    t2m_page_picture_name(name);
    t2m_load_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR);
    const int count = record_cars();
    const Order order = sorted_standings(count);
    t2m_page_picture_palette();
    const int32_t race_count = t2_rd_i32(league_word(league, 0));

    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        t2m_page_draw_picture();
        const int keys = t2m_read_keys(1, 0);
        t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, keys);
        const int32_t races = choice_word(T2CHOICE_RACES_RUN);
        // Once the page is leaving, keys are ignored, so a second Enter cannot choose another page
        // or win the league twice.
        if (keys && t2m_page_leaving() == 0.0f) {
            t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, 1);
            const int32_t state = t2_rd_i32(T2_EDITING_ADDR);
            // An exact comparison: Enter together with another key bit does nothing.
            if (t2_rd_u32(T2_MENU_KEY_BITS_ADDR) == T2KEY_ENTER) {
                if (state == kTable && races < race_count) {
                    t2m_page_leave_to(T2PAGE_NEXT_RACE);
                } else if (state == kTable) {
                    // Entry 0 is the player, so the league is won only from the top row. Since
                    // equal points keep the lower entry first, a tie for first place goes to the
                    // player.
                    if (order.count == 0 || order.entry[0] != 0) {
                        t2_wr_i32(T2_EDITING_ADDR, kLost);
                    } else {
                        win_league(league);
                        t2_wr_i32(T2_EDITING_ADDR, kWon);
                    }
                } else if (state == kWon || state == kLost) {
                    t2m_page_leave_to(state == kWon ? T2PAGE_LEAGUE_SCENE : T2PAGE_LEAGUE_CHOICE);
                }
            }
        } else {
            t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, 0);
        }
        // Read again because Enter may have changed it above; the new state is then drawn in the
        // same frame.
        const int32_t state = t2_rd_i32(T2_EDITING_ADDR);
        if (state == kTable) {
            draw_table(order, text, races, race_count);
        } else if (state == kWon) {
            t2m_line_centred(104, 66);
            t2m_line_centred(105, 90);
            t2m_line_centred(25 + 2 * league, 114);
        } else if (state == kLost) {
            t2m_line_centred(108, 66);
            t2m_line_centred(109, 90);
        }
        // Bit 6 of the menu clock makes the line blink: shown for 64 counts, hidden for the next
        // 64.
        if ((t2_rd_i32(T2_MENU_CLOCK_ADDR) & 0x40) == 0) t2m_line_centred_font(15, 184, 2, 1);
        t2m_page_fade_out(2.0);
        t2m_page_present();
    }
    // Ranks count from 0: of four cars the leader gets slot 3 and the last one slot 0.
    for (int r = 0; r < order.count; r++) t2_set(t2_car_entry(order.entry[r]), T2ENTRY_GRID, 3 - r);
    t2m_blank_screen();
    t2m_release_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR, 0);
}

const char *const *t2m_standings_drawn_texts(int *count) {
    *count = SD_COUNT;
    return k_texts;
}
