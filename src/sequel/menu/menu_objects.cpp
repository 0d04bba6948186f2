// The draw list, the menu's views and object paths, the room's camera paths.
#include "sequel/menu/menu_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/arith.h"
#include "platform/env.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/room.h"
#include "sequel/menu/t2m.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/objects.h"
#include "sequel/runtime/text.h"

namespace {

// The one format of the menu's text routines here, a small number (the
// records page's ranks); the faces' test walks the table
// (t2g_drawn_texts).
enum ObjectsText { MO_NUMBER, MO_COUNT };
// Indexed by ObjectsText, so a new name and its format must go in at the same position; the assert
// below checks only the number of entries.
constexpr const char *k_texts[] = {"%d"};
static_assert(sizeof k_texts / sizeof *k_texts == MO_COUNT, "a text for every name");

constexpr int kLogEvery = 30;
constexpr int kLoggedItems = 6;
// At 12 bytes a record this holds each of the routine's two host buffers to 786432 bytes, whatever
// count the caller passes.
constexpr int32_t kMostRecords = 1 << 16;  // t2g_rotate_vec3_array's records

struct T2mObjectsRun {
    GuestAddr view = 0;
    uint32_t draws = 0;  // t2m_draw_scene's calls, for the log
    // Scratch space: each draw refills it from index 0 and hands on only the filled part, so
    // nothing may be read from it between draws.
    T2mDrawItem items[T2_OBJECT_ROWS] = {};  // the draw's objects
};

T2mObjectsRun g_obj;

// The row of the object number at p, or -1 when the number names none.
int row_at(GuestAddr p) {
    const int32_t n = t2_rd_i32(p);
    return n >= 0 && n < T2_OBJECT_ROWS ? n : -1;
}

GuestAddr draw_slot_word(int row) { return t2_addr(t2_obj_row(row), T2OBJ_DRAW_SLOT); }

// The row's draw-list slot, -1 when it is not listed (or names no slot).
int slot_of(int row) {
    // An out-of-range slot word also gives -1 here, so callers can index the list with any
    // non-negative answer without a further check.
    const int32_t s = t2_rd_i32(draw_slot_word(row));
    return s >= 0 && s < T2_DRAW_LIST_ENTRIES ? s : -1;
}

// A list word takes one of four forms: a record address (shown), that address with the T2M_HIDDEN
// bits flipped (hidden), 0xFFFFFFFF (a hole) or 0 (the end of the list).
uint32_t entry(int slot) { return t2_rd_u32(t2_draw_list_entry(slot)); }
void set_entry(int slot, uint32_t v) { t2_wr_u32(t2_draw_list_entry(slot), v); }

// Puts the row's record into the first hole, or at the end when there is none. A row already
// listed keeps its slot, so adding twice is harmless. In a list with no free word the row simply
// stays unlisted, its slot word still -1.
void list_row(int row) {
    if (t2_rd_i32(draw_slot_word(row)) != -1) return;
    const GuestAddr record = t2_obj_record(row);
    // A row without a record would write the list's end into it.
    if (record == 0) return;
    // With A, hole, B, 0 a new record goes into slot 1 and the end stays at slot 3. With A, B, 0
    // slot 3 first becomes 0 and the record then takes slot 2.
    for (int s = 0; s < T2_DRAW_LIST_ENTRIES; s++) {
        const uint32_t v = entry(s);
        if (v != 0xFFFFFFFFu && v != 0) continue;
        // The list's end moves on, unless the list is full up to its last word.
        if (v == 0 && s + 1 < T2_DRAW_LIST_ENTRIES) set_entry(s + 1, 0);
        set_entry(s, record);
        // The row remembers its slot, which lets show, hide and unlist reach the entry without
        // searching the list.
        t2_wr_i32(draw_slot_word(row), s);
        return;
    }
}

// Frees the entry without moving the others, because their rows hold slot numbers that would no
// longer fit.
void unlist_row(int row) {
    if (t2_rd_i32(draw_slot_word(row)) == -1) return;
    const int s = slot_of(row);
    if (s >= 0) {
        // A 0 in the middle would cut off the entries behind it, so the word becomes a hole when
        // anything follows and the new end when nothing does. The last slot has no next word and
        // counts as followed by the end.
        const uint32_t next = s + 1 < T2_DRAW_LIST_ENTRIES ? entry(s + 1) : 0;
        set_entry(s, next != 0 ? 0xFFFFFFFFu : 0);
    }
    // Done even for a slot word out of range, so that the row can be listed again.
    t2_wr_i32(draw_slot_word(row), -1);
}

// x rounded half to even, as the routines' default rounding does, then to
// a 32-bit word.
int32_t round_even(double x) { return f2i(std::nearbyint(x)); }

}  // namespace

// --- The draw list ---

void t2m_drawlist_add(GuestAddr object) {
    const int row = row_at(object);
    if (row >= 0) list_row(row);
}

// Works only on a listed object, so the add has to come first. The entry is rebuilt from the row's
// record, which makes showing an object already shown change nothing.
void t2m_obj_show(GuestAddr object) {
    const int row = row_at(object);
    const int s = row >= 0 ? slot_of(row) : -1;
    if (s >= 0) set_entry(s, t2_obj_record(row));
}

int t2m_obj_hide(GuestAddr object) {
    const int row = row_at(object);
    const int s = row >= 0 ? slot_of(row) : -1;
    if (s < 0) return T2M_NOT_LISTED;
    // Built from the record and not from the entry, so hiding twice does not bring the object
    // back. A record at 0x00401000 becomes 0xC0401000; the drawing knows hidden entries by being
    // at or above T2M_HIDDEN, which needs both top bits of a record address to be clear.
    set_entry(s, t2_obj_record(row) ^ T2M_HIDDEN);
    return 0;
}

void t2m_obj_unlist(GuestAddr object) {
    const int row = row_at(object);
    if (row >= 0) unlist_row(row);
}

// Goes over the rows and not the slots, so that each row's slot word is cleared along with its
// entry. Holes may remain before the end; later adds fill them first.
void t2m_unlist_all() {
    for (int row = 0; row < T2_OBJECT_ROWS; row++)
        if (t2_get(t2_obj_row(row), T2OBJ_IN_USE) != 0) unlist_row(row);
}

void t2m_letter_pick(GuestAddr a, int32_t i) {
    t2_wr_i32(a, i);
    t2_wr_i32(a + 8, -1);
    // The two words are written even for a number that names no letter; only the listing is left
    // out.
    if (i < 0 || i >= T2_MENU_LETTERS) return;
    const GuestAddr letter = T2_MOBJ_LETTERS_ADDR + T2_MOBJ_ENTRY_SIZE * (GuestAddr)i;
    // The order matters: hiding looks up the slot that listing has just assigned.
    t2m_drawlist_add(letter);
    t2m_obj_hide(letter);
}

// --- Drawing the list ---

void t2m_set_view(GuestAddr view) { g_obj.view = view; }
GuestAddr t2m_current_view() { return g_obj.view; }

void t2m_draw_scene(int with_room) {
    const T2ObjectRegistry *reg = t2_obj_registry();
    // A debugging switch that gives all the track map objects one yaw. It writes into the guest
    // records before the items are gathered, so this very draw already shows it.
    if (double yaw = 0; env_switch_number("GV_T2MAPYAW", &yaw)) {
        const int32_t v = (int32_t)yaw;
        for (int k = 0; k < T2_MENU_TRACKS; k++) {
            const int row = row_at(T2_MOBJ_MAPS_ADDR + T2_MOBJ_ENTRY_SIZE * (GuestAddr)k);
            if (row >= 0 && t2_obj_record(row)) t2_set(t2_obj_record(row), T2OBJREC_ANGLES, 1, v);
        }
    }
    T2mDrawItem *items = g_obj.items;
    int count = 0;
    // The registry's count is held to the table's size, so a wrong count cannot lead the search
    // below past the rows.
    const int rows = reg->count < T2_OBJECT_ROWS ? reg->count : T2_OBJECT_ROWS;
    for (int s = 0; s < T2_DRAW_LIST_ENTRIES && count < T2_OBJECT_ROWS; s++) {
        const uint32_t v = entry(s);
        if (v == 0) break;
        if (v == 0xFFFFFFFFu || v >= T2M_HIDDEN) continue;
        // An entry holds only the record's address, while the names are kept by row, so the row is
        // searched for. An entry whose record belongs to no row is passed over.
        int row = -1;
        for (int r = 0; r < rows && row < 0; r++)
            if (t2_obj_record(r) == v) row = r;
        if (row < 0) continue;
        T2mDrawItem &it = items[count++];
        std::memcpy(it.container, reg->container[row], sizeof it.container);
        std::memcpy(it.name, reg->name[row], sizeof it.name);
        std::memcpy(it.materials, reg->materials[row], sizeof it.materials);
        // Ends the copied names by force, since the log prints two of them as C strings and the
        // registry's arrays might be filled to the last byte.
        it.container[15] = it.name[15] = it.materials[31] = 0;
        // Fills seven fields through one pointer, so the item's words from x to frame must stay
        // adjacent and in the same order as the record's.
        int32_t *w = &it.x;
        for (int k = 0; k < 7; k++) w[k] = t2_rd_i32(t2_addr(v, T2OBJREC_X) + 4 * (GuestAddr)k);
    }
    T2mView view = {};
    if (g_obj.view) {
        // The same kind of copy: the guest view is three angles followed by three coordinates, and
        // T2mView must keep that order from pitch on. Without a view all six stay 0.
        int32_t *w = &view.pitch;
        for (int k = 0; k < 6; k++) w[k] = t2_rd_i32(g_obj.view + 4 * (GuestAddr)k);
    }
    t2m_render_palette_from_menu();
    if (const char *log = env_get("GV_T2MLOG")) {
        // The value 2 logs every draw, any other value only draws 0, 30, 60 and so on.
        if (std::strcmp(log, "2") == 0 || g_obj.draws % kLogEvery == 0) {
            std::printf("menu: step %.5f row 0x%x ", t2_rd_f32(T2_STEP_SMOOTH_ADDR), t2_rd_u32(T2_RATE_ROW_WORD));
            std::printf("menu: draw %d object(s), camera %d %d %d / %d %d %d:", count, view.x, view.y, view.z,
                        view.pitch, view.yaw, view.roll);
            for (int i = 0; i < count && i < kLoggedItems; i++) {
                const T2mDrawItem &it = items[i];
                std::printf(" %s/%s at %d %d %d turned %d %d %d frame %d", it.container, it.name, it.x, it.y, it.z,
                            it.a, it.b, it.c, it.frame);
            }
            std::printf("\n");
        }
    }
    g_obj.draws++;
    t2m_room_render(items, count, &view, with_room);
}

// --- Object paths ---

void t2m_view_record_init(GuestAddr path, int32_t slot) {
    // Even slots come in from the negative side and odd ones from the positive side, with Q, the
    // origin, as the meeting point of the first leg.
    const bool odd = (slot & 1) != 0;
    t2_set(path, T2PATH_SLOT, slot);
    // Progress runs downwards, so a higher start means a later arrival: slot 0 starts at 1.0, slot
    // 1 at 1.6 and slot 2 at 2.2, which staggers the plates.
    t2_set(path, T2PATH_PROGRESS, 1.0 + 0.6 * (double)slot);
    const int32_t p[3] = {odd ? 2000 : -2000, odd ? 2500 : -2500, 2000};
    for (int k = 0; k < 3; k++) {
        t2_set(path, T2PATH_P, k, p[k]);
        t2_set(path, T2PATH_Q, k, 0);
        t2_set(path, T2PATH_SWING, k, -2200);
        t2_set(path, T2PATH_ANGLES1, k, k == 2 ? 512 : 0);
        t2_set(path, T2PATH_ANGLES0, k, 0);
    }
    // Zero keeps the path running; a negative state, set at the end of the second leg, stops it.
    t2_set(path, T2PATH_STATE, 0.0);
    t2_set(path, T2PATH_LEG, 0);
}

// Places the plate for the current progress, then lowers the progress for the next call. A path
// that has ended, or whose plate has no record, is left as it is, progress included.
void t2m_object_path_step(GuestAddr path) {
    if (t2_get(path, T2PATH_STATE) < 0.0) return;
    const int32_t slot = t2_get(path, T2PATH_SLOT);
    const int row = row_at(T2_MOBJ_PLATES_ADDR + T2_MOBJ_ENTRY_SIZE * (GuestAddr)slot);
    const GuestAddr rec = row >= 0 ? t2_obj_record(row) : 0;
    if (rec == 0) return;
    const double t = t2_get(path, T2PATH_PROGRESS);
    double P[3], Q[3], swing[3];
    for (int k = 0; k < 3; k++) {
        P[k] = t2_get(path, T2PATH_P, k);
        Q[k] = t2_get(path, T2PATH_Q, k);
        swing[k] = t2_get(path, T2PATH_SWING, k);
    }
    const GuestAddr pos = t2_addr(rec, T2OBJREC_X), ang = t2_addr(rec, T2OBJREC_ANGLES);
    const int32_t leg = t2_get(path, T2PATH_LEG);
    if (leg == 0) {
        for (int k = 0; k < 3; k++) {
            const double a1 = t2_get(path, T2PATH_ANGLES1, k);
            const double a0 = t2_get(path, T2PATH_ANGLES0, k);
            t2_wr_i32(ang + 4 * (GuestAddr)k, round_even(a0 + t * (a1 - a0)));
        }
        // e falls from 1 at t = 1 to 0 at t = 0 and flattens out there, so the plate slows down as
        // it reaches Q. For slot 0 at t = 1, x is -2000 - 2200 = -4200, y is -2500 and z is 2000;
        // at t = 0 the swing is gone too and all three are 0.
        const double e = 1.0 - std::cos(t * T2_PI_2);
        t2_wr_i32(pos, round_even(Q[0] + e * (P[0] - Q[0]) + t * swing[0] * std::cos(T2_2PI * t)));
        t2_wr_i32(pos + 4, round_even(Q[1] + e * (P[1] - Q[1]) + t * swing[1] * std::sin(T2_2PI * t)));
        t2_wr_i32(pos + 8, round_even(Q[2] + e * (P[2] - Q[2])));
    } else {
        // The reverse easing: e is 0 at t = 1 and 1 at t = 0, so the plate leaves P slowly and
        // gathers speed towards Q. The swing factor is 0 at both ends; halfway, t = 0.5 and turn =
        // 2 add the full 1500 to x and y.
        const double e = 1.0 - std::sin(t * T2_PI_2);
        const double turn = 1.0 - std::cos(T2_2PI * t);
        t2_wr_i32(pos, round_even(P[0] - e * (P[0] - Q[0]) + t * swing[0] * turn));
        t2_wr_i32(pos + 4, round_even(P[1] - e * (P[1] - Q[1]) + t * swing[1] * turn));
        t2_wr_i32(pos + 8, round_even(P[2] - e * (P[2] - Q[2])));
        // The spin adds to the angles already in the record and grows with e, up to about 307
        // units a call here and 102 for the first angle. The mask keeps both within a turn of
        // 2048.
        const double c = (double)t2_rd_i32(ang + 8) + e * 2048.0 * 0.15;
        const double a = (double)t2_rd_i32(ang) + e * 2048.0 * 0.05;
        t2_wr_i32(ang + 8, f2i(c) & 0x7FF);
        t2_wr_i32(ang, f2i(a) & 0x7FF);
    }
    double next = t - t2_rd_f32(T2_STEP_SMOOTH_ADDR) * 0.55;
    t2_set(path, T2PATH_PROGRESS, next);
    // Read back so that the tests below use the value as the record stores it.
    next = t2_get(path, T2PATH_PROGRESS);
    // A leg counts as finished from 0.05 down, not only at exactly 0.
    if (next >= 0.05) return;
    if (next < 0.0) next = 0.0;
    if (leg != 0) {
        t2_set(path, T2PATH_STATE, -1.0);
        return;
    }
    t2_set(path, T2PATH_LEG, 1);
    // The unused rest carries over: 0.03 left starts the second leg at 0.97, and an overshoot
    // below 0 starts it at 1.0.
    t2_set(path, T2PATH_PROGRESS, 1.0 - next);
    const bool odd = (slot & 1) != 0;
    // The plate leaves on the side opposite to the one it came from. P is taken from the position
    // just written, so the second leg begins where the first one stopped.
    const int32_t q[3] = {odd ? -6500 : 7000, -1000, -2000};
    for (int k = 0; k < 3; k++) {
        t2_set(path, T2PATH_P, k, t2_rd_i32(pos + 4 * (GuestAddr)k));
        t2_set(path, T2PATH_ANGLES1, k, t2_get(path, T2PATH_ANGLES0, k));
        t2_set(path, T2PATH_SWING, k, 1500);
        t2_set(path, T2PATH_Q, k, q[k]);
    }
}

// --- Small vector routines ---

void t2g_lerp_int_array(GuestAddr dst, GuestAddr a, GuestAddr b, double x) {
    // x = 0 gives b and x = 1 gives a; with a = 10, b = 20 and x = 0.25 the result is 17.5, stored
    // as 17. Both inputs of a component are read before its write, so dst may be a or b itself.
    for (GuestAddr k = 0; k < 3; k++) {
        const double bk = t2_rd_i32(b + 4 * k), ak = t2_rd_i32(a + 4 * k);
        t2_wr_i32(dst + 4 * k, f2i(bk + (ak - bk) * x));
    }
}

void t2g_smooth_int_array(GuestAddr dst, GuestAddr target, int32_t rate) {
    // The factor is the share of the distance that remains, looked up anew on each call through
    // the current rate row. Truncation can stop the approach short: from 99 towards 100 with 0.5
    // gives 99.5 and so 99 again, so a caller must not wait for equality.
    const double f = t2_rd_f32(t2_rd_u32(T2_RATE_ROW_WORD) + 4 * (GuestAddr)rate);
    for (GuestAddr k = 0; k < 3; k++) {
        const double tk = t2_rd_i32(target + 4 * k), dk = t2_rd_i32(dst + 4 * k);
        t2_wr_i32(dst + 4 * k, f2i(tk + (dk - tk) * f));
    }
}

void t2g_rotate_vec3_array(int32_t direction, GuestAddr array, int32_t n) {
    // Fewer than two records have nothing to rotate, and a negative count must not reach the size
    // computation.
    if (n < 2) return;
    if (n > kMostRecords) n = kMostRecords;
    std::vector<uint8_t> bytes((size_t)n * 12);
    t2_guest_read(array, bytes.data(), (uint32_t)bytes.size());
    std::vector<uint8_t> out(bytes.size());
    // A, B, C becomes C, A, B for direction 1 and B, C, A for any other value.
    if (direction == 1) {
        std::memcpy(out.data(), bytes.data() + bytes.size() - 12, 12);
        std::memcpy(out.data() + 12, bytes.data(), bytes.size() - 12);
    } else {
        std::memcpy(out.data(), bytes.data() + 12, bytes.size() - 12);
        std::memcpy(out.data() + bytes.size() - 12, bytes.data(), 12);
    }
    t2_guest_write(array, out.data(), (uint32_t)out.size());
}

void t2g_small_number_text(int32_t n, GuestAddr text) {
    // The longest 32-bit number, -2147483648, takes 12 bytes with its NUL.
    char s[16];
    std::snprintf(s, sizeof s, k_texts[MO_NUMBER], n);
    t2_guest_put_string(text, s, sizeof s);
}

// --- The room's camera paths ---

void t2m_load_room_paths(GuestAddr name) {
    // Offsets within one scratch frame: the path text, the file's control block from 144, the
    // count word at 320.
    constexpr uint32_t kPath = 0, kBlock = 144, kCount = 320, kFrame = 328;
    T2ScratchFrame frame(kFrame);
    if (!frame.ok()) return;
    const GuestAddr path = frame.addr + kPath, ctl = frame.addr + kBlock, count_word = frame.addr + kCount;
    t2_guest_sprintf(path, T2_STR_GEN_DAT_ADDR, T2_FOLDER_TEXT_ADDR);
    // When the file does not open, the path records keep what they held before.
    if (t2_file_open(ctl, path, name) != 0) {
        std::fprintf(stderr, "menu: a file could not be read (record 0x%x)\n", ctl);
        return;
    }
    for (int r = 0; r < T2_ROOM_PATHS; r++) {
        const GuestAddr rec = T2_ROOM_PATHS_ADDR + T2_ROOM_PATH_SIZE * (GuestAddr)r;
        if (t2_file_read(ctl, count_word, 4) != 4) {
            std::fprintf(stderr, "menu: %s is cut short before its camera path %d; it and the paths after it are not "
                                 "read\n",
                         t2_file_name(ctl), r);
            break;
        }
        const int32_t count = t2_rd_i32(count_word);
        // A count beyond the lists' 15 points would run over them: the
        // points past 15 are passed over, and the file stays in step.
        const int32_t kept = count < 0 ? 0 : count > T2_ROOM_PATH_POINTS ? T2_ROOM_PATH_POINTS : count;
        if (kept != count)
            std::fprintf(stderr, "menu: %s: its camera path %d claims %d points, outside 0..%d; %d are read\n",
                         t2_file_name(ctl), r, count, T2_ROOM_PATH_POINTS, kept);
        t2_set(rec, T2ROOM_COUNT, kept);
        // No point bytes are expected after a count of 0 or less, so the next count is read
        // straight away.
        if (kept == 0) continue;
        // Computed in 64 bits because a huge count times 12 would overflow. A count of 20 keeps 15
        // points and passes over 60 bytes.
        const int64_t skip = ((int64_t)count - kept) * 12;
        bool cut = false;
        // Each path has two lists of the same length, one after the other in the file, so the
        // surplus is skipped after each list and not once at the end.
        for (T2Field<int32_t> list : {T2ROOM_FIRST, T2ROOM_SECOND}) {
            cut |= t2_file_read(ctl, t2_addr(rec, list), (int)(12 * (uint32_t)kept)) != (int)(12 * (uint32_t)kept);
            if (skip > 0) t2_file_seek(ctl, (uint32_t)std::min<int64_t>(t2_get(ctl, T2FILE_POS) + skip, INT32_MAX));
        }
        if (cut) {
            std::fprintf(stderr, "menu: %s is cut short in its camera path %d; the paths after it are not read\n",
                         t2_file_name(ctl), r);
            // Leaves the loop rather than the function, so that the file is still closed.
            break;
        }
    }
    t2_file_close(ctl);
}

void t2m_objects_reset_run() { g_obj = T2mObjectsRun{}; }

const char *const *t2g_drawn_texts(int *count) {
    *count = MO_COUNT;
    return k_texts;
}
