// The demo's first-game menu files.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mk_cars.h"
#include "mk_hud.h"
#include "mk_menu.h"
#include "mk_track1.h"

namespace {

// Routines of the material library (as the renderer names them).
constexpr int kCutout = 64, kSolid = 16, kFlat = 128;
// The 3D letters' depth: the copies of the glyph between the two faces.
constexpr int kLetterLayers = 5;

// Tracks 1..6 forward; the reversed ones add a word.  MENU.TXT's records
// list names the six too.
const char *const k_track_names[6] = {"HARBOUR RUN", "DESERT LOOP", "FOREST PASS",
                                      "CANYON DASH", "CITY NIGHTS", "GLACIER RING"};

// The 3D items of a page are at most 16 letters, which span the screen.
const char *const k_menu_lines[60] = {
    "ARCADE RACE", "CHAMPIONSHIP", "RACE MODES", "NETWORK GAME", "OPTIONS",                     // 0..4
    "LOW DETAIL", "MEDIUM DETAIL", "HIGH DETAIL", "EASY RIVALS", "MEDIUM RIVALS",               // 5..9
    "HARD RIVALS", "EXPERT RIVALS", "DIFFICULTY", "3 LAPS", "5 LAPS",                     // 10..14
    "10 LAPS", "25 LAPS", "SPEECH OFF", "SPEECH ON", "MUSIC OFF",                               // 15..19
    "MUSIC ON", "RECORDS", "BACK", "QUIT", "START NEW",                                         // 20..24
    "CONTINUE", "YES", "NO", "TIME ATTACK", "CONES",                                            // 25..29
    "SLALOM", k_track_names[0], k_track_names[1], k_track_names[2], k_track_names[3],           // 30..34
    k_track_names[4], k_track_names[5], "MANUAL GEARBOX", "AUTOMATIC GEARBOX", "TOP SPEED KM/H",  // 35..39
    "GRIP", "POWER", "BEST RACES", "BEST LAPS", "CHOOSE YOUR CAR",                              // 40..44
    "CHOOSE YOUR TRACK", "ENTER YOUR INITIALS", "LOADING", "READY", "GO",                       // 45..49
    "PAUSE", "RESUME", "GIVE UP", "A NEW TRACK IS OPEN", "WELL DONE",                           // 50..54
    "NOT IN THIS VERSION", "PRESS RETURN TO GO ON", "GAME OVER", "WINNER", "THE END",           // 55..59
};

// The cars of CARS.DTR by name, in its order, and a line on each.
const char *const k_car_names[MK_CAR_MODELS] = {"SANDPIPER", "KESTREL", "MARLIN",  "OSPREY",
                                                "BARRACUDA", "FALCON",  "TEMPEST"};
const char *const k_car_notes[MK_CAR_MODELS] = {
    "A GENTLE CAR TO LEARN ON", "LIGHT AND EAGER",   "A SMOOTH CRUISER", "QUICK BUT TWITCHY",
    "SIX GEARS, LOTS OF GRIP",  "FAST IN THE BENDS", "THE FASTEST OF ALL",
};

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
    // The fonts draw their glyphs in shade 15 with a shadow of shade 6: a
    // bright body over a near-black shadow reads on every background.
    for (int bank : {0, 1, 2, 15}) set(16 * bank + 6, 3, 3, 4 + bank / 8);
    set(47, 63, 44, 10);  // bank 2's body: a light orange, clear of the browns
    for (int k = 0; k < 32; k++) {
        set(64 + k, 2, 4 + k / 2, 12 + k);       // blues
        set(96 + k, 2, 10 + k, 4 + k / 3);       // greens
        set(128 + k, 12 + k / 2, 2 + k / 8, 4 + k / 4);  // reds
        set(160 + k, 10 + k / 2, 2, 12 + k);     // purples
        set(192 + k, 12 + k, 8 + k / 2, 2 + k / 4);  // browns
    }
    for (int k = 0; k < 16; k++) set(224 + k, 8 + 2 * k, 8 + 2 * k, 10 + 2 * k);
    return p;
}

std::vector<std::string> mk_menu_texts() { return {std::begin(k_menu_lines), std::end(k_menu_lines)}; }

std::vector<std::string> mk_track_names() {
    std::vector<std::string> names(std::begin(k_track_names), std::end(k_track_names));
    for (const char *n : k_track_names) names.push_back(std::string(n) + " REVERSED");
    return names;
}

Bytes mk_menu_txt_bytes() {
    // Comment lines ('*') between the texts: they are not counted.
    std::vector<std::string> lines = {"* Tarvok menu texts, one a line, by line number"};
    for (int i = 0; i < 60; i++) {
        if (i % 10 == 0) lines.push_back("* lines " + std::to_string(i) + " and on");
        lines.push_back(k_menu_lines[i]);
    }
    return mk_txt_bytes(lines);
}

Bytes mk_cardat_bytes() {
    // Per car: name, gearbox (0 manual, 1 automatic: as CARS.DTR drives
    // it), top speed in km/h, grip and power ratings 0..3 (the car row's
    // bars), and a line the menu does not show.
    std::vector<std::string> lines;
    for (int k = 0; k < MK_CAR_MODELS; k++) {
        const MkCarFacts f = mk_car_facts(k);
        const int grip = std::clamp((int)std::lround((f.grip - 1.0f) / 0.25f * 3.0f), 0, 3);
        const int power = std::clamp((f.torque - 2600) * 4 / 1300, 0, 3);
        lines.push_back(k_car_names[k]);
        lines.push_back(f.automatic ? "1" : "0");
        lines.push_back(std::to_string((int)std::lround(f.top_speed * 340.0 / 21000.0)));
        lines.push_back(std::to_string(grip));
        lines.push_back(std::to_string(power));
        lines.push_back(k_car_notes[k]);
    }
    return mk_txt_bytes(lines);
}

Bytes mk_trackdat_bytes() {
    // Per track: its name, then three lines the menu does not show.  The
    // six tracks share track 1's loop.
    std::vector<std::string> lines;
    const std::vector<std::string> names = mk_track_names();
    for (int k = 0; k < 12; k++) {
        lines.push_back(names[(size_t)k]);
        lines.push_back("FOUR CORNERS AND A RAISED STRAIGHT");
        lines.push_back("A BRIDGE OVER THE BACK STRAIGHT");
        lines.push_back(k < 6 ? "DRIVEN ANTICLOCKWISE" : "DRIVEN CLOCKWISE");
    }
    return mk_txt_bytes(lines);
}

Bytes mk_champ_txt_bytes() {
    // Texts 0..5 the standings' labels, 6..9 the leagues' standings titles,
    // 10..13 the leagues' first races, 14..16 the ends of leagues 1..3, 17
    // every other race, 18 won, 19 over; each ends at a '#' line.  The race
    // pages are in the big font (about 20 letters a line), the others in
    // the small one.
    const char *const leagues[4] = {"BRONZE", "SILVER", "GOLD", "PLATINUM"};
    std::vector<std::vector<std::string>> texts = {{"PLACE"}, {"RACE"}, {"TIME"}, {"POINTS"}, {"POINTS TO GO ON"}, {"TOTAL"}};
    for (const char *l : leagues) texts.push_back({std::string(l) + " LEAGUE STANDINGS"});
    texts.push_back({"BRONZE LEAGUE", "", "SIX RACES, ONE", "ON EVERY TRACK", "", "FINISH IN THE", "FIRST THREE"});
    texts.push_back({"SILVER LEAGUE", "", "THE RIVALS ARE", "FASTER NOW", "", "FINISH IN THE", "FIRST THREE"});
    texts.push_back({"GOLD LEAGUE", "", "THE RIVALS ARE", "FASTER STILL", "", "FINISH IN THE", "FIRST THREE"});
    texts.push_back({"PLATINUM LEAGUE", "", "THE LAST LEAGUE", "", "ONLY A WIN", "WILL DO HERE"});
    for (int l = 0; l < 3; l++)
        texts.push_back({std::string("THE ") + leagues[l] + " LEAGUE IS WON", "",
                         std::string("THE ") + leagues[l + 1] + " LEAGUE IS OPEN", "AND A NEW TRACK WITH IT"});
    texts.push_back({"THE NEXT RACE", "", "STAY IN THE", "FIRST THREE"});
    texts.push_back({"YOU ARE THE CHAMPION", "", "EVERY TRACK AND EVERY CAR", "IS OPEN TO YOU NOW"});
    texts.push_back({"THE CHAMPIONSHIP IS OVER", "", "CHOOSE CONTINUE TO RUN", "THE LAST RACE AGAIN"});
    std::vector<std::string> lines;
    for (const auto &t : texts) {
        lines.insert(lines.end(), t.begin(), t.end());
        lines.push_back("#");
    }
    return mk_txt_bytes(lines);
}

int mk_champ_background_base(int picture) {
    // Leagues 1..4 browns, blues, reds and purples; the race pages and the
    // won page greens, the end of it all reds, the third league's end
    // purples.
    static const int bases[8] = {192, 64, 128, 160, 128, 96, 96, 160};
    return bases[picture & 7];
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

Bytes mk_menu_mlb_bytes() { return mk_letters_mlb_bytes(32, MK_MENU_LETTER_FRAMES); }

Bytes mk_letters_mlb_bytes(int first, int frames) {
    std::vector<MkMaterial> m(6);
    auto letters = [first, frames](int colour) {
        MkMaterial l{kCutout, 256, MK_MENU_LETTER_ROWS, {}};
        for (int f = 0; f < frames; f++) l.frames.push_back(mk_menu_glyph(first + f, colour));
        return l;
    };
    m[0] = letters(MK_MENU_LETTER_COLOUR);
    m[1] = {kSolid, 256, 4, {Bytes(1024, 200)}};
    m[2] = {kFlat, 0, 0, {}};
    m[3] = letters(MK_MENU_LETTER_BACK_COLOUR);
    m[4] = letters(MK_MENU_LETTER_SIDE_COLOUR);
    m[5] = letters(MK_MENU_LETTER_BACK_SIDE_COLOUR);
    return mk_mlb_bytes(m);
}

Bytes mk_aletter_bytes() { return mk_3dx_bytes(mk_aletter_model()); }

Mk3dx mk_aletter_model() {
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
    return o;
}

Bytes mk_amap_bytes(int track) {
    // A track's map: four low walls round a plate, its colour by track, and
    // on the plate the lap the track drives (every generated track drives
    // track 1's loop, mk_track1.h) at MK_MENU_MAP_SCALE: the road a raised
    // strip, its raised right column higher, the bridge deck over the top
    // row and the start line across the bottom row.  The track's x runs
    // along the mesh's x, its y along the mesh's z.
    MkBlock b;
    b.name = "amap" + std::to_string(track);
    b.radius = 8000;
    const int wall = 150 + 8 * ((track - 1) % 6), plate = 224 + 2 * ((track - 1) % 6);
    mk_add_box(b, -6000, 6000, 0, 300, -3500, -3000, wall, wall + 2);
    mk_add_box(b, -6000, 6000, 0, 300, 3000, 3500, wall, wall + 2);
    mk_add_box(b, -6000, -5500, 0, 300, -3000, 3000, wall, wall + 2);
    mk_add_box(b, 5500, 6000, 0, 300, -3000, 3000, wall, wall + 2);
    mk_add_box(b, -5500, 5500, -100, 0, -3000, 3000, plate, plate);
    auto at = [](int v) { return v * MK_MENU_MAP_SCALE_NUM / MK_MENU_MAP_SCALE_DEN; };
    // The strip half the road's width about its centre line, as a map draws it.
    const int ox = at(MK_T1_CENTRE_X + MK_T1_HALF_WIDTH / 2), oy = at(MK_T1_CENTRE_Y + MK_T1_HALF_WIDTH / 2);
    const int ix = at(MK_T1_CENTRE_X - MK_T1_HALF_WIDTH / 2), iy = at(MK_T1_CENTRE_Y - MK_T1_HALF_WIDTH / 2);
    const int road = MK_MENU_MAP_ROAD_COLOUR;
    mk_add_box(b, -ox, ox, 0, 60, -oy, -iy, road, road);         // the bottom row
    mk_add_box(b, -ox, ox, 0, 60, iy, oy, road, road);           // the top row
    mk_add_box(b, -ox, -ix, 0, 60, -iy, iy, road, road);         // the left column
    mk_add_box(b, ix, ox, 0, 160, -iy, iy, road, road + 2);      // the raised right column
    mk_add_box(b, at(1200), at(2800), 0, 220, iy - 200, oy + 200, MK_MENU_MAP_DECK_COLOUR,
               MK_MENU_MAP_DECK_COLOUR);                          // the bridge deck
    mk_add_box(b, -80, 80, 0, 80, -oy - 150, -iy + 150, MK_MENU_LETTER_COLOUR, MK_MENU_LETTER_COLOUR);  // the start line
    Mk3dx o;
    o.blocks.push_back(b);
    return mk_3dx_bytes(o);
}

std::vector<MkFontSet> mk_menu_font(int scale) {
    // Sets 0..2 small, set 3 (the titles) twice their size.  Sets 0 and 1
    // keep a blank row under their glyphs' shadow: the pages that stack
    // their lines by the set's height (the car row's transmission over its
    // three labels) leave a row between two lines instead of one line's
    // shadow on the next one's top.  Sets 2 and 3, the pages' headings at
    // row 2 (the standings' in 2, the others' in 3), carry two blank rows
    // over their glyphs, so that a heading stands two rows clear of the
    // pictures' frame (rows 0 and 1) and the championship's pages, which
    // stack their lines in 2 or 3, keep two rows between a line's shadow
    // and the next line.
    MkFontSet lines = mk_demo_face(scale, 0);
    lines.height += scale;
    return {lines, lines, mk_demo_face(scale, 2), mk_demo_face(2 * scale, 1)};
}

namespace {

MkSprite canvas(int w, int h, int scale) {
    MkSprite sp;
    sp.width = w * scale;
    sp.height = h * scale;
    sp.pixels.assign((size_t)sp.width * sp.height, 0);
    return sp;
}

// A w x h block of the sprite's units at (x, y).
void fill(MkSprite &sp, int x, int y, int w, int h, int scale, uint8_t colour) {
    for (int j = y * scale; j < (y + h) * scale && j < sp.height; j++)
        for (int i = x * scale; i < (x + w) * scale && i < sp.width; i++)
            if (i >= 0 && j >= 0) sp.pixels[(size_t)j * sp.width + i] = colour;
}

// Text in the demo face, each dot dw x dh units, a shadow dot below right.
void text(MkSprite &sp, int x, int y, const std::string &t, int dw, int dh, int scale, uint8_t colour, uint8_t shadow) {
    mk_note_face_text(t);
    for (int pass = 0; pass < 2; pass++)
        for (size_t k = 0; k < t.size(); k++) {
            const char *const *rows = mk_face_rows(t[k]);
            for (int r = 0; r < 7; r++)
                for (int c = 0; c < 5; c++)
                    if (rows[r][c] == '1') {
                        const int px = x + (int)k * 6 * dw + c * dw, py = y + r * dh;
                        if (pass == 0) fill(sp, px + 1, py + 1, dw, dh, scale, shadow);
                        else fill(sp, px, py, dw, dh, scale, colour);
                    }
        }
}

// An arrow head pointing left or right, 12 x 16 units.
MkSprite arrow(bool right, int scale) {
    MkSprite sp = canvas(12, 16, scale);
    for (int y = 0; y < 16; y++) {
        const int reach = y < 8 ? y : 15 - y;  // 0..7 from the tip's row
        const int len = 4 + reach;
        fill(sp, right ? 0 : 12 - len, y, len, 1, scale, 31);
    }
    return sp;
}

// A rating r (0..3) as a gauge of MK_MENU_RATING_BARS upright bars beside
// its label, r + 1 of them lit, the others dim: 3 x 6 units each, 2 apart,
// the height of the label's letters (a row under the line's top).
MkSprite rating(int r, int scale) {
    MkSprite sp = canvas(5 * MK_MENU_RATING_BARS, 7, scale);
    for (int k = 0; k < MK_MENU_RATING_BARS; k++) {
        if (k <= r) {
            fill(sp, 5 * k + 1, 1, 3, 6, scale, 22);
            fill(sp, 5 * k, 0, 3, 6, scale, MK_MENU_RATING_LIT);
        } else {
            fill(sp, 5 * k, 0, 3, 6, scale, MK_MENU_RATING_DIM);
        }
    }
    return sp;
}

}  // namespace

std::vector<MkSprite> mk_menu_sprites(int scale) {
    std::vector<MkSprite> s = mk_demo_sprites(16, scale);
    s[0] = arrow(false, scale);
    s[1] = arrow(true, scale);
    // The car row's grip (4 + rating) and power (9 + rating) bars.
    for (int r = 0; r < 4; r++) s[(size_t)(4 + r)] = s[(size_t)(9 + r)] = rating(r, scale);
    // The titles over the letter pages, drawn at rows 0 and 16: the game's
    // name two rows under the picture's frame (rows 0 and 1), so that it
    // does not read as cut by it, and a line under it, clear of its shadow.
    s[15] = canvas(112, 19, scale);
    text(s[15], 0, 4, "TARVOK", 3, 2, scale, 31, 22);
    s[14] = canvas(160, 15, scale);
    fill(s[14], 0, 4, 160, 1, scale, 47);
    fill(s[14], 0, 13, 160, 1, scale, 47);
    text(s[14], (160 - 13 * 6) / 2, 5, "ARCADE RACING", 1, 1, scale, 15, 6);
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
            g.put("GRAF", "CHAMP" + std::to_string(c) + r + ".PCX", mk_menu_background(mk_champ_background_base(c), scale),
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
