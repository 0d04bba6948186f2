// The car set-up view.
#include "sequel/menu/page_setup_view.h"

#include <cstdio>

#include "platform/arith.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/menu_input.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_frame.h"
#include "sequel/menu/resources.h"
#include "sequel/race/geometry.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/guest_math.h"

namespace {

// Runs an editor for one saved set-up: the page copies its six words into a scratch record, lets
// the keys change that copy, and writes it back on SAVE alone. Each frame act_on_keys moves the
// cursor or the edited value, camera flies to the stop of the cursor's row, and draw slides the
// value panel in or out and paints it. SetupView carries the state between them, except the
// editing word, which lives in guest memory. The value being edited sits in v and reaches the
// scratch copy only when Enter keeps it.
constexpr int kRows = 8, kSaveRow = 6, kExitRow = 7, kTyreRow = 2;
// The set-up word each of the six value rows edits.
constexpr int kWordOfRow[6] = {0, 5, 2, 1, 3, 4};
// Byte offsets in the work record: six 4-byte words fill 44..67, so the pitch at 68 follows them
// directly. A seventh word would overwrite it.
constexpr uint32_t kWords = 44, kPitch = 68, kYaw = 72, kWorkSize = 144;
constexpr int kCameraRate = 90, kAngleRate = 93;

constexpr GuestAddr kPaths = T2_ROOM_PATHS_ADDR + 2 * T2_ROOM_PATH_SIZE;  // the room's third camera path
GuestAddr first_point(int k) { return t2_addr(kPaths, T2ROOM_FIRST) + 12 * (GuestAddr)k; }
GuestAddr second_point(int k) { return t2_addr(kPaths, T2ROOM_SECOND) + 12 * (GuestAddr)k; }

float step() { return t2_rd_f32(T2_STEP_SMOOTH_ADDR); }
// A full turn is 2048 units, and the mask wraps negative angles: -pi/2 gives -512, stored as 1536.
int32_t angle_word(double radians) { return f2i(radians * 1024.0 / T2_PI) & 2047; }
double word_radians(int32_t w) { return (double)w * T2_PI / 1024.0; }
int32_t editing() { return t2_rd_i32(T2_EDITING_ADDR); }

struct SetupView {
    GuestAddr w = 0;     // the work record
    int row = 0;
    int32_t v = 0;       // the value being edited
    float u = 0.0f;      // the panel's slide 0..1
    float a = 0.0f, b = 0.0f;  // the arrows' flashes
    GuestAddr word(int row_) const { return w + kWords + 4 * (GuestAddr)kWordOfRow[row_]; }
    // False at both ends, so a panel at rest, open or shut, lets the arrow keys through; mid-slide
    // they are ignored.
    bool sliding() const { return u > 0.0f && u < 1.0f; }
};

void sprite(double x, double y, int n) { t2m_draw_sprite(t2m_px(f2i(x)), t2m_px(f2i(y)), n); }

// The car of the team record, and the saved set-up the car choice chose.
GuestAddr chosen_setup() {
    // The mask only keeps the record read in bounds. The unmasked team goes to t2m_saved_setup, so
    // a bad team word still ends as "no set-up".
    const int32_t team = t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM);
    const GuestAddr rec = t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAMS) + T2_TEAM_RECORD_SIZE * (uint32_t)(team & 3);
    const int32_t car = t2_get(rec, T2TEAM_CAR), slot = t2_rd_i32(T2_SETUP_SLOT_ADDR);
    const GuestAddr s = t2m_saved_setup(team, car, slot);
    if (!s) std::fprintf(stderr, "tarvok 2: team %d's car %d has no set-up %d to edit\n", team, car, slot);
    return s;
}

// Stands the car at the point in T2_PAGE_VECTOR_ADDR, so the caller must fill that vector first.
void show_car(int32_t car) {
    const GuestAddr entry = T2_MOBJ_CARS_ADDR + T2_MOBJ_ENTRY_SIZE * (GuestAddr)car;
    t2m_drawlist_add(entry);
    if (const GuestAddr r = t2m_entry_record(entry)) {
        t2_guest_copy(t2_addr(r, T2OBJREC_X), T2_PAGE_VECTOR_ADDR, 12);
        t2m_record_face_front(r);
    }
    t2m_obj_show(entry);
}

void act_on_keys(SetupView &st, GuestAddr slot) {
    const uint32_t bits = t2_rd_u32(T2_MENU_KEY_BITS_ADDR);
    int &n = st.row;
    if (bits & T2KEY_UP) {
        // Up moves one grid row, two places: 5 to 3, 2 to 0. From SAVE and EXIT it moves one
        // place, 7 to 6 to 5, and rows 0 and 1 stay put.
        if (!editing() && !st.sliding()) n = n >= kSaveRow ? n - 1 : n >= 2 ? n - 2 : n;
    } else if (bits & T2KEY_DOWN) {
        // Both columns lead down to SAVE: 4 goes to 6 by the step of two, 5 by the step of one.
        if (!editing() && !st.sliding()) n = n <= 4 ? n + 2 : n < kExitRow ? n + 1 : n;
    } else if (bits & T2KEY_LEFT) {
        if (st.sliding()) return;
        if (editing()) {
            st.v = st.v > 0 ? st.v - 1 : 0;
            t2m_menu_sound(0, 0, 1);
            // A zero clock has the blink bit clear, so the marker shows at once at its new value.
            t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
            st.a = 1.0f;
        } else if (n > 0) {
            t2m_menu_sound(12, 0, 1);
            n--;
        }
    } else if (bits & T2KEY_RIGHT) {
        if (st.sliding()) return;
        if (editing()) {
            // The tyre type has three values, the others five.
            if (st.v < (n == kTyreRow ? 2 : 4)) {
                st.v++;
                t2m_menu_sound(0, 0, 1);
            }
            t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
            st.b = 1.0f;
        } else if (n < kExitRow) {
            t2m_menu_sound(12, 0, 1);
            n++;
        }
    } else if (bits & T2KEY_ENTER) {
        if (n >= kSaveRow) {
            if (n == kSaveRow) {
                // The one write to the saved set-up on this page. EXIT skips it, and every value
                // kept with Enter since the page opened is lost with the scratch copy.
                t2_guest_copy(slot, st.w + kWords, 4 * T2_SETUP_WORDS);
                t2m_menu_sound(7, 0, 1);
            } else {
                t2m_menu_sound(13, 0, 1);
            }
            t2_wr_i32(T2_SETUP_RETURN_ADDR, 1);
            t2m_page_leave_to(T2PAGE_CAR_CHOICE);
        } else if (editing()) {
            t2_wr_i32(T2_EDITING_ADDR, editing() - 1);
            t2m_menu_sound(4, 0, 1);
            t2_wr_i32(st.word(n), st.v);
        } else {
            // The panel starts from its hidden end and v is loaded from the scratch copy, so
            // reopening a row shows the value last kept there, not the saved one.
            t2_wr_i32(T2_EDITING_ADDR, 1);
            t2m_menu_sound(4, 13000, 1);
            st.u = 0.0f;
            st.v = t2_rd_i32(st.word(n));
        }
    } else if (bits & T2KEY_ESCAPE) {
        if (!editing()) {
            // Escape outside a panel only moves the cursor to EXIT; leaving still takes an Enter.
            n = kExitRow;
        } else {
            // The value is dropped.
            t2m_menu_sound(4, 0, 1);
            t2_wr_i32(T2_EDITING_ADDR, editing() - 1);
        }
    }
}

// The camera flies to the row's stop (SAVE's for EXIT) and turns toward
// the point the row looks at.
void camera(const SetupView &st) {
    const int r = st.row < kSaveRow ? st.row : kSaveRow;
    const GuestAddr cam = t2_addr(T2_MENU_VIEW_ADDR, T2VIEW_X);
    t2_guest_copy(T2_PAGE_VECTOR_ADDR, second_point(r + 1), 12);
    // The position moves before the angles are worked out, so the view turns by the angles seen
    // from this frame's place.
    t2g_smooth_int_array(cam, first_point(r + 1), kCameraRate);
    t2g_angles_between(T2_VIEW_TARGET_ADDR, T2_PAGE_VECTOR_ADDR, cam);
    const GuestAddr pitch = st.w + kPitch, yaw = st.w + kYaw;
    // The view keeps its angles as whole units while the smoothing works on floats in radians,
    // hence the conversion there and back each frame.
    t2_wr_f32(pitch, word_radians(t2_get(T2_MENU_VIEW_ADDR, T2VIEW_PITCH)));
    t2_wr_f32(yaw, word_radians(t2_get(T2_MENU_VIEW_ADDR, T2VIEW_YAW)));
    t2g_smooth_angle(pitch, t2_rd_f32(T2_VIEW_TARGET_ADDR), kAngleRate);
    t2g_smooth_angle(yaw, t2_rd_f32(T2_VIEW_TARGET_ADDR + 4), kAngleRate);
    t2_set(T2_MENU_VIEW_ADDR, T2VIEW_PITCH, angle_word(t2_rd_f32(pitch)));
    t2_set(T2_MENU_VIEW_ADDR, T2VIEW_YAW, angle_word(t2_rd_f32(yaw)));
    t2_set(T2_MENU_VIEW_ADDR, T2VIEW_ROLL, 0);
}

void draw(SetupView &st) {
    t2m_set_view(T2_MENU_VIEW_ADDR);
    t2m_draw_scene(1);
    t2m_draw_sprite(t2m_px(250), t2m_px(30), 49);
    t2m_draw_sprite(t2m_px(250), t2m_px(128), 50);
    const GuestAddr cursor = T2_SETUP_CURSOR_ADDR + 12 * (GuestAddr)st.row;
    t2m_draw_sprite(t2m_px(t2_rd_i32(cursor)), t2m_px(t2_rd_i32(cursor + 4)), t2_rd_i32(cursor + 8));

    // The panel moves by 8 steps' worth a frame, held to 0..1. With a step of 0.02 that is 0.16 a
    // frame, fully open on the seventh. Closing needs no code of its own: clearing the editing
    // word reverses the sign.
    const double slide = (double)st.u + (editing() ? 8.0 : -8.0) * step();
    st.u = slide > 1.0 ? 1.0f : slide < 0.0 ? 0.0f : (float)slide;
    const double u = st.u, panel_y = 200.0 - 50.0 * u;
    const bool marker = (t2_rd_i32(T2_MENU_CLOCK_ADDR) & 0x20) == 0;
    if (st.row == kTyreRow) {
        sprite(107.0 * u - 45.0, 90, 63);
        sprite(8, panel_y, 67);
        sprite(60, panel_y, 68);
        sprite(112, panel_y, 69);
        t2m_line_at(86 + st.v, t2m_px(170), t2m_px(f2i(200.0 - 42.0 * u)), 2, 1, t2m_is_high_res() ? 4 : 2);
        if (marker) sprite(8.0 + 52.0 * st.v, panel_y, 70);
    } else {
        // Rows 0..5 take sprites 61..66, row 2 having its own branch above. SAVE and EXIT need one
        // too, since Escape can jump to EXIT while a panel is still sliding out.
        sprite(87.0 * u - 45.0, 90, st.row < kSaveRow ? 61 + st.row : 66);
        sprite(17, panel_y, 53);
        sprite(5, 210.0 - 50.0 * u, st.a > 0.0f ? 60 : 72);
        sprite(104, 206.0 - 50.0 * u, st.b > 0.0f ? 59 : 71);
        if (marker) sprite(17.0 + 16.0 * st.v, panel_y, 54 + st.v);
    }
    t2m_line_centred(41 + st.row, 180);
}

}  // namespace

GuestAddr t2m_saved_setup(int32_t team, int32_t car, int32_t slot) {
    if (team < 0 || team > 3 || car < 0 || car >= T2_SETUP_CARS || slot < 0 || slot >= T2_SETUP_SLOTS) return 0;
    const GuestAddr record = t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAMS) + T2_TEAM_RECORD_SIZE * (uint32_t)team;
    // Slots run within a car, cars within the team: car 2, slot 1 is set-up 4 * 2 + 1 = 9, 216
    // bytes in at 24 bytes each.
    return t2_addr(record, T2TEAM_SETUPS) + 4u * T2_SETUP_WORDS * (T2_SETUP_SLOTS * (uint32_t)car + (uint32_t)slot);
}

void t2m_page_setup_view() {
    // The fifth car, or a slot word that names no saved set-up: nothing to
    // edit, back to the car choice.
    const GuestAddr slot = chosen_setup();
    // Returns before anything is loaded or listed, so there is nothing to release on this path.
    if (!slot) {
        t2_wr_i32(T2_SETUP_RETURN_ADDR, 1);
        t2m_page_set_next(T2PAGE_CAR_CHOICE);
        return;
    }
    T2ScratchFrame frame(kWorkSize);
    SetupView st;
    st.w = frame.addr;
    t2m_unlist_all();
    t2m_page_set_next(0);
    t2m_load_by_codes(T2_RESLIST_SETUP_VIEW_ADDR);
    t2_guest_copy(st.w + kWords, slot, 4 * T2_SETUP_WORDS);

    t2_guest_copy(T2_PAGE_VECTOR_ADDR, second_point(0), 12);
    // The view opens at stop 7, SAVE's, looking at point 0; the first camera call then starts it
    // toward row 0's stop.
    t2_guest_copy(t2_addr(T2_MENU_VIEW_ADDR, T2VIEW_X), first_point(7), 12);
    t2g_angles_between(T2_VIEW_TARGET_ADDR, T2_PAGE_VECTOR_ADDR, t2_addr(T2_MENU_VIEW_ADDR, T2VIEW_X));
    t2_set(T2_MENU_VIEW_ADDR, T2VIEW_PITCH, angle_word(t2_rd_f32(T2_VIEW_TARGET_ADDR)));
    t2_set(T2_MENU_VIEW_ADDR, T2VIEW_YAW, angle_word(t2_rd_f32(T2_VIEW_TARGET_ADDR + 4)));
    t2_set(T2_MENU_VIEW_ADDR, T2VIEW_ROLL, 0);
    // No mask is needed here: a non-zero slot already proved team and car in range.
    const int32_t team = t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM);
    show_car(t2_get(t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAMS) + T2_TEAM_RECORD_SIZE * (uint32_t)team, T2TEAM_CAR));
    t2_guest_copy(T2_MENU_PALETTE_ADDR, T2_ROOM_PALETTE_ADDR, T2_PALETTE_SIZE);
    uint8_t pal[T2_PALETTE_SIZE];
    t2_guest_read(T2_MENU_PALETTE_ADDR, pal, sizeof pal);
    t2m_set_screen_palette(pal);
    t2_wr_i32(T2_EDITING_ADDR, 0);

    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        const int k = t2m_read_keys(0, 0);
        if (k != 0 && t2m_page_leaving() == 0.0f) act_on_keys(st, slot);
        camera(st);
        draw(st);
        t2m_page_fade_out(4.0);
        t2m_page_present();
        // The flashes fade after the frame is shown, so a key press is seen at least once. With a
        // step of 0.02 they lose 0.3 a frame and light four frames.
        const double da = (double)st.a - 15.0 * step(), db = (double)st.b - 15.0 * step();
        st.a = da > 0.0 ? (float)da : 0.0f;
        st.b = db > 0.0 ? (float)db : 0.0f;
    }
    t2m_blank_screen();
    t2m_release_by_codes(T2_RESLIST_SETUP_VIEW_ADDR, 0);
}
