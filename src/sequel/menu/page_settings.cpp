// The settings page.
#include "sequel/menu/page_settings.h"

#include "audio/cdstream.h"
#include "platform/arith.h"
#include "sequel/menu/choices.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/fades.h"
#include "sequel/menu/menu_input.h"
#include "sequel/menu/menu_main.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_frame.h"
#include "sequel/menu/resources.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/text.h"

namespace {

// Every text the settings page hands the text drawers of its own (its
// other lines are STRINGS.TXT's): the resolution line's label and values,
// and the mark beside a lit value; the faces' test walks the table
// (t2m_settings_drawn_texts).
enum SettingsText { ST_RESOLUTION, ST_LOW, ST_HIGH, ST_MARK, ST_COUNT };
constexpr const char *k_texts[] = {"RESOLUTION", ":320X200", ":640X400", ":"};
static_assert(sizeof k_texts / sizeof *k_texts == ST_COUNT, "a text for every name");

constexpr int kRecordsLine = 9, kMusicLine = 8;

struct SettingsLine {
    int label;          // string-list line; -1 = the page's own text
    T2Field<int32_t> choice;  // the choice word
    int first_value;    // string-list line of value 0; -1 = none
};

// The labels stand just before the records line's (120) and the value
// texts after it: line 121 + the counts of the lines before.  Lines 48..55
// are other pages' (the set-up rows' last, the league start's heading, the
// question whether to leave a league, the track panel's labels), so the
// labels are read from 112..119.
constexpr SettingsLine kLines[T2M_SETTINGS_LINES] = {
    {112, T2CHOICE_GEARBOX_TRACK, 121}, {-1, {}, -1},
    {113, T2CHOICE_DETAIL, 123},        {114, T2CHOICE_LAPS, 126},
    {115, T2CHOICE_LEVEL, 130},         {116, T2CHOICE_LINK_OPTION, 133},
    {117, T2CHOICE_GHOST_OFF, 135},     {118, T2CHOICE_DAMAGE, 137},
    {119, T2CHOICE_MUSIC_OFF, 139},     {120, {}, -1},
};

int32_t choice_word(int line) { return t2_get(T2_CHOICE_RECORD_ADDR, kLines[line].choice); }
void set_choice_word(int line, int32_t v) { t2_set(T2_CHOICE_RECORD_ADDR, kLines[line].choice, v); }

// The count of values of a line from the counts table (line 0 its word 1,
// lines 2..8 their own word); at least 1.
int32_t value_count(int line) {
    const int32_t n = t2_rd_i32(T2_SETTING_COUNTS_ADDR + 4 * (GuestAddr)(line == 0 ? 1 : line));
    return n >= 1 ? n : 1;
}


void step_value(int line) {
    t2m_menu_sound(12, 0, 1);
    int32_t v = t2_add32(choice_word(line), 1);
    if (v >= value_count(line) || v < 0) v = 0;
    set_choice_word(line, v);
    if (line == kMusicLine) {
        if (v != 0) cd_play(0, 0);
        else t2_music_menu();
    }
}

void change_resolution() {
    t2m_menu_sound(12, 0, 1);
    t2m_save_choices();
    t2m_set_resolution_request(t2m_is_high_res() ? 1 : 2);
    t2_set_error_word(0);
    if (t2_menu_is_live()) t2_menu_exit();
    // Outside the page loop nothing leaves the run: the page ends.
    t2m_page_set_done(1.0f);
}

// Font 3's height in layout rows (the first word of its guest header).
double line_height() {
    if (t2_rd_u8(T2_MFNT_COUNT_ADDR) <= 3) return 0.0;
    const GuestAddr headers = t2_rd_u32(T2_MFNT_HEADERS_WORD);
    double h = (double)t2_rd_i32(headers + 3 * T2_MFNT_HEADER_SIZE) * 1.2;
    if (t2m_is_high_res()) h /= 2.0;
    return h;
}

void draw_lines(int c, GuestAddr texts) {
    const bool hi = t2m_is_high_res();
    const int spacing = hi ? 4 : 2;
    const double h = line_height();
    const bool blink_on = (t2_rd_i32(T2_MENU_CLOCK_ADDR) & 0x20) == 0;
    char label[128], value[128];
    int y = 48;
    for (int k = 0; k < T2M_SETTINGS_LINES; k++) {
        const bool lit = k == c && blink_on;
        label[0] = value[0] = 0;
        if (k == T2M_SETTINGS_RESOLUTION_LINE) {
            t2_guest_string(texts, label, sizeof label);
            t2_guest_string(texts + (hi ? 20 : 11), value, sizeof value);
        } else {
            if (const GuestAddr s = t2m_string_line(kLines[k].label)) t2_guest_string(s, label, sizeof label);
            if (kLines[k].first_value >= 0) {
                const int32_t v = choice_word(k);
                const GuestAddr s = v >= 0 && v < value_count(k) ? t2m_string_line(kLines[k].first_value + v) : 0;
                if (s) t2_guest_string(s, value, sizeof value);
            }
        }
        const bool records_lit = k == kRecordsLine && lit;
        t2m_draw_text(t2m_px(10), t2m_px(y), label, records_lit ? 3 : 2, records_lit ? 3 : 1, spacing);
        if (value[0]) {
            if (lit) {
                t2m_draw_text(t2m_px(200), t2m_px(y), value, 3, 3, spacing);
                t2m_draw_text(t2m_px(200), t2m_px(y), k_texts[ST_MARK], 2, 1, spacing);
            } else {
                t2m_draw_text(t2m_px(200), t2m_px(y), value, 2, 1, spacing);
            }
        }
        y = f2i((double)y + h);
    }
}

}  // namespace

void t2m_page_settings() {
    int c = t2m_settings_start_line();
    if (c < 0 || c >= T2M_SETTINGS_LINES) c = 0;
    t2m_set_settings_start_line(0);

    T2ScratchFrame frame(64);
    const GuestAddr texts = frame.addr;
    t2_guest_put_string(texts, k_texts[ST_RESOLUTION], 11);
    t2_guest_put_string(texts + 11, k_texts[ST_LOW], 9);
    t2_guest_put_string(texts + 20, k_texts[ST_HIGH], 9);

    t2m_unlist_all();
    t2m_page_set_next(0);
    t2m_page_picture_name("bkg_7%c.bkk");
    t2m_load_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR);

    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        t2m_page_draw_picture();
        t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, t2m_read_keys(0, 0));
        if (t2_rd_i32(T2_MENU_KEY_FLAG_ADDR) && t2m_page_leaving() == 0.0f) {
            const uint32_t bits = t2_rd_u32(T2_MENU_KEY_BITS_ADDR);
            if ((bits & T2KEY_UP) && c > 0) {
                t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
                t2m_menu_sound(10, 0, 1);
                c--;
            } else if ((bits & T2KEY_DOWN) && c < T2M_SETTINGS_LINES - 1) {
                t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
                t2m_menu_sound(10, 0, 1);
                c++;
            } else if (bits & T2KEY_ENTER) {
                if (c == T2M_SETTINGS_RESOLUTION_LINE) {
                    change_resolution();
                } else if (c == kRecordsLine) {
                    t2m_menu_sound(13, 0, 1);
                    t2m_page_leave_to(T2PAGE_RECORDS);
                } else {
                    step_value(c);
                }
            } else if (bits & T2KEY_ESCAPE) {
                t2m_page_set_done(1.0f);
                t2m_page_leave_to(T2PAGE_MAIN_ROOM);
            }
        }
        t2m_line_centred_font(11, 4, 0, 1);
        draw_lines(c, texts);
        t2m_page_fade_out(2.0);
        t2m_page_present();
    }
    t2m_blank_screen();
    t2m_release_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR, 0);
}

const char *const *t2m_settings_drawn_texts(int *count) {
    *count = ST_COUNT;
    return k_texts;
}
