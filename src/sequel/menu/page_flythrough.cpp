// The arcade fly-through page.
#include "sequel/menu/page_flythrough.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

#include "platform/arith.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/fades.h"
#include "sequel/menu/keyframes.h"
#include "sequel/menu/menu_input.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_frame.h"
#include "sequel/menu/resources.h"
#include "sequel/race/geometry.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/text.h"

namespace {

// The view's scratch frame (angles, eye, look-at) and the loading frame
// (the node record at +8, the file block at +0x70, the names after it).
constexpr uint32_t kViewFrame = 128, kAngles = 12, kEye = 36, kLook = 48;
constexpr uint32_t kLoadFrame = 592, kRecord = 8, kFile = 0x70, kPath = 0x120, kName = 0x1A0;

float step() { return (float)t2_rd_f32(T2_STEP_SMOOTH_ADDR); }
GuestAddr car_entry(int k) { return T2_MOBJ_CARS_ADDR + T2_MOBJ_ENTRY_SIZE * (GuestAddr)k; }
// Takes lie one after another in the node tables: take 2's car 3 is slot 2 * 4 + 3 = 11.
GuestAddr car_slot(int f, int k) { return (GuestAddr)(T2M_TAKE_CARS * f + k); }

// Opens each take's scene file inside gen.dat and hands it on for its nodes. A file that cannot be
// opened is noted and passed over, and the other takes still load.
void load_takes() {
    T2ScratchFrame frame(kLoadFrame);
    const GuestAddr record = frame.addr + kRecord, file = frame.addr + kFile;
    const GuestAddr path = frame.addr + kPath, name = frame.addr + kName;
    for (int f = 0; f < T2M_TAKES; f++) {
        char folder[64], text[96];
        t2_guest_string(T2_FOLDER_TEXT_ADDR, folder, sizeof folder);
        std::snprintf(text, sizeof text, "%s\\data\\gen.dat", folder);
        t2_guest_put_string(path, text, 128);
        std::snprintf(text, sizeof text, "%s%c.pth", "scene", (char)('0' + f));
        t2_guest_put_string(name, text, 64);
        if (t2_file_open(file, path, name) != 0) {
            std::fprintf(stderr, "menu: a file could not be read (record 0x%x)\n", file);
            continue;
        }
        T2ScratchFrame head(4);
        // Read just to step past the 4-byte head: t2m_take_load_nodes expects the file to stand at
        // the first node record.
        t2_file_read(file, head.addr, 4);
        t2m_take_load_nodes(file, record, f);
        t2_file_close(file);
    }
}

// The take's fixed camera: the first keys of its eye and look-at nodes.
void camera(GuestAddr view, int f) {
    const GuestAddr eye = t2_rd_u32(T2_EYE_NODES_ADDR + 4 * (GuestAddr)f);
    const GuestAddr look = t2_rd_u32(T2_LOOK_NODES_ADDR + 4 * (GuestAddr)f);
    // A take whose file is missing keeps the view it has.
    if (!eye || !look) return;
    for (const auto &[node, at] : {std::pair{eye, view + kEye}, std::pair{look, view + kLook}}) {
        // The node's channels run x, z, height while the view's words run x, height, z, so
        // channels 1 and 2 change places here. cars() does the same swap.
        t2_wr_i32(at, f2i(t2g_anim_first_value(node, 0)));
        t2_wr_i32(at + 4, f2i(t2g_anim_first_value(node, 2)));
        t2_wr_i32(at + 8, f2i(t2g_anim_first_value(node, 1)));
    }
    t2_guest_copy(t2_addr(T2_MENU_VIEW_ADDR, T2VIEW_X), view + kEye, 12);
    // Takes the look-at point first and the eye second; the angles come out in radians and are
    // turned into the view's 2048 units below.
    t2g_angles_between(view + kAngles, view + kLook, view + kEye);
    for (GuestAddr k = 0; k < 3; k++)
        t2_wr_i32(T2_MENU_VIEW_ADDR + 4 * k, t2_angle_2048(t2_rd_f32(view + kAngles + 4 * k)));
}

// Sets each car from its curve at r, where 0 is the start of the take and 1 its end. Only the
// heading follows the curve's direction; the other two angles stay 0. A car without a node or a
// valid object row is passed over and its record left as it was.
void cars(int f, float r) {
    for (int k = 0; k < T2M_TAKE_CARS; k++) {
        const GuestAddr n = t2g_anim_node_eval(t2_rd_u32(T2_OBJ_NODES_ADDR + 4 * car_slot(f, k)), r);
        const int32_t row = t2_rd_i32(car_entry(k));
        const GuestAddr record = row >= 0 && row < T2_OBJECT_ROWS ? t2_obj_record(row) : 0;
        if (!n || !record) continue;
        t2_set(record, T2OBJREC_X, f2i(t2_get(n, T2ANODE_VALUE, 0)));
        t2_set(record, T2OBJREC_HEIGHT, f2i(t2_get(n, T2ANODE_VALUE, 2)));
        t2_set(record, T2OBJREC_Z, f2i(t2_get(n, T2ANODE_VALUE, 1)));
        t2_set(record, T2OBJREC_ANGLES, 0, 0);
        t2_set(record, T2OBJREC_ANGLES, 1, t2m_flythrough_heading(t2_get(n, T2ANODE_DIRECTION, 0), t2_get(n, T2ANODE_DIRECTION, 1)));
        t2_set(record, T2OBJREC_ANGLES, 2, 0);
    }
}

}  // namespace

// Reads node records until one comes up short and sends each by its kind to the take's eye,
// look-at or car slots. An eye or look-at has one node word per take, and channel and key entries
// of 12 bytes, hence the 4 and 12 in the addresses.
void t2m_take_load_nodes(GuestAddr file, GuestAddr record, int f) {
    const GuestAddr take = (GuestAddr)f;
    int nodes = 0, got = 0;
    for (; (got = t2_file_read(file, record, (int)T2_ANIM_NODE_SIZE)) == (int)T2_ANIM_NODE_SIZE; nodes++) {
        const int32_t kind = t2_get(record, T2ANODE_FLAGS) & T2ANODE_KIND_MASK;
        if (kind == T2ANODE_EYE) {
            t2g_anim_load(T2_EYE_NODES_ADDR + 4 * take, T2_EYE_CHANNELS_ADDR + 12 * take, T2_EYE_KEYS_ADDR + 12 * take,
                          record, file);
        } else if (kind == T2ANODE_LOOK) {
            t2g_anim_load(T2_LOOK_NODES_ADDR + 4 * take, T2_LOOK_CHANNELS_ADDR + 12 * take,
                          T2_LOOK_KEYS_ADDR + 12 * take, record, file);
        } else if (kind == T2ANODE_OBJECT) {
            const int32_t k = t2g_anim_node_number(record);
            // The number becomes a table index, so it must be in range: car 5 of take 0 would land
            // in slot 5, which belongs to take 1's car 1.
            if (k < 0 || k >= T2M_TAKE_CARS) {
                std::fprintf(stderr, "tarvok 2: take %d's car %d is not one of 0..%d; it is left out\n", f, k,
                             T2M_TAKE_CARS - 1);
                // The refused node's data still has to be passed, or the next read would take it
                // for a node record. The node is counted all the same, since continue goes through
                // nodes++.
                t2g_anim_skip(file);
                continue;
            }
            const GuestAddr s = car_slot(f, k);
            t2g_anim_load(T2_OBJ_NODES_ADDR + 4 * s, T2_OBJ_CHANNELS_ADDR + 12 * s, T2_OBJ_KEYS_ADDR + 12 * s, record,
                          file);
        }
    }
    // got holds the size of the last, short read, so the end check can tell a file that stopped
    // between records from one cut inside a record.
    t2g_anim_nodes_end(file, nodes, got);
}

int32_t t2m_flythrough_heading(double b, double a) { return t2_angle_2048(t2_heading(b, a)); }

void t2m_take_advance(int *take, float *r, float frame_step) {
    *r = t2_round_f32((double)*r + (double)frame_step * 0.25);
    // Exactly 1 still belongs to the take, so its last position can be shown. The overshoot is
    // dropped, not carried over, and the next take starts at its first key. At a step of 0.02 r
    // grows by 0.005, about 200 frames a take.
    if (*r > 1.0f) {
        *take = *take + 1 > T2M_TAKES - 1 ? 0 : *take + 1;
        *r = 0.0f;
    }
}

// Loads the takes once, then each frame draws the picture, sets camera and cars for the current
// take and r, and draws the scene over the picture. The timer advances after the drawing, so take
// 0 is seen from r = 0. The prompt and the fade come last, just before the frame is presented.
void t2m_page_arcade_flythrough() {
    T2ScratchFrame view(kViewFrame);
    t2m_unlist_all();
    t2m_page_set_next(0);
    t2m_page_picture_name("arcade_%c.bkk");
    t2m_load_by_codes(T2_RESLIST_FLYTHROUGH_ADDR);
    t2_clear_block_lists();
    load_takes();
    for (int k = 0; k < T2M_TAKE_CARS; k++) {
        t2m_drawlist_add(car_entry(k));
        const int32_t row = t2_rd_i32(car_entry(k));
        if (const GuestAddr record = row >= 0 && row < T2_OBJECT_ROWS ? t2_obj_record(row) : 0) {
            t2_set(record, T2OBJREC_LOOK_VALUE, 0);
            t2_set(record, T2OBJREC_LOOK_FLAGS, 0);
        }
        t2m_obj_show(car_entry(k));
    }
    int take = 0;
    float r = 0.0f;
    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        t2m_page_draw_picture();
        camera(view.addr, take);
        t2m_set_view(T2_MENU_VIEW_ADDR);
        cars(take, r);
        t2m_draw_scene(0);
        const int key = t2m_read_keys(1, 0);
        // Keys are still read while the page leaves, but no longer acted on, so Escape cannot
        // replace the page Enter has chosen.
        if (t2m_page_leaving() == 0.0f) {
            t2_wr_i32(T2_MENU_KEY_FLAG_ADDR, key ? 1 : 0);
            const uint32_t bits = key ? t2_rd_u32(T2_MENU_KEY_BITS_ADDR) : 0;
            if (bits & T2KEY_ENTER) {
                t2m_page_leave_to(T2PAGE_TRACKS_2D);
                t2m_menu_sound(1, 0, 0);
            } else if (bits & T2KEY_ESCAPE) {
                // Escape sets done directly and so leaves without a fade, once this frame has been
                // presented; Enter goes through the leaving flag and fades.
                t2m_page_set_done(1.0f);
                t2m_page_set_next(T2PAGE_MAIN_ROOM);
            }
        }
        t2m_take_advance(&take, &r, step());
        // Shown for 64 clock counts and hidden for the next 64.
        if ((t2_rd_i32(T2_MENU_CLOCK_ADDR) & 0x40) == 0) t2m_line_centred_font(15, 184, 2, 1);
        if (t2m_page_leaving() != 0.0f) {
            // At a step of 0.02 the fade grows by 0.04 and takes about 25 frames. It is raised
            // before it is applied below, so the last frame presented is at full fade.
            const float fade = (float)((double)t2m_page_fade() + 2.0 * step());
            t2m_page_set_fade(fade >= 1.0f ? 1.0f : fade);
            if (fade >= 1.0f) t2m_page_set_done(1.0f);
        }
        if (const float fade = t2m_page_fade(); fade != 0.0f) t2_palette_fade_black(fade);
        t2m_page_present();
    }
    t2m_blank_screen();
    t2m_release_block_lists();
    t2m_release_by_codes(T2_RESLIST_FLYTHROUGH_ADDR, 0);
}
