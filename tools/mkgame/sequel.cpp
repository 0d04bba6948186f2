// The sequel's runtime data for the synthetic folder.
#include <cstdio>

#include "mk_sequel.h"
#include "mk_world.h"

namespace {

std::string words(const std::vector<std::string> &w) {
    std::string s;
    for (size_t i = 0; i < w.size(); i++) s += (i ? " " : "") + w[i];
    return s;
}

// 22 words of a car row: integers and floats in a fixed pattern, varied by
// the row.
std::vector<std::string> car_row(int row) {
    std::vector<std::string> w;
    for (int i = 0; i < 22; i++) {
        char t[32];
        if (i % 3 == 1) std::snprintf(t, sizeof t, "f%.2f", 1.0 + 0.25 * i + 0.01 * row);
        else std::snprintf(t, sizeof t, "d%d", 100 * (i + 1) + row);
        w.push_back(t);
    }
    return w;
}

}  // namespace

std::string mk_t2_cars_dtr_text() {
    std::vector<std::string> rows;
    for (int r = 0; r < 20; r++) {
        std::vector<std::string> w = car_row(r);
        // A row spans two lines, as the game's tables do.
        rows.push_back(words({w.begin(), w.begin() + 11}));
        rows.push_back(words({w.begin() + 11, w.end()}));
    }
    return "* car parameters: row = team x 5 + car\r\n" + mk_dtr_section("CAR_PARAMS", rows);
}

std::string mk_t2_crusc_dtr_text() {
    std::vector<std::string> rows;
    for (int r = 0; r < 8; r++) rows.push_back(words(car_row(50 + r)));
    return mk_dtr_section("CRUSCOTTI", rows);
}

std::string mk_t2_misc_dtr_text() {
    std::vector<std::string> skills;
    for (int level = 0; level < 3; level++) {
        std::vector<std::string> w;
        for (int i = 0; i < 7; i++) {
            char t[32];
            std::snprintf(t, sizeof t, "f%.1f", 0.5 + 0.5 * level + 0.1 * i);
            w.push_back(t);
        }
        skills.push_back(words(w) + " * level " + std::to_string(level));
    }
    return mk_dtr_section("SKILLS", skills) + "\r\n" +
           mk_dtr_section("CD_TRACKS", {"d2 d3 d4 d5", "d6 d7 d8"}) + "\r\n" +
           mk_dtr_section("DAMAGES", {"d1 d2 d3"});
}

std::string mk_t2_track_dtr_text(int track) {
    std::vector<std::string> head;
    for (int i = 0; i < 14; i++) head.push_back("d" + std::to_string(track * 100 + i));
    std::vector<std::string> rows = {words(head)};
    for (int j = 0; j < 6; j++) {
        // Surfaces 0 (road) and 1 (grass, puffs from the second list); the
        // rest empty.
        int kind = j < 2 ? j : -1;
        rows.push_back(words({"d" + std::to_string(kind), "f1.0", "f0.9", "f0.8", "d" + std::to_string(j < 2 ? j : 0),
                              j == 1 ? "d2" : "d0", "d0", "d0", "d0"}));
    }
    return mk_dtr_section("TRACK_DATA", rows) + "\r\n" +
           mk_dtr_section("OSTACLES", {"scone d1 d2 d3 d4 d5 d6", "sbarrel d1 d2 d3 d4 d5 d6"}) + "\r\n" +
           mk_dtr_section("ANIMATIONS", {"sflag d0 d1 d2 d3 d4 d5 d6"});
}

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
    // The menu finds each group by its first line.
    return {"* texts of the sequel's menus",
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
    for (int t = 1; t <= 7; t++) {
        std::string map = "MAP" + std::to_string(t);
        g.put(map, map + "DAT.DTR", mk_bytes(mk_t2_track_dtr_text(t)));
    }
    g.put("LOCAL", "STRINGS.TXT", mk_txt_bytes(mk_t2_string_lines()));
    g.put("LOCAL", "ATTRACT.TXT", mk_txt_bytes(mk_t2_attract_lines()));
}
