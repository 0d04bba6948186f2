// The sequel's runtime data for the synthetic folder.
#include "mk_sequel.h"
#include "mk_world.h"

Bytes mk_v652_bytes(int w, int h, const Bytes &pixels, const Bytes &palette) {
    Bytes b = mk_bytes("V652");
    mk_put_u32(b, 0);
    mk_put_u32(b, (uint32_t)w);
    mk_put_u32(b, (uint32_t)h);
    mk_put_u32(b, (uint32_t)pixels.size());
    mk_put_u32(b, 0);
    for (size_t i = 0; i < 768; i++) b.push_back(i < palette.size() ? palette[i] : 0);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

std::vector<std::string> mk_t2_string_lines() {
    return {"* strings of the sequel's menu", "SINGLE RACE", "LEAGUE", "TIME ATTACK", "* options", "SETTINGS", "QUIT"};
}

void mk_add_sequel_tables(MkGame &g) {
    if (g.game != 2) return;
    g.put("GAME", "CARS.DTR", mk_bytes(mk_t2_cars_dtr_text()));
    g.put("GAME", "CRUSC.DTR", mk_bytes(mk_t2_crusc_dtr_text()));
    g.put("GAME", "MISC.DTR", mk_bytes(mk_t2_misc_dtr_text()));
    mk_add_t2_tracks(g);
    mk_add_t2_race_files(g);
    g.put("LOCAL", "STRINGS.TXT", mk_txt_bytes(mk_t2_string_lines()));
}
