// The sequel's 3D menu files for the synthetic folder.
#include <cstdio>

#include "mk_audio.h"
#include "mk_cars.h"
#include "mk_hud.h"
#include "mk_menu.h"
#include "mk_sequel.h"
#include "mk_sequel_menu.h"
#include "world/material.h"

namespace {

constexpr int kTeams = 4, kTracks = 7, kTeamCars = 5;

// Materials of the rooms, logos, maps and plates: the first game's menu
// library (slot 2 flat: faces give their colour).
Bytes menu_mlb() { return mk_menu_mlb_bytes(); }

std::string num(int n) { return std::to_string(n); }

Bytes box_mesh(const std::string &name, int radius, int half_x, int height, int half_z, int colour) {
    MkBlock b;
    b.name = name;
    b.radius = radius;
    mk_add_box(b, -half_x, half_x, 0, height, -half_z, half_z, colour, colour + 1);
    Mk3dx o;
    o.blocks.push_back(b);
    return mk_3dx_bytes(o);
}

}  // namespace

const std::vector<std::string> &mk_t2_page_pictures() {
    static const std::vector<std::string> names = {
        "BKG_1",  "BKG_2",  "BKG_3",  "BKG_4", "BKG_5",   "BKG_6",   "BKG_7",  "LEAG_0", "LEAG_1", "LEAG_2",
        "LEAG_3", "LEAG_4", "TKG_1",  "TKG_2", "TKG_3",   "TKG_4",   "TKG_5",  "TKG_6",  "TKG_7",  "LOGO",
        "HISCORE", "ARCADE_", "LOAD_1", "LOAD_2", "LOAD_3", "LOAD_4", "LOAD_5", "LOAD_6", "LOAD_7",
    };
    return names;
}

Bytes mk_t2_page_picture(int k, int scale) {
    const int w = 320 * scale, h = 200 * scale, base = 64 + 32 * (k % 6);
    Bytes px((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const bool frame = x < 2 * scale || y < 2 * scale || x >= w - 2 * scale || y >= h - 2 * scale;
            px[(size_t)y * w + x] = (uint8_t)(frame ? 9 : base + (y * 32) / h);
        }
    const MkPalette6 pal = mk_menu_palette();
    return mk_v652_bytes(w, h, px, Bytes(pal.begin(), pal.end()));
}

std::string mk_t2_string_line(int n) {
    int k = 0;
    for (const std::string &l : mk_t2_string_lines())
        if (l[0] != '*' && k++ == n) return l;
    return "";
}

Bytes mk_room_paths_bytes(const std::vector<MkRoomPath> &paths) {
    Bytes b;
    for (const MkRoomPath &p : paths) {
        mk_put_i32(b, p.count_word != -1 ? p.count_word : (int32_t)p.first.size());
        for (const auto *list : {&p.first, &p.second})
            for (const MkRoomPoint &pt : *list) {
                mk_put_i32(b, pt.x);
                mk_put_i32(b, pt.y);
                mk_put_i32(b, pt.z);
            }
    }
    return b;
}

std::vector<MkRoomPath> mk_t2_room_paths(int team) {
    std::vector<MkRoomPath> paths(3);
    for (int r = 0; r < 3; r++)
        for (int i = 0; i < MK_T2_ROOM_PATH_POINTS; i++) {
            // Camera stops on a ring about the room's middle, and the points
            // they look at.
            const int32_t x = -1600 + 400 * i, z = 2400 + 100 * r + 10 * team;
            paths[(size_t)r].first.push_back({x, 600 + 50 * r, z});
            paths[(size_t)r].second.push_back({x / 2, 200, 0});
        }
    return paths;
}

Bytes mk_t2_room_unr() {
    // 0 the floor, 1 the back wall, 2 the pedestal.
    return mk_unr_bytes({box_mesh("afloor", 5000, 3000, 40, 3000, 224), box_mesh("awall", 5000, 3000, 2000, 100, 198),
                         box_mesh("aped", 900, 600, 150, 600, 150)});
}

Bytes mk_t2_room_mmp() {
    MkMap map;
    MkPiece floor, wall, ped;
    floor.mesh = 0;
    floor.height = -40;
    wall.mesh = 1;
    wall.y = -3000;
    ped.mesh = 2;
    ped.layer = 1;
    map.pieces = {floor, wall, ped};
    return mk_mmp_bytes(mk_bin_cells(map));
}

Bytes mk_t2_room_backdrop() {
    const int w = 256, h = 64;
    Bytes px((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) px[(size_t)y * w + x] = (uint8_t)(64 + y / 2);
    return mk_pcx_bytes(w, h, px, mk_palette8(mk_menu_palette()));
}

Bytes mk_t2_logo_mesh(int team) { return box_mesh("a" + num(team) + "log", 1400, 900, 600, 120, 150 + 8 * team); }

Bytes mk_t2_plate_mesh(int track) { return box_mesh("a" + num(track) + "plate", 1500, 1000, 80, 700, 160 + 2 * track); }

Bytes mk_t2_env_mlb() {
    MkMaterial env;
    env.routine = MAT_REFLECTIVE;
    env.width = 256;
    env.height = 16;
    Bytes texels((size_t)256 * 16);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = (uint8_t)(224 + (i / 256));
    env.frames.push_back(texels);
    return mk_mlb_bytes({env});
}

Bytes mk_t2_choice_bytes(const std::vector<uint32_t> &words) {
    Bytes b;
    const size_t n = words.size() > (size_t)MK_T2_CHOICE_WORDS ? words.size() : (size_t)MK_T2_CHOICE_WORDS;
    for (size_t i = 0; i < n; i++) {
        const uint32_t w = i < words.size() ? words[i] : 0;
        mk_put_u32(b, (w + MK_T2_CHOICE_START + (uint32_t)i * MK_T2_CHOICE_ADDEND) ^ (uint32_t)i);
    }
    return b;
}

Bytes mk_t2_champ_bytes(int highest_league, int tracks_level, const int fifth[4]) {
    char line[128];
    std::snprintf(line, sizeof line, "league %d tracks %d fifth %d %d %d %d\n", highest_league, tracks_level, fifth[0],
                  fifth[1], fifth[2], fifth[3]);
    return mk_bytes(line);
}

Bytes mk_t2_setup_bytes(const std::vector<MkT2SetupRow> &rows) {
    std::string text;
    char line[96];
    for (int i = 0; i < MK_T2_SETUP_ROWS || i < (int)rows.size(); i++) {
        const MkT2SetupRow r = i < (int)rows.size() ? rows[(size_t)i] : MkT2SetupRow{};
        std::snprintf(line, sizeof line, "%d %d %d %d %d %d\n", r.word[0], r.word[1], r.word[2], r.word[3], r.word[4],
                      r.word[5]);
        text += line;
    }
    return mk_bytes(text);
}

void mk_add_sequel_menu(MkGame &g) {
    if (g.game != 2) return;
    const bool hires = g.containers.count("MAP1H01") != 0;
    const MkPalette6 pal = mk_menu_palette();
    // Pictures, fonts and sprites of GRAF1.
    const std::vector<std::string> &pictures = mk_t2_page_pictures();
    for (int scale = 1; scale <= (hires ? 2 : 1); scale++) {
        const std::string r = scale == 1 ? "L" : "H";
        for (size_t k = 0; k < pictures.size(); k++)
            g.put("GRAF1", pictures[k] + r + ".BKK", mk_t2_page_picture((int)k, scale), true);
        std::vector<MkFontSet> fonts = mk_demo_font(MK_T2_MENU_FONTS, scale);
        g.put("GRAF1", "MENU" + r + ".FNT", mk_fnt_bytes(fonts, 2));
        g.put("GRAF1", "MENU" + r + ".SPR", mk_spr_bytes(mk_demo_sprites(MK_T2_MENU_SPRITES, scale)));
    }
    // The sound bank: sixteen short samples.
    std::vector<MkT2Sound> sounds;
    for (int k = 0; k < MK_T2_MENU_SOUNDS; k++) {
        char file[16];
        std::snprintf(file, sizeof file, "MENU%02d.RAW", k);
        sounds.push_back({file, k, -1, false, k == 4 ? 13000 : 0});
        g.put("SOUND", std::string(file), mk_raw_square(400 + 20 * k, 4 + k % 5, 90, 166));
    }
    g.put("SOUND", "MENU.DTR", mk_bytes(mk_t2_sound_list_text(sounds, "* the menu's sounds\r\n")));
    // The teams' rooms, camera paths, cars and environment maps.
    for (int t = 1; t <= kTeams; t++) {
        const std::string room = "MENU" + num(t) + "1", map = "MAP" + num(t);
        mk_extra_container(g, room);
        g.put(room, map + ".MLB", menu_mlb());
        g.put(room, map + ".UNR", mk_t2_room_unr());
        g.put(room, map + ".MMP", mk_t2_room_mmp());
        g.put(room, map + ".BCK", mk_t2_room_backdrop());
        g.put(room, map + ".COL", mk_col_bytes(pal));
        g.put(room, "ASHADOW.3DX", mk_shadow_mesh());
        g.put("GEN", "P_" + num(t) + ".MCM", mk_room_paths_bytes(mk_t2_room_paths(t)));
        const std::string cars = "CARS" + num(t) + "01", env = "ENVM" + num(t) + "1";
        mk_extra_container(g, cars);
        mk_extra_container(g, env);
        // The race's writer gives each team its cars; where it gave only
        // the first, the others are copies of it.
        for (int k = 2; k <= kTeamCars; k++)
            for (const char *ext : {".3DX", ".MLB"}) {
                const std::string name = "AUTO" + std::to_string(k) + ext;
                const Bytes *first = g.get(cars, std::string("AUTO1") + ext);
                if (first && !g.get(cars, name)) g.put(cars, name, *first);
            }
        g.put(env, "ENV.MLB", mk_t2_env_mlb());
    }
    // Logos and letters, track maps and plates.
    mk_extra_container(g, "LOGO1");
    g.put("LOGO1", "LOGO.MLB", menu_mlb());
    g.put("LOGO1", "LOGO.COL", mk_col_bytes(pal));
    g.put("LOGO1", "ALETTER.3DX", mk_aletter_bytes());
    for (int t = 1; t <= kTeams; t++) g.put("LOGO1", "A" + num(t) + "LOG-00.3DX", mk_t2_logo_mesh(t));
    mk_extra_container(g, "MAPS1");
    mk_extra_container(g, "PLATES1");
    g.put("MAPS1", "MAPS.MLB", menu_mlb());
    g.put("MAPS1", "MAPS.COL", mk_col_bytes(pal));
    g.put("PLATES1", "PLATES.MLB", menu_mlb());
    g.put("PLATES1", "PLATES.COL", mk_col_bytes(pal));
    for (int n = 1; n <= kTracks; n++) {
        g.put("MAPS1", "AMAP" + num(n) + "-VS.3DX", mk_amap_bytes(n));
        g.put("PLATES1", "A" + num(n) + "PLATE.3DX", mk_t2_plate_mesh(n));
    }
}
