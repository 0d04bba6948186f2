// The menu's snapshot and the race's result across the run boundary.
#include "sequel/menu/snapshot.h"

#include <cstdio>
#include <cstring>

#include "platform/app.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/objects.h"

namespace {

// A cached page is stored as its 4-byte tag followed by its data, 4100 bytes together, so page 2
// starts 8200 bytes into the page cache area.
constexpr uint32_t kPageSlotBytes = 4 + T2_PAGE_SIZE;

// Copying bytes avoids any demand on the pointer's alignment or type.
void put_u32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, 4); }
uint32_t get_u32(const uint8_t *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A host text into a fixed field, always terminated.
void put_text(uint8_t *p, uint32_t room, const char *s) {
    // The field is zeroed and at most room - 1 characters are copied, so a 16-byte field holds 15
    // characters and its last byte stays 0.
    std::memset(p, 0, room);
    std::strncpy((char *)p, s, room - 1);
}
// Expects out to hold at least room bytes; the last one is overwritten with 0, which ends the text
// even when the field is full.
void get_text(char *out, uint32_t room, const uint8_t *p) {
    std::memcpy(out, p, room);
    out[room - 1] = 0;
}

}  // namespace

int t2m_snapshot_write(GuestAddr picture) {
    auto *snap = (uint8_t *)app_slot_get(SLOT_T2_MENU_SNAPSHOT);
    if (!snap) {
        snap = (uint8_t *)mem_calloc_keep(1, T2_MENU_SNAPSHOT_SIZE);
        if (!snap) {
            std::fprintf(stderr, "tarvok 2: no memory for the menu's snapshot; the menu starts afresh after the race\n");
            return 0;
        }
        app_slot_set(SLOT_T2_MENU_SNAPSHOT, snap);
    }
    // A snapshot from an earlier race may still be marked valid in this block, so the mark goes
    // before the first field changes and returns when everything is written.
    put_u32(snap + T2SNAP_VALID, 0);
    const T2ObjectRegistry *reg = t2_obj_registry();
    put_u32(snap + T2SNAP_OBJECTS, (uint32_t)reg->count);
    put_u32(snap + T2SNAP_FRAME_WIDTH, (uint32_t)g_geom.width);
    put_u32(snap + T2SNAP_BLOCK_TOP, g_t2mem.block_top);
    put_u32(snap + T2SNAP_SCRATCH_TOP, g_t2mem.scratch_top);
    put_u32(snap + T2SNAP_POOL_START, g_t2mem.pool_start);
    put_u32(snap + T2SNAP_POOL_END, g_t2mem.pool_end);
    put_u32(snap + T2SNAP_RATE_ROW, t2_menu_rate_row());
    put_u32(snap + T2SNAP_PICTURE, picture);
    put_u32(snap + T2SNAP_VIEW, t2m_current_view());
    put_text(snap + T2SNAP_CONTAINER, 16, t2_obj_current_container());
    put_text(snap + T2SNAP_MATERIALS, 32, t2_obj_current_materials());
    // The tables are copied whole, whatever the object count is, so their sizes must match the
    // fixed offsets: 200 names of 16 bytes take 3200, from 88 to 3288.
    std::memcpy(snap + T2SNAP_NAMES, reg->name, sizeof reg->name);
    std::memcpy(snap + T2SNAP_CONTAINERS, reg->container, sizeof reg->container);
    std::memcpy(snap + T2SNAP_MATERIALS_TABLE, reg->materials, sizeof reg->materials);
    for (int i = 0; i < T2_PAGE_SLOTS; i++) {
        uint8_t *slot = snap + T2SNAP_PAGE_CACHE + kPageSlotBytes * (uint32_t)i;
        put_u32(slot, g_t2mem.pages[i].tag);
        std::memcpy(slot + 4, g_t2mem.pages[i].data, T2_PAGE_SIZE);
    }
    std::memcpy(snap + T2_SNAPSHOT_IMAGE, g_t2mem.image, T2_IMAGE_SIZE);
    put_u32(snap + T2SNAP_VALID, 1);
    return 1;
}

int t2m_snapshot_restore(GuestAddr *picture) {
    auto *snap = (uint8_t *)app_slot_get(SLOT_T2_MENU_SNAPSHOT);
    if (!snap || get_u32(snap + T2SNAP_VALID) == 0) return 0;
    // Cleared before the width check, so a snapshot is used at most once, and one that is refused
    // is not offered again.
    put_u32(snap + T2SNAP_VALID, 0);
    // Checked before any state is touched, so on a return of 0 the caller's fresh set-up starts
    // from an unchanged state.
    if (get_u32(snap + T2SNAP_FRAME_WIDTH) != (uint32_t)g_geom.width) {
        std::fprintf(stderr, "tarvok 2: the menu's snapshot was taken at another screen size; the menu starts afresh\n");
        return 0;
    }
    t2_mem_set_tops(get_u32(snap + T2SNAP_BLOCK_TOP), get_u32(snap + T2SNAP_SCRATCH_TOP), get_u32(snap + T2SNAP_POOL_START),
                    get_u32(snap + T2SNAP_POOL_END));
    t2_set_menu_rate_row(get_u32(snap + T2SNAP_RATE_ROW));
    // The caller may pass null when it has no use for the picture record.
    if (picture) *picture = get_u32(snap + T2SNAP_PICTURE);
    t2m_set_view(get_u32(snap + T2SNAP_VIEW));
    char container[16], materials[32];
    get_text(container, sizeof container, snap + T2SNAP_CONTAINER);
    get_text(materials, sizeof materials, snap + T2SNAP_MATERIALS);
    t2_obj_set_container(container);
    t2_obj_set_materials(materials);
    // The stored count goes in together with the three tables, as they describe the same rows.
    t2_obj_put_back_rows((int32_t)get_u32(snap + T2SNAP_OBJECTS), snap + T2SNAP_NAMES, snap + T2SNAP_CONTAINERS,
                         snap + T2SNAP_MATERIALS_TABLE);
    for (int i = 0; i < T2_PAGE_SLOTS; i++) {
        const uint8_t *slot = snap + T2SNAP_PAGE_CACHE + kPageSlotBytes * (uint32_t)i;
        t2_mem_set_page(i, get_u32(slot), slot + 4);
    }
    t2_mem_set_image(snap + T2_SNAPSHOT_IMAGE);
    return 1;
}

// Call this after t2m_snapshot_restore: that one replaces the whole image and would wipe out the
// results written here.
int t2m_result_restore() {
    auto *result = (uint8_t *)app_slot_get(SLOT_T2_RACE_RESULT);
    if (!result || get_u32(result + T2RESULT_VALID) == 0) return 0;
    // Each result is taken once; a later menu run without a new race finds the word at 0 and keeps
    // what its image holds.
    put_u32(result + T2RESULT_VALID, 0);
    t2_guest_write(T2_RACE_RECORD_ADDR, result + T2RESULT_RACE, T2_RACE_RECORD_SIZE);
    t2_guest_write(T2_CARS_ADDR, result + T2RESULT_CARS, T2_CARS * T2_CAR_SIZE);
    t2_guest_write(T2_RESULTS_ADDR, result + T2RESULT_RESULTS, T2_RESULTS_SIZE);
    t2_guest_write(T2_RECORDS_ADDR, result + T2RESULT_RECORDS, T2_RECORDS_BLOCK_SIZE);
    return 1;
}
