// The league start page.
#include "sequel/menu/page_league_start.h"

#include <cstdio>

#include "sequel/menu/draw.h"
#include "sequel/menu/menu_input.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_frame.h"
#include "sequel/menu/resources.h"
#include "sequel/runtime/controls.h"

namespace {

GuestAddr plate_entry(int k) { return T2_MOBJ_PLATES_ADDR + T2_MOBJ_ENTRY_SIZE * (GuestAddr)k; }
GuestAddr path(int i) { return T2_OBJECT_PATHS_ADDR + T2_OBJECT_PATH_SIZE * (GuestAddr)i; }

// The league (a row of the league table); outside 0..3 the first, with a note.
int32_t league() {
    const int32_t l = t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEAGUE);
    if (l >= 0 && l < T2_LEAGUES) return l;
    std::fprintf(stderr, "tarvok 2: the choices' league %d is out of range; 0 is taken\n", l);
    return 0;
}

// The league's races: one plate and one path each, at most the seven
// plates (and the seven paths before the drum letters).
int races(int32_t l) {
    // The count is the first word of the league's row. Holding it to 1..T2_MENU_TRACKS keeps every
    // plate_entry(i) and path(i) of the page inside its table, and the lower bound makes path(n -
    // 1) in plates_done valid.
    const int32_t n = t2_rd_i32(T2_LEAGUE_TABLE_ADDR + T2_LEAGUE_ROW_SIZE * (GuestAddr)l);
    if (n >= 1 && n <= T2_MENU_TRACKS) return n;
    std::fprintf(stderr, "tarvok 2: league %d has %d race(s); %d are taken\n", l, n, n < 1 ? 1 : T2_MENU_TRACKS);
    return n < 1 ? 1 : T2_MENU_TRACKS;
}

// Every plate but the last has landed and the last is well on its way out.
bool plates_done(int n) {
    // With a single race this loop has nothing to test and the last plate alone decides.
    for (int i = 0; i + 1 < n; i++)
        if (t2_get(path(i), T2PATH_STATE) >= 0.0f) return false;
    const GuestAddr last = path(n - 1);
    return t2_get(last, T2PATH_LEG) == 1 && t2_get(last, T2PATH_PROGRESS) < 0.4f;
}

}  // namespace

// Each frame steps the shown plates' paths, picks at most one way out, then draws the picture, the
// scene and the titles in that order.
void t2m_page_league_start() {
    const int32_t l = league();
    t2m_unlist_all();
    t2m_page_set_next(0);
    char name[16];
    // The doubled percent sign leaves a %c in the name for the picture call: league 2 gives
    // "leag_3%c.bkk", 12 characters and the end mark in 16 bytes.
    std::snprintf(name, sizeof name, "leag_%c%%c.bkk", (char)('1' + l));
    t2m_page_picture_name(name);
    t2m_load_by_codes(T2_RESLIST_LEAGUE_START_ADDR);
    // All the plates are listed but start hidden; the loop shows the first n only, so a league
    // with fewer races leaves the rest unseen.
    for (int k = 0; k < T2_MENU_TRACKS; k++) {
        t2m_drawlist_add(plate_entry(k));
        if (const GuestAddr r = t2m_entry_record(plate_entry(k))) {
            t2_set(r, T2OBJREC_LOOK_VALUE, 0);
            t2_set(r, T2OBJREC_LOOK_FLAGS, 0);
        }
        t2m_obj_hide(plate_entry(k));
    }
    const int n = races(l);
    for (int i = 0; i < n; i++) t2m_view_record_init(path(i), i);

    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        t2m_page_draw_picture();
        for (int i = 0; i < n; i++) {
            t2m_obj_show(plate_entry(i));
            t2m_object_path_step(path(i));
        }
        // Once the page is leaving, neither a key nor the plates' end is looked at, so the next
        // page already chosen stays.
        if (t2m_page_leaving() == 0.0f) {
            const int k = t2m_read_keys(1, 0);
            // Without a key the bits count as 0 rather than what the word still holds, and the
            // plates' end is still tested.
            const uint32_t bits = k ? t2_rd_u32(T2_MENU_KEY_BITS_ADDR) : 0;
            if (bits & T2KEY_ENTER) {
                t2m_page_leave_to(T2PAGE_NEXT_RACE);
            } else if (bits & T2KEY_ESCAPE) {
                // Escape also sets the done word, so the loop need not wait for the fade as the
                // other two ways out do.
                t2m_page_set_done(1.0f);
                t2m_page_leave_to(T2PAGE_LEAGUE_CHOICE);
            } else if (plates_done(n)) {
                t2m_page_leave_to(T2PAGE_NEXT_RACE);
            }
        }
        // The view is cleared on every frame, so the fields not set below are 0.
        t2_guest_fill(T2_MENU_VIEW_ADDR, T2_MENU_VIEW_SIZE, 0);
        t2_set(T2_MENU_VIEW_ADDR, T2VIEW_Y, 100);
        t2_set(T2_MENU_VIEW_ADDR, T2VIEW_Z, 1300);
        t2m_set_view(T2_MENU_VIEW_ADDR);
        t2m_draw_scene(0);
        t2m_render_palette_from_menu();
        t2m_shade_rect(0, 0, t2m_px(320), t2m_px(42));
        t2m_line_centred(49, 2);
        t2m_line_centred(25 + 2 * l, 20);
        t2m_page_fade_out(2.0);
        t2m_page_present();
    }
    t2m_blank_screen();
    t2m_release_by_codes(T2_RESLIST_LEAGUE_START_ADDR, 0);
}
