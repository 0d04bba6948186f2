// The sequel's records file "gravlin.t2records": loaded, put into the
// memory image as the race set-up does, a time inserted into a table, every
// table's times made into texts, and saved again.
#include "fuzz_support.h"
#include "platform/app.h"
#include "platform/mem.h"
#include "sequel/race/records.h"
#include "sequel/runtime/guest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put_home(T2_RECORDS_FILE, data, size);
    t2_guest_reset();
    T2RecordsBlock *block = t2_records_load();
    if (!block) return 0;
    t2_guest_write(T2_RECORDS_ADDR, block->bytes, T2_RECORDS_BLOCK_SIZE);
    t2r_records_insert(T2_RECORDS_ADDR + 300 * 20, 61.5f, 0);
    for (uint32_t t = 0; t < T2_RECORDS_BLOCK_SIZE; t += T2_RECORDS_TABLE_SIZE)
        for (int r = 0; r < T2_RECORD_ROWS; r++)
            t2g_format_time(0x300000, (float)t2_rd_f32(T2_RECORDS_ADDR + t + T2REC_TIME + 4u * (uint32_t)r));
    t2_guest_read(T2_RECORDS_ADDR, block->bytes, T2_RECORDS_BLOCK_SIZE);
    t2_records_save(block);
    app_slot_set(SLOT_T2_RECORDS, nullptr);
    mem_free(block);
    return 0;
}
