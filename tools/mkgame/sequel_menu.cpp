// The sequel's 3D menu files for the synthetic folder.
#include <cmath>
#include <cstdio>

#include "mk_audio.h"
#include "mk_cars.h"
#include "mk_hud.h"
#include "mk_menu.h"
#include "mk_sequel.h"
#include "mk_sequel_menu.h"
#include "mk_t2_faces.h"
#include "world/material.h"

namespace {

constexpr int kTeams = 4, kTracks = 7, kTeamCars = 5;
// The rooms' shadow is of the race's car colours (192..229).
constexpr int kRoomFloor = MK_T2_ROOM_FLOOR_COLOUR, kRoomWall = MK_T2_ROOM_WALL_COLOUR;
constexpr int kRoomTurntable = MK_T2_ROOM_TURNTABLE_COLOUR, kRoomShadow = 229;
constexpr int kCarColours = 192, kCarColoursEnd = 230;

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

int mk_t2_page_picture_base(int k) { return 64 + 32 * (k % 4); }

int mk_t2_page_picture_colour(int k, int y, int h) {
    // The blues take 16 colours, below colour bank 5 (the top speed's).
    const int base = mk_t2_page_picture_base(k), colours = base == 64 ? 16 : 32;
    return base + (y * colours) / h;
}

Bytes mk_t2_page_picture(int k, int scale) {
    const int w = 320 * scale, h = 200 * scale;
    Bytes px((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const bool frame = x < 2 * scale || y < 2 * scale || x >= w - 2 * scale || y >= h - 2 * scale;
            px[(size_t)y * w + x] = (uint8_t)(frame ? 9 : mk_t2_page_picture_colour(k, y, h));
        }
    const MkPalette6 pal = mk_t2_menu_palette();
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
    // Path 1: the main room's stations, a camera (first list) 4000 in front
    // of each stand looking at it (second list).  Path 2: the car choice's
    // stands in its second list, MK_T2_ROOM_STAND_GAP apart, so that the
    // camera circling one car 900 from it stays clear of the next.  Path 3:
    // the set-up view, its car at the second list's point 0 (turned a
    // quarter, on a turntable in front of the stands) and for rows 0..6 a camera (first
    // list, point row + 1) looking at the part of the car the row sets.
    std::vector<MkRoomPath> paths(3);
    const int32_t team_mark = 10 * team;  // tells the teams' rooms apart
    for (int i = 0; i < MK_T2_ROOM_PATH_POINTS; i++) {
        const int32_t x = mk_t2_stand_x(i < 5 ? i : 4);
        paths[0].first.push_back({x, 900, 2500 + team_mark});
        paths[0].second.push_back({x, 200, MK_T2_ROOM_STAND_Z});
        paths[1].first.push_back({x, 1200, MK_T2_ROOM_STAND_Z + 2500});
        paths[1].second.push_back({x, 0, MK_T2_ROOM_STAND_Z});
    }
    // {camera, look-at} of the set-up view's points, from the car's place.
    const MkRoomPoint rows[8][2] = {
        {{0, 1500, 2600}, {0, 0, 0}},             // point 0: the car's place (the second list's)
        {{-1800, 900, 1800}, {0, 300, 0}},        // handling: the whole car
        {{-1500, 350, 900}, {-480, 130, 300}},    // brakes: a front wheel
        {{1500, 350, 900}, {480, 130, 300}},      // tyre type: a rear wheel
        {{-1500, 350, -900}, {-480, 130, -300}},  // tyre pressure: the other front wheel
        {{-2300, 500, 0}, {-600, 220, 0}},        // front suspension: the nose
        {{2300, 500, 0}, {600, 220, 0}},          // rear suspension: the tail
        {{0, 1500, 2600}, {0, 250, 0}},           // save and exit: from above
    };
    for (int i = 0; i < MK_T2_ROOM_PATH_POINTS; i++) {
        const MkRoomPoint *r = rows[i < 8 ? i : 7];
        paths[2].first.push_back({r[0].x, MK_T2_ROOM_SETUP_Y + r[0].y, MK_T2_ROOM_SETUP_Z + r[0].z});
        paths[2].second.push_back({r[1].x, MK_T2_ROOM_SETUP_Y + r[1].y, MK_T2_ROOM_SETUP_Z + r[1].z});
    }
    return paths;
}

int32_t mk_t2_stand_x(int k) { return (k - 2) * MK_T2_ROOM_STAND_GAP; }

Bytes mk_t2_room_unr() {
    // 0 the floor, 1 the back wall, 2 the set-up view's turntable.
    return mk_unr_bytes({box_mesh("afloor", 9000, MK_T2_ROOM_HALF, 40, MK_T2_ROOM_HALF, kRoomFloor),
                         box_mesh("awall", 9000, MK_T2_ROOM_HALF, 2400, 100, kRoomWall),
                         box_mesh("aped", 1600, 1100, MK_T2_ROOM_SETUP_Y, 1100, kRoomTurntable)});
}

Bytes mk_t2_room_mmp() {
    MkMap map;
    MkPiece floor, wall, turntable;
    floor.mesh = 0;
    floor.height = -40;
    wall.mesh = 1;
    wall.y = -MK_T2_ROOM_HALF;
    turntable.mesh = 2;
    turntable.layer = 1;
    turntable.y = MK_T2_ROOM_SETUP_Z;
    map.pieces = {floor, wall, turntable};
    return mk_mmp_bytes(mk_bin_cells(map));
}

MkPalette6 mk_t2_menu_palette() {
    // The first game's menu palette, with the lit lines' colour bank 3
    // (48..63) a ramp of greys to white over its near-black shadow, and the
    // cars' colours and their shadow of the race's palette (192..229), so
    // that the cars look as they race (no page picture takes them).
    MkPalette6 p = mk_menu_palette();
    for (int k = 1; k < 16; k++)
        for (int c = 0; c < 3; c++) p[3 * (size_t)(48 + k) + (size_t)c] = (uint8_t)(k == 6 ? 3 : 18 + 3 * k);
    // The blues in half the colours (64..79), so that colour bank 5 (the
    // top speed's digits, drawn over the pictures and the cars) can be a
    // light blue over a near-black shadow; its other shades stay the
    // darker blues the plates and boxes are filled with.
    auto set = [&p](int i, int r, int g, int b) {
        p[3 * (size_t)i] = (uint8_t)r;
        p[3 * (size_t)i + 1] = (uint8_t)g;
        p[3 * (size_t)i + 2] = (uint8_t)b;
    };
    for (int k = 0; k < 16; k++) set(64 + k, 2, 4 + k, 12 + 2 * k);
    set(80 + 6, 3, 3, 5);
    set(80 + 15, 40, 56, 63);
    const MkPalette6 race = mk_t2_palette(false);
    for (size_t i = 3 * kCarColours; i < 3 * kCarColoursEnd; i++) p[i] = race[i];
    return p;
}

MkPalette6 mk_t2_room_palette() { return mk_t2_menu_palette(); }

Bytes mk_t2_room_shadow() {
    // The car choice sets a car's shadow 30 below the car (on the floor)
    // and 30 toward the camera: the shape of a sequel car, 2 over the floor.
    return mk_shadow_mesh(360, -860, 840, 32, 950, kRoomShadow);
}

Bytes mk_t2_room_backdrop() {
    const int w = 256, h = 64;
    Bytes px((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) px[(size_t)y * w + x] = (uint8_t)(64 + y / 4);
    return mk_pcx_bytes(w, h, px, mk_palette8(mk_t2_menu_palette()));
}

Bytes mk_t2_letter_bytes() {
    // The first game's letter as it is: a view's yaw 0 looks toward -z, so
    // the drum's camera sees it from +z as the first game's menu camera
    // does, the standing letter's upright face and the lying letters' face
    // laid out for their turn.
    return mk_aletter_bytes();
}

Bytes mk_t2_logo_mesh(int team) {
    // In the team's car colours (192 + 8 (team - 1) on), bright ones, which
    // stand out from the purple pictures the title and split pages show
    // them over.
    return box_mesh("a" + num(team) + "log", 1400, 900, 600, 120, kCarColours + 8 * (team - 1) + 5);
}

Bytes mk_t2_plate_mesh(int track) { return box_mesh("a" + num(track) + "plate", 1500, 1000, 80, 700, 160 + 2 * track); }

Bytes mk_t2_league_plate_mesh(int track) {
    // A card of the track: a frame round a plate in the track's colour, the
    // size of a third of the league start's view at the point it flies to.
    MkBlock b;
    b.name = "a" + num(track) + "plate";
    b.radius = 800;
    const int colour = 160 + 4 * (track - 1);
    mk_add_box(b, -600, 600, 0, 20, -420, 420, 9, 9);
    mk_add_box(b, -560, 560, 20, 40, -380, 380, colour, colour + 2);
    Mk3dx o;
    o.blocks.push_back(b);
    return mk_3dx_bytes(o);
}

Bytes mk_t2_map_mesh(int track) {
    // The track's outline as the race's lap (a rounded rectangle) a 80th of
    // its size: a loop of low walls on a dark plate, about 2,300 across, so
    // that from the track choice's camera it stands beside the text panel.
    MkBlock b;
    b.name = "amap" + num(track) + "-vs";
    b.radius = 1300;
    const int wall = 96 + 4 * (track - 1), base = 68;
    mk_add_box(b, -1150, 1150, -20, 0, -600, 600, base, base + 2);
    const int hx = 1000, hz = 450, r = 250, w = 30;
    mk_add_box(b, -hx + r, hx - r, 0, 60, -hz - w, -hz + w, wall, wall + 8);
    mk_add_box(b, -hx + r, hx - r, 0, 60, hz - w, hz + w, wall, wall + 8);
    mk_add_box(b, -hx - w, -hx + w, 0, 60, -hz + r, hz - r, wall, wall + 8);
    mk_add_box(b, hx - w, hx + w, 0, 60, -hz + r, hz - r, wall, wall + 8);
    // The bends: three short pieces a corner.
    for (int cx : {-1, 1})
        for (int cz : {-1, 1})
            for (int k = 1; k <= 3; k++) {
                const double a = k * 3.14159265358979 / 8;
                const int x = cx * (hx - r + (int)(r * std::sin(a))), z = cz * (hz - r + (int)(r * std::cos(a)));
                mk_add_box(b, x - w, x + w, 0, 60, z - w, z + w, wall, wall + 8);
            }
    Mk3dx o;
    o.blocks.push_back(b);
    return mk_3dx_bytes(o);
}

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
    const MkPalette6 pal = mk_t2_menu_palette();
    // Pictures, fonts and sprites of GRAF1.
    const std::vector<std::string> &pictures = mk_t2_page_pictures();
    for (int scale = 1; scale <= (hires ? 2 : 1); scale++) {
        const std::string r = scale == 1 ? "L" : "H";
        for (size_t k = 0; k < pictures.size(); k++)
            g.put("GRAF1", pictures[k] + r + ".BKK", mk_t2_page_picture((int)k, scale), true);
        g.put("GRAF1", "MENU" + r + ".FNT", mk_fnt_bytes(mk_t2_menu_fonts(scale), 2));
        g.put("GRAF1", "MENU" + r + ".SPR", mk_spr_bytes(mk_t2_menu_sprites(scale)));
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
        g.put(room, map + ".COL", mk_col_bytes(mk_t2_room_palette()));
        g.put(room, "ASHADOW.3DX", mk_t2_room_shadow());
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
    // The drum's letters: the model's frame 2520 x shape + 550 (shape 0..25)
    // picks frame shape of 26 (the frame is the phase, the word >> 2 in
    // 1/16384 of a turn, times the frames), so the letters A..Z.
    g.put("LOGO1", "LOGO.MLB", mk_letters_mlb_bytes('A', MK_T2_DRUM_LETTERS));
    g.put("LOGO1", "LOGO.COL", mk_col_bytes(pal));
    g.put("LOGO1", "ALETTER.3DX", mk_t2_letter_bytes());
    for (int t = 1; t <= kTeams; t++) g.put("LOGO1", "A" + num(t) + "LOG-00.3DX", mk_t2_logo_mesh(t));
    mk_extra_container(g, "MAPS1");
    mk_extra_container(g, "PLATES1");
    g.put("MAPS1", "MAPS.MLB", menu_mlb());
    g.put("MAPS1", "MAPS.COL", mk_col_bytes(pal));
    g.put("PLATES1", "PLATES.MLB", menu_mlb());
    g.put("PLATES1", "PLATES.COL", mk_col_bytes(pal));
    for (int n = 1; n <= kTracks; n++) {
        g.put("MAPS1", "AMAP" + num(n) + "-VS.3DX", mk_t2_map_mesh(n));
        g.put("PLATES1", "A" + num(n) + "PLATE.3DX", mk_t2_league_plate_mesh(n));
    }
}
