// The sequel's records file "gravlin.t2records": loaded, put into the
// memory image as the race set-up does, a time inserted into a table, every
// table's times made into texts, saved again, and a race's end entered.
#include "fuzz_support.h"
#include "platform/app.h"
#include "platform/mem.h"
#include "sequel/race/records.h"
#include "sequel/race/t2r.h"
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
            t2g_format_time(0x300000, (float)t2_get(T2_RECORDS_ADDR + t, T2REC_TIME, (uint32_t)r));
    t2_guest_read(T2_RECORDS_ADDR, block->bytes, T2_RECORDS_BLOCK_SIZE);
    t2_records_save(block);
    // A race's end over the tables as they stand: the player over the line
    // on track 3 enters a race time and a best lap.
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 1);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, 2);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_SINGLE);
    t2_wr_i32(T2_LAPS_INDEX_ADDR, 1);
    t2_set(t2_car_addr(0), T2CAR_CONTROLS_WORD, t2_controls_addr(0));
    t2_set(t2_car_addr(0), T2CAR_FLAGS, T2CAR_FLAG_DONE | T2CAR_FLAG_FINISHED);
    t2_set(t2_car_addr(0), T2CAR_RACE_TIME, 95.5);
    t2_set(t2_car_addr(0), T2CAR_BEST_LAP, 31.25);
    t2r_records_update();
    T2ResultRow rows[4];
    t2r_results_table(rows);
    app_slot_set(SLOT_T2_RECORDS, nullptr);
    mem_free(block);
    return 0;
}
