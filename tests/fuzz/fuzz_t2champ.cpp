// The plain menu's league file "gravlin.t2champ" as the first look at the
// league reads it: the openings are within their ranges, a win's openings
// are written, and the file written reads back the same.
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/app.h"
#include "platform/mem.h"
#include "sequel/menu/plain_league.h"

namespace {

void need(bool ok) {
    if (!ok) std::abort();
}

// A fresh record of slot 7, read from the file.
T2League *fresh_league() {
    mem_free(app_slot_get(SLOT_T2_LEAGUE));
    app_slot_set(SLOT_T2_LEAGUE, nullptr);
    return t2m_league_get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put_home("gravlin.t2champ", data, size);
    T2League *l = fresh_league();
    need(l != nullptr);
    need(l->highest_league >= 0 && l->highest_league <= 3);
    need(l->tracks_level >= 0 && l->tracks_level <= 4);
    const T2League before = *l;
    // League 3 won by the player: what it opens, saved.
    t2m_league_start(l, 3, 2, 1, 7);
    l->points[0] = 10;
    int32_t order[4];
    t2m_league_order(l, order);
    need(t2m_league_finish(l, order) == 1);
    need(l->tracks_level >= before.tracks_level && l->tracks_level <= 4);
    const T2League saved = *l;
    T2League *again = fresh_league();
    need(again->highest_league == saved.highest_league && again->tracks_level == saved.tracks_level);
    for (int i = 0; i < 4; i++) need(again->fifth[i] == saved.fifth[i]);
    return 0;
}
