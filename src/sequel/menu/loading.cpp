// The loading page.
#include "sequel/menu/loading.h"

#include <cstdio>

#include "sequel/menu/draw.h"
#include "sequel/menu/resources.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"

namespace {

constexpr uint32_t kWorkSize = 320;

// The one format the loading page hands the text drawers of its own (its
// lines are STRINGS.TXT's), the record's time and initials; the faces' test
// walks the table (t2m_loading_drawn_texts).
enum LoadingText { LT_RECORD, LT_COUNT };
constexpr const char *k_texts[] = {"%s %s"};
static_assert(sizeof k_texts / sizeof *k_texts == LT_COUNT, "a text for every name");

GuestAddr strings_line(int n) { return t2_rd_u32(T2_STRINGS_TABLE_ADDR + 4 * (GuestAddr)n); }

// "time initials" of row 0 of a records table, centred at y.
void record_line(GuestAddr table, GuestAddr text, int y) {
    char time[16], initials[4] = {}, line[32];
    t2_time_text(time, sizeof time, t2_get(table, T2REC_TIME, 0));
    for (int k = 0; k < 3; k++) initials[k] = (char)t2_get(table, T2REC_INITIALS, (GuestAddr)k);
    std::snprintf(line, sizeof line, k_texts[LT_RECORD], time, initials);
    t2_guest_put_string(text, line, kWorkSize);
    t2m_text_centred(text, y);
}

// The track's picture into the menu's picture record; a picture that is not
// there leaves the page without it (the race still starts).
void load_picture(GuestAddr pic, GuestAddr work, int track) {
    const GuestAddr path = work, name = work + 32;
    t2_guest_put_string(path, "gfx\\graf1.dat", 32);
    char member[16];
    std::snprintf(member, sizeof member, "load_%c%c.bkk", (char)('1' + track), t2m_is_high_res() ? 'H' : 'L');
    t2_guest_put_string(name, member, 32);
    T2ScratchFrame probe(T2_FILE_BLOCK_SIZE);
    if (!probe.ok() || t2_file_open(probe.addr, path, name) != 0) {
        std::fprintf(stderr, "note: no loading picture %s; the race starts without it\n", member);
        return;
    }
    t2_file_close(probe.addr);
    t2_load_picture(pic, path, name);
    t2m_draw_picture(t2_addr(pic, T2PIC_HEADER), t2_get(pic, T2PIC_PIXELS_WORD));
    const GuestAddr palette = t2_get(pic, T2PIC_PALETTE_WORD);
    if (palette) t2_guest_copy(T2_MENU_PALETTE_ADDR, palette, T2_PALETTE_SIZE);
    uint8_t pal[T2_PALETTE_SIZE];
    t2_guest_read(T2_MENU_PALETTE_ADDR, pal, T2_PALETTE_SIZE);
    t2m_set_screen_palette(pal);
}

}  // namespace

void t2m_page_loading() {
    t2m_load_by_codes(T2_RESLIST_LOADING_ADDR);
    T2ScratchFrame work(kWorkSize);
    const int32_t type = t2_rd_i32(T2_GAME_TYPE_ADDR);
    int32_t track = t2_get(T2_RACE_RECORD_ADDR, T2RACE_TRACK);
    if (track < 0 || track >= T2_MENU_TRACKS) track = 0;
    const GuestAddr pic = t2_rd_u32(T2_MENU_PICTURE_WORD);
    if (pic) load_picture(pic, work.addr, track);
    t2m_text_centred(strings_line(19), 170);
    if (type == T2GAME_LEAGUE || type == T2GAME_ARCADE || type == T2GAME_TIME_ATTACK) {
        int32_t laps = type == T2GAME_TIME_ATTACK ? 1 : t2_rd_i32(T2_LAPS_INDEX_ADDR);
        if (laps < 0 || laps >= T2_LAPS_CHOICES) laps = 1;
        t2m_text_centred_font(strings_line(20), 72, 2, 1);
        record_line(t2_records_race_table(type, track, laps), work.addr, 84);
        t2m_text_centred_font(strings_line(21), 112, 2, 1);
        record_line(t2_records_best_lap_table(type, track), work.addr, 124);
    }
    const GuestAddr headers = t2_rd_u32(T2_MSPR_HEADERS_WORD);
    const int n = track + 19;
    if (headers && n < t2_rd_i32(T2_MSPR_COUNT_ADDR)) {
        const GuestAddr h = headers + T2_MSPR_HEADER_SIZE * (GuestAddr)n;
        const int32_t w0 = t2_rd_i32(h), g = t2_add32(t2_get(h, T2MSPR_WIDTH), w0), o = w0 / 2;
        // The name is centred on the screen's own width: 320 at 640 x 400
        // would put it in the left half.
        const bool high = t2m_is_high_res() != 0;
        const int32_t d = t2_sub32(high ? 640 : 320, g);
        t2m_menu_font_load();
        t2m_render_palette_from_menu();
        if (high) t2m_draw_sprite(2 * (d / 4 - o / 2), 8, n);
        else t2m_draw_sprite((d >> 1) - o, 4, n);
    }
    if (!t2m_present_and_poll() && t2_menu_is_live()) t2_menu_quit();
}

const char *const *t2m_loading_drawn_texts(int *count) {
    *count = LT_COUNT;
    return k_texts;
}
