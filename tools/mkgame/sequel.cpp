// The sequel's runtime data for the synthetic folder.
#include <cstdio>

#include "mk_sequel.h"
#include "mk_sequel_menu.h"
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
    // The plain menu finds each group by its first line; the 3D menu's pages
    // take lines by their number, up to 160: numbered lines fill the rest.
    std::vector<std::string> lines = {"* texts of the sequel's menus",
            "* the tracks, by track number",
            "ENGLAND", "ICELAND", "ITALY", "MOROCCO", "JAPAN", "CANADA", "ARIZONA",
            "* the lap counts",
            "1 LAP", "3 LAPS", "5 LAPS", "10 LAPS",
            "* the opponents' levels (the first character is not shown)",
            ":ROOKIE", ":NORMAL", ":PRO",
            "* the teams",
            "CONDOR", "ANGELS", "WASP", "ZEUS",
            "* the car set-ups",
            "Standard", "Custom 1", "Custom 2", "Custom 3", "Custom 4",
            "* customising a car",
            "CUSTOMIZE", "CAR CUSTOMIZATION", "HANDLING", "BRAKES", "TIRE TYPE", "TIRE PRESSURE",
            "FRONT SUSPENSIONS", "REAR SUSPENSIONS", "SAVE", "EXIT",
            "* the tyres",
            "A - Dry", "B - Wet", "C - Snow"};
    int n = 0;
    for (const std::string &l : lines) n += l[0] != '*';
    lines.push_back("* the 3D menu's other lines");
    char t[32];
    for (; n < MK_T2_STRING_LINES; n++) {
        std::snprintf(t, sizeof t, "MENU LINE %03d", n);
        lines.push_back(t);
    }
    return lines;
}

std::vector<std::string> mk_t2_attract_lines() {
    // Two lines under the title sprites, then pages between '#' lines.
    return {"TARVOK 2",          "THE RACE GOES ON",       "SEVEN TRACKS ROUND THE WORLD", "BY DAY, BY NIGHT, IN FOG",
            "#",                 "FOUR TEAMS TO DRIVE FOR", "SET UP YOUR CAR YOUR WAY",     "#",
            "WIN THE LEAGUE",    "PRESS A KEY TO PLAY"};
}

void mk_add_sequel_tables(MkGame &g) {
    if (g.game != 2) return;
    g.put("GAME", "CARS.DTR", mk_bytes(mk_t2_cars_dtr_text()));
    g.put("GAME", "CRUSC.DTR", mk_bytes(mk_t2_crusc_dtr_text()));
    g.put("GAME", "MISC.DTR", mk_bytes(mk_t2_misc_dtr_text()));
    mk_add_t2_tracks(g);
    mk_add_t2_race_files(g);
    g.put("LOCAL", "STRINGS.TXT", mk_txt_bytes(mk_t2_string_lines()));
    g.put("LOCAL", "ATTRACT.TXT", mk_txt_bytes(mk_t2_attract_lines()));
}
