// The sequel menu's choices file as the menu loads it at every entry to its
// pages: the words it gives the pages as indices are within their tables,
// and the record saved again loads back the same.
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "sequel/menu/choices.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/guest_map.h"

namespace {

void need(bool ok) {
    if (!ok) std::abort();
}

int32_t word(T2Field<int32_t> f) { return t2_get(T2_CHOICE_RECORD_ADDR, f); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put_home("gravlin.t2choice", data, size);
    t2_guest_reset();
    t2_pool_setup();
    t2_menu_set_live(1);
    t2m_load_choices();
    need(word(T2CHOICE_TEAM) >= 0 && word(T2CHOICE_TEAM) <= 3);
    need(word(T2CHOICE_LEAGUE) >= 0 && word(T2CHOICE_LEAGUE) <= 3);
    need(word(T2CHOICE_POSITION) >= 0 && word(T2CHOICE_POSITION) <= 6);
    need(word(T2CHOICE_LAPS) >= 0 && word(T2CHOICE_LAPS) <= 3);
    need(word(T2CHOICE_RACES_RUN) >= 0 && word(T2CHOICE_RACES_RUN) <= 6);
    need(t2m_check_choices() == 0);
    std::vector<uint8_t> first(T2_CHOICE_RECORD_SIZE), again(T2_CHOICE_RECORD_SIZE);
    t2_guest_read(T2_CHOICE_RECORD_ADDR, first.data(), T2_CHOICE_RECORD_SIZE);
    t2m_save_choices();
    t2_guest_fill(T2_CHOICE_RECORD_ADDR, T2_CHOICE_RECORD_SIZE, 0);
    t2m_load_choices();
    t2_guest_read(T2_CHOICE_RECORD_ADDR, again.data(), T2_CHOICE_RECORD_SIZE);
    need(t2m_choices_save_failed() || first == again);
    t2_menu_set_live(0);
    return 0;
}
