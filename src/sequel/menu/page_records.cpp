// The records and replays page.
#include "sequel/menu/page_records.h"

#include <cstdio>

#include "sequel/menu/draw.h"
#include "sequel/menu/menu_input.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_frame.h"
#include "sequel/menu/resources.h"
#include "sequel/race/records.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/guest.h"

namespace {

// Every printf format the records page hands the text drawers (its lines are
// STRINGS.TXT's); the faces' test walks the table (t2m_records_drawn_texts).
enum RecordsText {
    RC_ROW,      // a one-digit rank, its initials and time, at a fixed pitch
    RC_ROW_TEN,  // the tenth rank on
    RC_COUNT
};
// Indexed by RecordsText, so the order must match; the assertion below checks the count only. The
// first format's extra space keeps one-digit ranks in line with two-digit ones.
constexpr const char *k_texts[] = {"\x01 %s. %s      %s", "\x01%s. %s      %s"};
static_assert(sizeof k_texts / sizeof *k_texts == RC_COUNT, "a text for every name");

// The first four also index kSelection, the counts table and the drawing places. The replay line
// has no selection word, so it must never reach value() or value_count().
constexpr int kKindLine = 0, kGameLine = 1, kLapsLine = 2, kTrackLine = 3, kReplayLine = 4;
constexpr int kLastRow = T2_RECORD_ROWS - 1;
constexpr int32_t kGameTimeAttack = 2;
constexpr int32_t kTimeAttackLaps = 1;  // time attack keeps its race times with the 3-lap races

// The page's selection words (checked when the choices load) and the most
// values each may have: the records block has two views, three games, four
// laps counts, seven tracks.
struct Selection {
    T2Field<int32_t> word;
    int32_t limit;
};
constexpr Selection kSelection[4] = {{T2CHOICE_REC_KIND, 2},
                                     {T2CHOICE_REC_GAME, T2_RECORD_KINDS},
                                     {T2CHOICE_REC_LAPS, T2_LAPS_CHOICES},
                                     {T2CHOICE_REC_POSITION, T2_MENU_TRACKS}};

int32_t value(int line) { return t2_get(T2_CHOICE_RECORD_ADDR, kSelection[line].word); }
void set_value(int line, int32_t v) { t2_set(T2_CHOICE_RECORD_ADDR, kSelection[line].word, v); }

// A line's count of values from the counts table, held to what the
// records block has.
int32_t value_count(int line) {
    // A count of 0 or one above the limit is replaced by the limit, so cycling a line cannot lead
    // past the block's tables.
    const int32_t n = t2_rd_i32(T2_RECORDS_COUNTS_ADDR + 4 * (GuestAddr)line);
    return n >= 1 && n <= kSelection[line].limit ? n : kSelection[line].limit;
}

// The records kind of a game: single race 1, league 0, time attack 2.
int32_t mode_index(int32_t game) { return game == 0 ? 1 : game == 1 ? 0 : 2; }
int32_t track_number() {
    // The selection is a position in the track order; tables, replay names and text lines need the
    // track number stored there.
    return t2_rd_i32(T2_TRACK_ORDER_ADDR + 4 * (GuestAddr)value(kTrackLine));
}

// The table shown: 0 when the track order names no track of the block.
GuestAddr shown_table() {
    const int32_t kind = mode_index(value(kGameLine)), track = track_number(), laps = value(kLapsLine);
    // The three indices are checked before an address is formed from them; callers must take 0 as
    // "no table".
    if (!t2_records_index_ok(kind, track, laps)) return 0;
    return value(kKindLine) == 0 ? t2_records_race_table(kind, track, laps) : t2_records_best_lap_table(kind, track);
}

// Goes round: with four values 3 is followed by 0. A stored value already past the count also
// returns to 0.
void step_value(int line, int32_t count) {
    int32_t v = value(line) + 1;
    if (v >= count) v = 0;
    set_value(line, v);
}

void on_enter(int cursor, int row) {
    switch (cursor) {
    case kKindLine:
    case kGameLine: step_value(cursor, value_count(cursor)); break;
    case kLapsLine:
        // The laps line answers only for race times outside time attack: the best-lap tables are
        // not split by laps, and in time attack the page sets the laps itself on each frame.
        if (value(kKindLine) == 0 && value(kGameLine) != kGameTimeAttack) step_value(cursor, value_count(cursor));
        break;
    case kTrackLine: {
        // Until the open word is 4 the last place in the order is left out: of seven tracks,
        // positions 0..5 can be reached. A count below 2 is not lowered, so at least one value
        // remains.
        const bool all_open = t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_TRACKS_OPEN) == 4;
        const int32_t count = value_count(cursor);
        step_value(cursor, all_open || count < 2 ? count : count - 1);
        break;
    }
    default: {
        const GuestAddr table = shown_table();
        // An id of 0 means that the row keeps no replay, and so does a missing table; Enter then
        // does nothing.
        const int32_t id = table ? t2_get(table, T2REC_REPLAY, row) : 0;
        if (id == 0) break;
        char name[16];
        // The name is built from the same laps, kind and track that the page shows, and it is
        // stored before the start word asks for the replay.
        t2r_replay_kept_name(name, value(kLapsLine), mode_index(value(kGameLine)), track_number(), id);
        t2_guest_put_string(t2_addr(T2_RACE_RECORD_ADDR, T2RACE_REPLAY_NAME), name, T2_REPLAY_NAME_SIZE);
        t2_wr_f32(T2_PAGE_LEAVING_ADDR, 1.0f);
        t2_wr_i32(T2_START_WORD_ADDR, T2START_REPLAY);
        break;
    }
    }
}

void act_on_keys(int &cursor, int &row) {
    // The whole word is compared, not single bits, so two keys in the same frame match no case and
    // do nothing.
    switch (t2_rd_u32(T2_MENU_KEY_BITS_ADDR)) {
    case T2KEY_UP:
        // Up and Down move the row whichever line the cursor is on; Left and Right move the
        // cursor.
        if (row > 0) row--;
        break;
    case T2KEY_DOWN:
        if (row < kLastRow) row++;
        break;
    case T2KEY_LEFT:
        if (cursor > 0) {
            // Setting the clock to 32 sets the blink bit, so the newly chosen line lights up at
            // once.
            t2_wr_i32(T2_MENU_CLOCK_ADDR, 32);
            cursor--;
        }
        break;
    case T2KEY_RIGHT:
        if (cursor < kReplayLine) {
            t2_wr_i32(T2_MENU_CLOCK_ADDR, 32);
            cursor++;
        }
        break;
    case T2KEY_ENTER: on_enter(cursor, row); break;
    case T2KEY_ESCAPE:
        t2m_page_set_done(1.0f);
        t2m_page_leave_to(T2PAGE_SETTINGS);
        break;
    default: break;
    }
}

void draw_lines(int cursor) {
    const bool blink = (t2_rd_i32(T2_MENU_CLOCK_ADDR) & 0x20) != 0;
    auto font = [&](int line) { return line == cursor && blink ? 3 : 2; };
    auto bank = [&](int line) { return line == cursor && blink ? 3 : 1; };
    t2m_line_centred_font(141, 4, 0, 1);
    struct Place {
        int text, y, x;
    };
    // The text ranges follow each other: 142 and 143 for the view, 144 to 146 for the game, 147 to
    // 150 for the laps, and the track names from 151 on, by track number.
    const Place places[4] = {{142 + value(kKindLine), 44, 0},
                             {144 + value(kGameLine), 44, 160},
                             {147 + value(kLapsLine), 65, 0},
                             {151 + track_number(), 65, 160}};
    for (int line = 0; line < 4; line++)
        if (const GuestAddr s = t2m_string_line(places[line].text))
            t2m_text_in_box(s, places[line].y, 160, places[line].x, font(line), bank(line));
    t2m_line_centred_font(158, 85, font(kReplayLine), bank(kReplayLine));
}

// Clip rectangles 1 and 0 get the same size but tops of their own, so both must be set together.
void set_clips(int y1, int y0, int w, int h) {
    t2m_set_clip_rect(1, 0, y1, w, y1 + h);
    t2m_set_clip_rect(0, 0, y0, w, y0 + h);
}

// The rows of the table about the selected one; the replay line dimmed
// when the selected row keeps no replay.
void draw_rows(GuestAddr work, int selected) {
    const bool hi = t2m_is_high_res();
    if (hi) set_clips(242, 238, 640, 360);
    else set_clips(121, 119, 320, 180);
    const GuestAddr table = shown_table();
    int32_t id = 0;
    if (table) {
        int first = 0, last = 0;
        t2m_records_window(selected, &first, &last);
        // The rank and the time are written as guest strings, 16 bytes each, then copied out for
        // the line.
        const GuestAddr rank = work, time = work + 16;
        for (int i = first; i <= last; i++) {
            // Rows lie 12 apart from 120. With row 5 selected the window starts at row 3, so the
            // selected one is drawn at 144.
            const int y = 120 + 12 * (i - first);
            t2g_small_number_text(i + 1, rank);
            t2g_format_time(time, t2_get(table, T2REC_TIME, i));
            char r[16], t[16], initials[4] = {}, line[64];
            t2_guest_string(rank, r, sizeof r);
            t2_guest_string(time, t, sizeof t);
            const GuestAddr ini = t2_addr(table, T2REC_INITIALS, 4 * (uint32_t)i);
            // Three letters are copied from each row's four-byte place; the fourth byte of the
            // local array stays 0 and ends the string.
            for (int c = 0; c < 3; c++) initials[c] = (char)t2_rd_u8(ini + (GuestAddr)c);
            std::snprintf(line, sizeof line, k_texts[i < 9 ? RC_ROW : RC_ROW_TEN], r, initials, t);
            const bool sel = i == selected;
            t2m_draw_text(t2m_px(50), t2m_px(y), line, sel ? 3 : 2, sel ? 3 : 1, t2m_px(2));
            const int32_t team = t2_get(table, T2REC_TEAM, i);
            const int32_t car = t2_get(table, T2REC_CAR, i);
            // Each team has five car pictures in a row from sprite 85: team 2 with car 1 gives 96.
            t2m_draw_sprite(t2m_px(134), t2m_px(y - 1), 85 + 5 * team + car);
        }
        id = t2_get(table, T2REC_REPLAY, selected);
    }
    // The same rectangle is shaded three times to make it darker. A missing table leaves the id at
    // 0 and dims the line as well.
    if (id == 0)
        for (int k = 0; k < 3; k++) t2m_shade_rect(t2m_px(33), t2m_px(81), t2m_px(258), t2m_px(18));
    const int w = t2m_px(320), h = t2m_px(200);
    // Both rectangles go back to the full screen; otherwise whatever is drawn next would be cut to
    // the table's area.
    t2m_set_clip_rect(1, 0, 0, w, h);
    t2m_set_clip_rect(0, 0, 0, w, h);
}

}  // namespace

// Gives a window of six rows that keeps two rows above the selected one where it can: 0 to 2 give
// 0..5, 5 gives 3..8, 11 gives 9..14. From 12 on it stays at row 10 to the last row.
void t2m_records_window(int selected, int *first, int *last) {
    if (selected >= 12) {
        *first = 10;
        *last = kLastRow;
        return;
    }
    *first = (selected > 2 ? selected : 2) - 2;
    *last = *first + 5;
}

void t2m_page_records() {
    T2ScratchFrame frame(304);
    t2m_unlist_all();
    t2m_page_set_next(0);
    t2m_page_picture_name("hiscore%c.bkk");
    t2m_load_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR);
    int cursor = 0, row = 0;

    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        t2m_page_draw_picture();
        t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, t2m_read_keys(0, 0));
        if (t2_rd_i32(T2_MENU_KEY_FLAG_ADDR) && t2m_page_leaving() == 0.0f) act_on_keys(cursor, row);
        // Done after the keys and before the drawing, so a switch to time attack shows the right
        // table in the same frame. The former laps choice is overwritten, not brought back when
        // the game changes again.
        if (value(kGameLine) == kGameTimeAttack) set_value(kLapsLine, kTimeAttackLaps);
        draw_lines(cursor);
        draw_rows(frame.addr, row);
        t2m_page_fade_out(2.0);
        t2m_page_present();
    }
    t2m_blank_screen();
    t2m_release_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR, 0);
}

// The table is static, so the caller must not free it and may keep the pointer.
const char *const *t2m_records_drawn_texts(int *count) {
    *count = RC_COUNT;
    return k_texts;
}
