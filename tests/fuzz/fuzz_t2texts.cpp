// The sequel race's text lists as its host set-up reads them: the bytes as
// LOCAL/GAME.TXT (the HUD's texts) and as LOCAL/STRINGS.TXT (searched for
// the team names).
#include <cstring>

#include "fuzz_support.h"
#include "sequel/race/host_setup.h"
#include "world/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put("LOCAL/GAME.TXT", data, size);
    fuzz_put("LOCAL/STRINGS.TXT", data, size);
    static char slots[T2_HUD_TEXTS][TXT_SLOT_SIZE];
    const int n = t2r_read_hud_texts("build/dec/LOCAL/GAME.TXT", slots, T2_HUD_TEXTS);
    size_t sum = 0;
    for (int i = 0; i < n; i++) sum += std::strlen(slots[i]);
    static char lines[260][TXT_SLOT_SIZE];
    const int count = txt_load_lines("build/dec/LOCAL/STRINGS.TXT", lines, 260);
    char names[T2_HOST_CARS][T2_TEAM_NAME_SIZE] = {"CONDOR", "ANGELS", "WASP", "ZEUS"};
    t2r_team_names(lines, count, names);
    for (const auto &name : names) sum += std::strlen(name);
    volatile size_t keep = sum;
    (void)keep;
    return 0;
}
