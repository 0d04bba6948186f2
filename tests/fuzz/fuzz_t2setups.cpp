// The plain menu's car set-ups file "gravlin.t2setup" as the menu reads it
// at its start: every word is within its range, and the table saved again
// reads back the same.
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "sequel/menu/plain_league.h"

namespace {

void need(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put_home("gravlin.t2setup", data, size);
    static T2SetupTable table, again;
    t2m_setups_load(&table);
    const T2SetupChoice *rows = &table.row[0][0][0];
    for (int r = 0; r < T2M_SETUP_ROWS; r++)
        for (int w = 0; w < T2M_SETUP_WORDS; w++)
            need(rows[r].word[w] >= 0 && rows[r].word[w] <= t2m_setup_word_max(w));
    need(t2m_setups_save(&table) == 1);
    t2m_setups_load(&again);
    need(std::memcmp(&table, &again, sizeof table) == 0);
    return 0;
}
