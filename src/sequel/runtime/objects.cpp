// The object table, its host registry and the car models.
#include "sequel/runtime/objects.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/bytes.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"

namespace {

// Registrations and car model loads take their rows from the one registry kept here. The two texts
// beside it are the current container and materials path: t2_obj_register copies them into its
// row, so changing them later touches no row already made. t2_model_find_block reads the block
// names that t2_car_model_load left in a row.
struct T2ObjectState {
    T2ObjectRegistry reg = {};
    char container[16] = {};
    char materials[32] = {};
};

T2ObjectState g_t2obj;

// A row's record block: +0 the block, +4 the block + 64.
GuestAddr give_block(int row, uint32_t size) {
    GuestAddr block = t2_block_alloc(size);
    GuestAddr r = t2_obj_row(row);
    // The live menu's search for a free row in t2_obj_register tests this word for zero.
    t2_set(r, T2OBJ_RECORD_WORD, block);
    t2_set(r, T2OBJ_PARTS_WORD, t2_addr(block, T2OBJREC_PARTS));
    return block;
}

// Reads the model's block directory (the .3DX layout) into the row's names
// and the block positions into its record block.
void read_model_blocks(int row, GuestAddr block, ByteSpan s) {
    T2ModelInfo &info = g_t2obj.reg.model[row];
    if (s.size <= 28) return;
    uint32_t count = rd_u32(s, 20);
    // Entry k lies at byte 20 + 4k, so the first is at 24; a count of 20 is cut to 16, whose last
    // entry is at 84.
    uint32_t n = count < T2_MODEL_BLOCKS ? count : T2_MODEL_BLOCKS;
    for (uint32_t k = 1; k <= n; k++) {
        if (!s.has(20 + 4 * (uint64_t)k, 4)) break;
        int32_t offset = rd_i32(s, 20 + 4 * (uint64_t)k);
        // The name's 15 bytes start at offset + 104. The first entry out of bounds ends the
        // reading, and the entries before it stay usable.
        if (offset <= 0 || (uint64_t)offset + 119 >= s.size) break;
        char *name = info.names[k - 1];
        std::memcpy(name, s.data + offset + 104, 15);
        name[15] = 0;
        int32_t part = rd_i32(s, (uint64_t)offset + 12);
        // A block without a readable part keeps its name and still counts; only its position is
        // left unwritten.
        if (part > 0 && s.has((uint64_t)part + 16, 12)) {
            GuestAddr at = t2_addr(t2_obj_part(block, (int)k - 1), T2PART_X);
            for (int c = 0; c < 3; c++) t2_wr_i32(at + 4 * (GuestAddr)c, rd_i32(s, (uint64_t)part + 16 + 4 * c));
        }
        info.block_count = (int32_t)k;
    }
}

}  // namespace

int t2_obj_register(GuestAddr name, GuestAddr out) {
    T2ObjectRegistry &reg = g_t2obj.reg;
    int row = -1;
    // Only a live menu looks for rows that were given up; otherwise each registration appends, so
    // row numbers follow the order of the calls.
    if (t2_menu_is_live()) {
        if (reg.count == 0) {
            row = 0;
            reg.count = 1;
        } else {
            for (int r = 0; r < reg.count && row < 0; r++)
                if (t2_get(t2_obj_row(r), T2OBJ_RECORD_WORD) == 0 && t2_get(t2_obj_row(r), T2OBJ_IN_USE) == 0)
                    row = r;
        }
    }
    if (row < 0) {
        // The search for a free row comes first, so a live menu can still register when the count
        // is at its limit. On a full table `out` is left unwritten.
        if (reg.count > T2_OBJECT_ROWS - 1) return T2_OBJECT_TABLE_FULL;
        row = reg.count++;
    }
    give_block(row, T2_OBJECT_RECORD_SIZE);
    t2_set(t2_obj_row(row), T2OBJ_IN_USE, 1);
    t2_set(t2_obj_row(row), T2OBJ_DRAW_SLOT, -1);
    char text[16];
    t2_guest_string(name, text, sizeof text);
    // A reused row must not keep its predecessor's block names. block_count stays 0, so
    // t2_model_find_block matches nothing in such a row, not even names[0].
    reg.model[row] = T2ModelInfo{};
    std::snprintf(reg.model[row].names[0], 16, "%.15s", text);
    std::snprintf(reg.name[row], 16, "%.15s", text);
    std::memcpy(reg.container[row], g_t2obj.container, 16);
    std::memcpy(reg.materials[row], g_t2obj.materials, 32);
    if (t2_menu_is_live() && env_get("GV_T2MLOG"))
        std::printf("menu: object %d %s of %s\n", row, reg.name[row], reg.container[row]);
    t2_wr_i32(out, row);
    return 0;
}

int t2_obj_register_or_fail(GuestAddr name, GuestAddr out) {
    // The result is 0 on a full table too; the failure shows in the error word, and `out` is not
    // written.
    if (t2_obj_register(name, out) == T2_OBJECT_TABLE_FULL) {
        std::fprintf(stderr, "menu: the game's error %d\n", T2_OBJECT_TABLE_FULL);
        t2_set_error_word(T2_OBJECT_TABLE_FULL);
        if (t2_menu_is_live()) t2_menu_exit();
    }
    return 0;
}

void t2_car_model_load(GuestAddr slot_word) {
    // The slot word is the car's T2CAR_BODY_ROW.
    int32_t car = t2_get(slot_word - T2CAR_BODY_ROW.off, T2CAR_INDEX);
    GuestAddr entry = t2_car_entry(car);
    int32_t team = t2_get(entry, T2ENTRY_TEAM), number = t2_get(entry, T2ENTRY_CAR);
    int32_t condition = t2_get(T2_RACE_RECORD_ADDR, T2RACE_CONDITION);
    char path[96];
    // Team 2, condition 2 and car 0 give CARS301/AUTO1.3DX: team and car count from 1 in the
    // names, and only the condition's lowest bit counts.
    std::snprintf(path, sizeof path, "build/dec/CARS%d%d1/AUTO%d.3DX", (int)t2_add32(team, 1), (int)(condition & 1),
                  (int)t2_add32(number, 1));
    T2ObjectRegistry &reg = g_t2obj.reg;
    // A full table is treated like a missing file, which keeps the row taken below inside the
    // registry's arrays.
    FILE *f = reg.count >= T2_OBJECT_ROWS ? nullptr : path_fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "tarvok 2: no %s\n", path);
        t2_wr_i32(slot_word, 0);
        return;
    }
    std::vector<uint8_t> bytes(T2_MODEL_FILE_MAX);
    size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    int row = reg.count++;
    reg.model[row] = T2ModelInfo{};
    // The block must exist before the directory is read, as the positions are written into it. The
    // span covers only the bytes really read, so a short file ends the directory early.
    GuestAddr block = give_block(row, T2_CAR_MODEL_RECORD_SIZE);
    read_model_blocks(row, block, ByteSpan{bytes.data(), got});
    t2_wr_i32(slot_word, row);
}

void t2_model_find_block(GuestAddr name, GuestAddr io) {
    int32_t row = t2_rd_i32(io);
    // `io` holds the row and, in its second word, the result. That word is 0 for the first block
    // and also when nothing matches; a bad row returns without a message.
    t2_wr_i32(io + 4, 0);
    const T2ObjectRegistry &reg = g_t2obj.reg;
    if (row < 0 || row >= reg.count) return;
    char want[64];
    t2_guest_string(name, want, sizeof want);
    const T2ModelInfo &info = reg.model[row];
    int n = info.block_count < T2_MODEL_BLOCKS ? info.block_count : T2_MODEL_BLOCKS;
    for (int k = 0; k < n; k++) {
        if (strcasecmp(info.names[k], want) == 0) {
            t2_wr_i32(io + 4, k);
            return;
        }
    }
    std::fprintf(stderr, "tarvok 2: the car's model has no block \"%s\"\n", want);
}

void t2_obj_set_current(const char *container, const char *library) {
    // Null counts as an empty text, and long texts are cut to 15 and 31 characters.
    std::snprintf(g_t2obj.container, sizeof g_t2obj.container, "%s", container ? container : "");
    std::snprintf(g_t2obj.materials, sizeof g_t2obj.materials, "%s/%s", container ? container : "",
                  library ? library : "");
}

void t2_obj_set_container(const char *container) {
    std::snprintf(g_t2obj.container, sizeof g_t2obj.container, "%s", container ? container : "");
}

void t2_obj_set_materials(const char *materials) {
    std::snprintf(g_t2obj.materials, sizeof g_t2obj.materials, "%s", materials ? materials : "");
}

const char *t2_obj_current_container() { return g_t2obj.container; }
const char *t2_obj_current_materials() { return g_t2obj.materials; }

T2ObjectRegistry *t2_obj_registry() { return &g_t2obj.reg; }

// Only the count goes back; the columns and the guest table keep their contents until rows are
// taken again from 0.
void t2_obj_forget_rows() { g_t2obj.reg.count = 0; }

void t2_obj_put_back_rows(int32_t count, const uint8_t *names, const uint8_t *containers, const uint8_t *materials) {
    T2ObjectRegistry &reg = g_t2obj.reg;
    reg.count = count < 0 ? 0 : count > T2_OBJECT_ROWS ? T2_OBJECT_ROWS : count;
    // Whole columns are copied whatever the count, so each source must hold all T2_OBJECT_ROWS
    // rows. Car model block names are not put back.
    std::memcpy(reg.name, names, sizeof reg.name);
    std::memcpy(reg.container, containers, sizeof reg.container);
    std::memcpy(reg.materials, materials, sizeof reg.materials);
    for (int i = 0; i < T2_OBJECT_ROWS; i++) {
        reg.name[i][15] = 0;
        reg.container[i][15] = 0;
        reg.materials[i][31] = 0;
    }
}

void t2_objects_reset_run() { g_t2obj = T2ObjectState{}; }
