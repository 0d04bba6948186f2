// The demo's first-game menu files.
#include <cstdio>

#include "mk_cars.h"
#include "mk_hud.h"
#include "mk_menu.h"

namespace {

// Routines of the material library (as the renderer names them).
constexpr int kCutout = 64, kSolid = 16, kFlat = 128;
// The 3D letters' depth: the copies of the glyph between the two faces, in
// a grey behind the chosen side and a dark orange behind the other.
constexpr int kLetterLayers = 5, kLetterSideColour = 4, kLetterBackSideColour = 35;

const char *const k_menu_lines[60] = {
    "ARCADE RACE", "CHAMPIONSHIP", "MODES", "NETWORK GAME", "OPTIONS",                      // 0..4
    "LOW DETAIL", "MEDIUM DETAIL", "HIGH DETAIL", "EASY", "MEDIUM",                         // 5..9
    "HARD", "EXPERT", "DIFFICULTY", "3 LAPS", "5 LAPS",                                     // 10..14
    "10 LAPS", "25 LAPS", "SPEECH OFF", "SPEECH ON", "MUSIC OFF",                           // 15..19
    "MUSIC ON", "RECORDS", "BACK", "QUIT", "NEW",                                           // 20..24
    "CONTINUE", "YES", "NO", "TIME ATTACK", "CONES",                                        // 25..29
    "SLALOM", "HARBOUR", "DESERT", "FOREST", "CANYON",                                      // 30..34
    "CITY", "GLACIER", "MANUAL", "AUTOMATIC", "SPEED",                                      // 35..39
    "GRIP", "POWER", "BEST RACES", "BEST LAPS", "CHOOSE YOUR CAR",                          // 40..44
    "CHOOSE YOUR TRACK", "YOUR INITIALS", "LOADING", "READY", "GO",                         // 45..49
    "PAUSE", "RESUME", "GIVE UP", "NEW TRACK", "WELL DONE",                                 // 50..54
    "NOT IN THIS VERSION", "PRESS RETURN", "GAME OVER", "WINNER", "THE END",                // 55..59
};

const char *const k_track_names[12] = {"HARBOUR RUN", "DESERT LOOP", "FOREST PASS", "CANYON DASH",
                                       "CITY NIGHTS", "GLACIER RING", "HARBOUR RUN R", "DESERT LOOP R",
                                       "FOREST PASS R", "CANYON DASH R", "CITY NIGHTS R", "GLACIER RING R"};

}  // namespace

MkPalette6 mk_menu_palette() {
    MkPalette6 p{};
    auto set = [&](int i, int r, int g, int b) {
        p[3 * (size_t)i] = (uint8_t)(r < 0 ? 0 : r > 63 ? 63 : r);
        p[3 * (size_t)i + 1] = (uint8_t)(g < 0 ? 0 : g > 63 ? 63 : g);
        p[3 * (size_t)i + 2] = (uint8_t)(b < 0 ? 0 : b > 63 ? 63 : b);
    };
    for (int i = 0; i < 256; i++) set(i, (i * 7) % 64, (i * 13 + 5) % 64, (i * 29 + 11) % 64);
    set(0, 0, 0, 0);
    for (int k = 1; k < 16; k++) {
        set(k, 20 + 3 * k, 20 + 3 * k, 20 + 3 * k);  // bank 0: greys to white
        set(16 + k, 30 + 2 * k, 30 + 2 * k, 4);     // bank 1: yellows
        set(32 + k, 32 + 2 * k, 14 + k, 2);         // bank 2: oranges
        set(240 + k, 4, 30 + 2 * k, 30 + 2 * k);    // bank 15: cyans
    }
    for (int k = 0; k < 32; k++) {
        set(64 + k, 2, 4 + k / 2, 12 + k);       // blues
        set(96 + k, 2, 10 + k, 4 + k / 3);       // greens
        set(160 + k, 10 + k / 2, 2, 12 + k);     // purples
        set(192 + k, 12 + k, 8 + k / 2, 2 + k / 4);  // browns
    }
    for (int k = 0; k < 16; k++) set(224 + k, 8 + 2 * k, 8 + 2 * k, 10 + 2 * k);
    return p;
}

std::vector<std::string> mk_menu_texts() { return {std::begin(k_menu_lines), std::end(k_menu_lines)}; }

Bytes mk_menu_txt_bytes() {
    // Comment lines ('*') between the texts: they are not counted.
    std::vector<std::string> lines = {"* Tarvok menu texts (synthetic)"};
    for (int i = 0; i < 60; i++) {
        if (i % 10 == 0) lines.push_back("* lines " + std::to_string(i) + " and on");
        lines.push_back(k_menu_lines[i]);
    }
    return mk_txt_bytes(lines);
}

Bytes mk_cardat_bytes() {
    std::vector<std::string> lines;
    for (int k = 0; k < MK_CAR_MODELS; k++) {
        lines.push_back("CAR " + std::to_string(k + 1) + " SPIDER");
        lines.push_back(std::to_string(k % 2));         // 0 manual, 1 automatic
        lines.push_back(std::to_string(170 + 10 * k));  // shown after "SPEED"
        lines.push_back(std::to_string(k % 4));         // sprite 4..7
        lines.push_back(std::to_string((k + 1) % 4));   // sprite 9..12
        lines.push_back("-");
    }
    return mk_txt_bytes(lines);
}

Bytes mk_trackdat_bytes() {
    std::vector<std::string> lines;
    for (int k = 0; k < 12; k++) {
        lines.push_back(k_track_names[k]);
        lines.push_back("LENGTH " + std::to_string(4 + k % 6) + " KM");
        lines.push_back("CURVES " + std::to_string(8 + k));
        lines.push_back(k < 6 ? "FORWARD" : "REVERSED");
    }
    return mk_txt_bytes(lines);
}

Bytes mk_champ_txt_bytes() {
    const char *const labels[6] = {"PLACE", "RACE", "TIME", "POINTS", "TO PASS", "TOTAL"};
    std::vector<std::string> lines;
    for (int t = 0; t < 20; t++) {
        if (t < 6) {
            lines.push_back(labels[t]);
        } else {
            lines.push_back("CHAMPIONSHIP TEXT " + std::to_string(t));
            lines.push_back("SECOND LINE");
        }
        lines.push_back("#");
    }
    return mk_txt_bytes(lines);
}

Bytes mk_menu_background(int base, int scale) {
    const int w = 320 * scale, h = 200 * scale;
    Bytes px((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            bool frame = x < 2 * scale || y < 2 * scale || x >= w - 2 * scale || y >= h - 2 * scale;
            px[(size_t)y * w + x] = (uint8_t)(frame ? 9 : base + (y * 32) / h);
        }
    return mk_pcx_bytes(w, h, px, mk_palette8(mk_menu_palette()));
}

Bytes mk_menu_glyph(int c, int colour) {
    // The face's 5 x 7 dots over the whole texture: 256 texels a row (the
    // filler's stride), one row of texels per row of dots.
    Bytes t((size_t)256 * MK_MENU_LETTER_ROWS, 0);
    const char *const *rows = mk_face_rows(c);
    for (int v = 0; v < MK_MENU_LETTER_ROWS; v++)
        for (int u = 0; u < 256; u++)
            if (rows[v][u * 5 / 256] == '1') t[(size_t)v * 256 + (size_t)u] = (uint8_t)colour;
    return t;
}

Bytes mk_menu_mlb_bytes() {
    std::vector<MkMaterial> m(6);
    auto letters = [](int colour) {
        MkMaterial l{kCutout, 256, MK_MENU_LETTER_ROWS, {}};
        for (int f = 0; f < MK_MENU_LETTER_FRAMES; f++) l.frames.push_back(mk_menu_glyph(32 + f, colour));
        return l;
    };
    m[0] = letters(MK_MENU_LETTER_COLOUR);
    m[1] = {kSolid, 256, 4, {Bytes(1024, 200)}};
    m[2] = {kFlat, 0, 0, {}};
    m[3] = letters(MK_MENU_LETTER_BACK_COLOUR);
    m[4] = letters(kLetterSideColour);
    m[5] = letters(kLetterBackSideColour);
    return mk_mlb_bytes(m);
}

Bytes mk_aletter_bytes() {
    MkBlock b;
    b.name = "aletter";
    b.radius = 400;
    using V3 = std::array<int16_t, 3>;
    using UV = std::array<int16_t, 2>;
    // The menu's camera looks from +z, where mesh x grows to the viewer's
    // left: a glyph's left column lies at +x.  A letter turned by pi about x
    // (an item not chosen) shows its -z side upside down, so that side's
    // glyph is laid out upside down and reads upright then.
    const int hx = MK_MENU_LETTER_WIDTH / 2, hy = MK_MENU_LETTER_HEIGHT / 2;
    auto layer = [&](int z, int material, bool toward_plus_z) {
        const V3 c[4] = {{(int16_t)hx, (int16_t)-hy, (int16_t)z},
                         {(int16_t)-hx, (int16_t)-hy, (int16_t)z},
                         {(int16_t)-hx, (int16_t)hy, (int16_t)z},
                         {(int16_t)hx, (int16_t)hy, (int16_t)z}};
        const UV upright[4] = {{0, 255}, {255, 255}, {255, 0}, {0, 0}};
        MkFace f;
        f.sides = 4;
        f.material = (int16_t)(material * 16);
        for (int i = 0; i < 4; i++) {
            // Seen from -z the corners run the other way round.
            const int k = toward_plus_z ? i : 3 - i;
            f.refs[i] = (int16_t)b.vertices.size();
            b.vertices.push_back(c[k]);
            const UV uv = upright[k];
            b.uv.push_back(toward_plus_z ? uv : UV{uv[0], (int16_t)(255 - uv[1])});
        }
        f.normal[2] = (int16_t)(toward_plus_z ? -16384 : 16384);
        b.faces.push_back(f);
    };
    // The two faces, and between them copies of the glyph in darker colours
    // that show as the letter's depth when it is seen at a slant or turns.
    const int hz = MK_MENU_LETTER_DEPTH / 2;
    layer(hz, 0, true);
    layer(-hz, 3, false);
    for (int k = 1; k < kLetterLayers; k++) {
        const int z = hz - MK_MENU_LETTER_DEPTH * k / kLetterLayers;
        layer(z, 4, true);
        layer(z, 5, false);
    }
    Mk3dx o;
    o.blocks.push_back(b);
    return mk_3dx_bytes(o);
}

Bytes mk_amap_bytes(int track) {
    // A track's outline: four low walls round a plate, its colour by track.
    MkBlock b;
    b.name = "amap" + std::to_string(track);
    b.radius = 8000;
    const int wall = 150 + 8 * ((track - 1) % 6), plate = 224 + 2 * ((track - 1) % 6);
    mk_add_box(b, -6000, 6000, 0, 300, -3500, -3000, wall, wall + 2);
    mk_add_box(b, -6000, 6000, 0, 300, 3000, 3500, wall, wall + 2);
    mk_add_box(b, -6000, -5500, 0, 300, -3000, 3000, wall, wall + 2);
    mk_add_box(b, 5500, 6000, 0, 300, -3000, 3000, wall, wall + 2);
    mk_add_box(b, -5500, 5500, -100, 0, -3000, 3000, plate, plate);
    Mk3dx o;
    o.blocks.push_back(b);
    return mk_3dx_bytes(o);
}

std::vector<MkFontSet> mk_menu_font(int scale) {
    // Sets 0..2 small, set 3 (the titles) twice their size.
    std::vector<MkFontSet> small = mk_demo_font(1, scale), big = mk_demo_font(2, scale);
    return {small[0], small[0], small[0], big[1]};
}

std::vector<MkSprite> mk_menu_sprites(int scale) {
    std::vector<MkSprite> s = mk_demo_sprites(16, scale);
    auto block = [&](int w, int h, uint8_t colour) {
        MkSprite sp;
        sp.width = w * scale;
        sp.height = h * scale;
        sp.pixels.assign((size_t)sp.width * sp.height, colour);
        return sp;
    };
    s[0] = block(12, 16, 31);   // left arrow
    s[1] = block(12, 16, 31);   // right arrow
    s[14] = block(160, 12, 47); // the lower title
    s[15] = block(120, 14, 255); // the upper title
    return s;
}

void mk_add_menu(MkGame &g) {
    if (g.game != 1) return;
    g.put("LOCAL", "MENU.TXT", mk_menu_txt_bytes());
    g.put("LOCAL", "CARDAT.TXT", mk_cardat_bytes());
    g.put("LOCAL", "TRACKDAT.TXT", mk_trackdat_bytes());
    g.put("LOCAL", "CHAMP.TXT", mk_champ_txt_bytes());
    mk_append_text(g, "GEN", "MENU.DTR", mk_dtr_section("CD_TRACKS", {"d1", "d2", "d5", "d3", "d4", "d6", "d7", "d1"}));
    const bool hires = g.containers.count("MAP1H") != 0;
    for (int scale = 1; scale <= (hires ? 2 : 1); scale++) {
        const char r = scale == 1 ? 'L' : 'H';
        g.put("GRAF", std::string("MENU") + r + ".FNT", mk_fnt_bytes(mk_menu_font(scale), 1));
        g.put("GRAF", std::string("MENU") + r + ".SPR", mk_spr_bytes(mk_menu_sprites(scale)));
        for (int i = 0; i < 4; i++)
            g.put("GRAF", "MENU" + std::to_string(i + 1) + r + ".PCX", mk_menu_background(MK_MENU_BACKGROUND_BASE[i], scale),
                  true);
        for (int t = 1; t <= 6; t++)
            g.put("GRAF", "LOAD" + std::to_string(t) + r + ".PCX", mk_menu_background(MK_LOAD_BACKGROUND_BASE + 2 * t, scale), true);
        for (int c = 0; c <= 7; c++)
            g.put("GRAF", "CHAMP" + std::to_string(c) + r + ".PCX", mk_menu_background(MK_CHAMP_BACKGROUND_BASE + 2 * c, scale),
                  true);
    }
    g.put("MENU", "MENU.MLB", mk_menu_mlb_bytes(), true);
    g.put("MENU", "ALETTER.3DX", mk_aletter_bytes());
    char name[16];
    for (int m = 0; m < MK_CAR_MODELS; m++) {
        std::snprintf(name, sizeof name, "AAUTO%02d.3DX", m);
        g.put("MENU", name, mk_car_mesh(m));
    }
    for (int t = 1; t <= 6; t++) g.put("MENU", "AMAP" + std::to_string(t) + ".3DX", mk_amap_bytes(t));
}
