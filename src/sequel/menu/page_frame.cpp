// The frame that every menu page shares.
#include "sequel/menu/page_frame.h"

#include <cstdio>

#include "sequel/menu/draw.h"
#include "sequel/menu/fades.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/text.h"

// Keeps the words by which a page ends, and the text, picture, palette and key helpers that pages
// call. Leaving runs in order: t2m_page_leave_to names the next page and sets the leaving flag,
// t2m_page_fade_out raises the fade frame by frame, and at 1 the done flag goes up, which the
// page's own loop watches. The flags are floats, 0 for off and 1 for on. The line helpers look
// their text up through t2m_string_line and draw nothing when it gives 0.
float t2m_page_leaving() { return t2_rd_f32(T2_PAGE_LEAVING_ADDR); }
float t2m_page_fade() { return t2_rd_f32(T2_PAGE_FADE_ADDR); }
float t2m_page_done() { return t2_rd_f32(T2_PAGE_DONE_ADDR); }
void t2m_page_set_fade(float f) { t2_wr_f32(T2_PAGE_FADE_ADDR, f); }
void t2m_page_set_done(float f) { t2_wr_f32(T2_PAGE_DONE_ADDR, f); }
void t2m_page_set_next(int32_t code) { t2_wr_i32(T2_PAGE_NEXT_ADDR, code); }

// Ends nothing by itself: the page's loop goes on drawing until something sets done.
void t2m_page_leave_to(int32_t code) {
    t2_wr_i32(T2_PAGE_NEXT_ADDR, code);
    t2_wr_f32(T2_PAGE_LEAVING_ADDR, 1.0f);
}

GuestAddr t2m_string_line(int n) {
    if (n < 0 || (uint32_t)n >= T2_STRINGS_TABLE_WORDS) return 0;
    // Lines past the list's end word are not the list's.
    for (int k = 0; k <= n; k++)
        if (t2_rd_i32(T2_STRINGS_TABLE_ADDR + 4 * (GuestAddr)k) == -1) return 0;
    return t2_rd_u32(T2_STRINGS_TABLE_ADDR + 4 * (GuestAddr)n);
}

void t2m_line_centred(int n, int y) {
    if (const GuestAddr s = t2m_string_line(n)) t2m_text_centred(s, y);
}

void t2m_line_centred_font(int n, int y, int font, int bank) {
    if (const GuestAddr s = t2m_string_line(n)) t2m_text_centred_font(s, y, font, bank);
}

void t2m_line_at(int n, int x, int y, int font, int bank, int spacing) {
    const GuestAddr s = t2m_string_line(n);
    if (!s) return;
    char text[256];
    t2_guest_string(s, text, sizeof text);
    t2m_draw_text(x, y, text, font, bank, spacing);
}

// The entry's first word is its object row. A row out of range gives 0, which callers must test
// before using the record.
GuestAddr t2m_entry_record(GuestAddr entry) {
    const int32_t n = t2_rd_i32(entry);
    return n >= 0 && n < T2_OBJECT_ROWS ? t2_obj_record(n) : 0;
}

void t2m_record_face_front(GuestAddr r) {
    t2_set(r, T2OBJREC_ANGLES, 0, 0);
    // 512 of 2048 units is a quarter turn.
    t2_set(r, T2OBJREC_ANGLES, 1, 512);
    t2_set(r, T2OBJREC_ANGLES, 2, 0);
    t2_set(r, T2OBJREC_LOOK_FLAGS, 0);
    t2_set(r, T2OBJREC_LOOK_VALUE, 0);
}

void t2m_page_draw_picture() {
    const GuestAddr pic = t2_rd_u32(T2_MENU_PICTURE_WORD);
    if (!pic) return;
    const GuestAddr pixels = t2_get(pic, T2PIC_PIXELS_WORD);
    if (pixels) t2m_draw_picture(t2_addr(pic, T2PIC_HEADER), pixels);
}

void t2m_page_room_palette() {
    t2_guest_copy(T2_MENU_PALETTE_ADDR, T2_ROOM_PALETTE_ADDR, T2_PALETTE_SIZE);
    uint8_t pal[T2_PALETTE_SIZE];
    t2_guest_read(T2_MENU_PALETTE_ADDR, pal, sizeof pal);
    t2m_set_screen_palette(pal);
    // The screen palette is set in any case; the renderer's palette and the see-through table are
    // set just while the menu is live.
    if (t2_menu_is_live()) {
        t2m_set_render_palette(pal);
        const int none[3] = {-1, -1, -1};
        t2m_make_see_through(none, none);
    }
}

void t2m_page_fade_out(double rate) {
    if (t2m_page_leaving() == 0.0f) return;
    const float fade = (float)((double)t2m_page_fade() + rate * t2_rd_f32(T2_STEP_SMOOTH_ADDR));
    // Below 1 the fade is stored and applied; at 1 or past it is held at exactly 1 and done is set
    // in the same call. A rate of 4 with a step of 0.02 gets there in about 13 calls.
    if (fade < 1.0f) {
        t2m_page_set_fade(fade);
        if (fade != 0.0f) t2_palette_fade_black(fade);
    } else {
        t2m_page_set_fade(1.0f);
        t2m_page_set_done(1.0f);
        t2_palette_fade_black(1.0f);
    }
}

void t2m_page_present() {
    if (!t2m_present_and_poll() && t2_menu_is_live()) t2_menu_quit();
}

// The format needs exactly one %c, filled with H or L: "arcade_%c.bkk" becomes arcade_H.bkk in
// high resolution. A name over 31 characters is cut.
void t2m_page_picture_name(const char *format) {
    char name[32];
    std::snprintf(name, sizeof name, format, t2m_is_high_res() ? 'H' : 'L');
    t2_guest_put_string(T2_PICTURE_NAME_ADDR, name, T2_PICTURE_NAME_SIZE);
}

int t2m_px(int v) { return t2m_is_high_res() ? 2 * v : v; }

// Reports a letter when its key is let go, not when it goes down: a pressed key sets its held
// flag, and the first call that finds it up again clears the flag and returns the letter. One
// letter is returned per call, so of two keys released together the second keeps its flag and
// comes with the next call.
int32_t t2m_take_typed_letter() {
    // The table and the held flags are guest words: the scan stays within
    // both, whatever the table holds.
    const int codes = T2_SCAN_LETTER_WORDS < T2_KEYS_HELD ? T2_SCAN_LETTER_WORDS : T2_KEYS_HELD;
    for (int i = 0; i < codes; i++) {
        const int32_t letter = t2_rd_i32(T2_SCAN_LETTERS_ADDR + 4 * (GuestAddr)i);
        // A negative word ends the table early; a zero marks a key without a letter, which is not
        // flagged as held.
        if (letter < 0) break;
        const GuestAddr held = T2_KEYS_HELD_ADDR + 4 * (GuestAddr)i;
        const bool down = t2_rd_u8(T2_KEY_TABLE_ADDR + (GuestAddr)i) != 0;
        if (letter != 0 && down) {
            t2_wr_i32(held, 1);
            continue;
        }
        if (t2_rd_i32(held) == 1 && !down) {
            t2_wr_i32(held, 0);
            return letter;
        }
    }
    return 0;
}

void t2m_page_picture_palette() {
    const GuestAddr pic = t2_rd_u32(T2_MENU_PICTURE_WORD);
    const GuestAddr palette = pic ? t2_get(pic, T2PIC_PALETTE_WORD) : 0;
    // With no picture or no palette in it, the menu palette and the screen stay as they are.
    if (!palette) return;
    t2_guest_copy(T2_MENU_PALETTE_ADDR, palette, T2_PALETTE_SIZE);
    uint8_t pal[T2_PALETTE_SIZE];
    t2_guest_read(T2_MENU_PALETTE_ADDR, pal, sizeof pal);
    t2m_set_screen_palette(pal);
}
