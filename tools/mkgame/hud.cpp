// The HUD's fonts, sprites and texts, written in the game's own layouts.
#include <iterator>
#include <mutex>
#include <set>

#include "mk_hud.h"
#include "mk_paint.h"
#include "mk_world.h"

namespace {

// A 5 x 7 face of our own for every character the pages, the HUDs and the
// panels of either game write with it; lower case uses the capitals,
// anything else a hollow box.
struct Face {
    char c;
    const char *rows[7];
};
const Face k_face[] = {
    {'0', {"01110", "10001", "10011", "10101", "11001", "10001", "01110"}},
    {'1', {"00100", "01100", "00100", "00100", "00100", "00100", "01110"}},
    {'2', {"01110", "10001", "00001", "00010", "00100", "01000", "11111"}},
    {'3', {"11111", "00010", "00100", "00010", "00001", "10001", "01110"}},
    {'4', {"00010", "00110", "01010", "10010", "11111", "00010", "00010"}},
    {'5', {"11111", "10000", "11110", "00001", "00001", "10001", "01110"}},
    {'6', {"00110", "01000", "10000", "11110", "10001", "10001", "01110"}},
    {'7', {"11111", "00001", "00010", "00100", "01000", "01000", "01000"}},
    {'8', {"01110", "10001", "10001", "01110", "10001", "10001", "01110"}},
    {'9', {"01110", "10001", "10001", "01111", "00001", "00010", "01100"}},
    {'A', {"01110", "10001", "10001", "11111", "10001", "10001", "10001"}},
    {'B', {"11110", "10001", "10001", "11110", "10001", "10001", "11110"}},
    {'C', {"01110", "10001", "10000", "10000", "10000", "10001", "01110"}},
    {'D', {"11100", "10010", "10001", "10001", "10001", "10010", "11100"}},
    {'E', {"11111", "10000", "10000", "11110", "10000", "10000", "11111"}},
    {'F', {"11111", "10000", "10000", "11110", "10000", "10000", "10000"}},
    {'G', {"01110", "10001", "10000", "10111", "10001", "10001", "01111"}},
    {'H', {"10001", "10001", "10001", "11111", "10001", "10001", "10001"}},
    {'I', {"01110", "00100", "00100", "00100", "00100", "00100", "01110"}},
    {'J', {"00111", "00010", "00010", "00010", "00010", "10010", "01100"}},
    {'K', {"10001", "10010", "10100", "11000", "10100", "10010", "10001"}},
    {'L', {"10000", "10000", "10000", "10000", "10000", "10000", "11111"}},
    {'M', {"10001", "11011", "10101", "10101", "10001", "10001", "10001"}},
    {'N', {"10001", "10001", "11001", "10101", "10011", "10001", "10001"}},
    {'O', {"01110", "10001", "10001", "10001", "10001", "10001", "01110"}},
    {'P', {"11110", "10001", "10001", "11110", "10000", "10000", "10000"}},
    {'Q', {"01110", "10001", "10001", "10001", "10101", "10010", "01101"}},
    {'R', {"11110", "10001", "10001", "11110", "10100", "10010", "10001"}},
    {'S', {"01111", "10000", "10000", "01110", "00001", "00001", "11110"}},
    {'T', {"11111", "00100", "00100", "00100", "00100", "00100", "00100"}},
    {'U', {"10001", "10001", "10001", "10001", "10001", "10001", "01110"}},
    {'V', {"10001", "10001", "10001", "10001", "10001", "01010", "00100"}},
    {'W', {"10001", "10001", "10001", "10101", "10101", "10101", "01010"}},
    {'X', {"10001", "10001", "01010", "00100", "01010", "10001", "10001"}},
    {'Y', {"10001", "10001", "10001", "01010", "00100", "00100", "00100"}},
    {'Z', {"11111", "00001", "00010", "00100", "01000", "10000", "11111"}},
    // One dot wide: two dots' width with their shadow read as one block in
    // the big sets.
    {':', {"00000", "00100", "00100", "00000", "00100", "00100", "00000"}},
    {'.', {"00000", "00000", "00000", "00000", "00000", "01100", "01100"}},
    {',', {"00000", "00000", "00000", "00000", "01100", "00100", "01000"}},
    {'-', {"00000", "00000", "00000", "11111", "00000", "00000", "00000"}},
    {'!', {"00100", "00100", "00100", "00100", "00100", "00000", "00100"}},
    {'?', {"01110", "10001", "00001", "00010", "00100", "00000", "00100"}},
    {'\'', {"00100", "00100", "01000", "00000", "00000", "00000", "00000"}},
    {'/', {"00000", "00001", "00010", "00100", "01000", "10000", "00000"}},
    {'(', {"00010", "00100", "01000", "01000", "01000", "00100", "00010"}},
    {')', {"01000", "00100", "00010", "00010", "00010", "00100", "01000"}},
    {'%', {"11000", "11001", "00010", "00100", "01000", "10011", "00011"}},
    {'+', {"00000", "00100", "00100", "11111", "00100", "00100", "00000"}},
    {'=', {"00000", "00000", "11111", "00000", "11111", "00000", "00000"}},
    // The sequel's bend arrows, and brackets.
    {'<', {"00010", "00100", "01000", "10000", "01000", "00100", "00010"}},
    {'>', {"01000", "00100", "00010", "00001", "00010", "00100", "01000"}},
    {'[', {"01110", "01000", "01000", "01000", "01000", "01000", "01110"}},
    {']', {"01110", "00010", "00010", "00010", "00010", "00010", "01110"}},
};
const char *const k_box[7] = {"11111", "10001", "10001", "10001", "10001", "10001", "11111"};
const char *const k_blank[7] = {"00000", "00000", "00000", "00000", "00000", "00000", "00000"};

const char *const *face_rows(int c) {
    if (c == ' ') return k_blank;
    if (c >= 'a' && c <= 'z') c -= 32;
    for (const Face &f : k_face)
        if (f.c == c) return f.rows;
    return k_box;
}

// The texts the generator has written into pictures with its faces.
struct FaceTexts {
    std::mutex lock;
    std::set<std::string> texts;
};
FaceTexts &face_texts() {
    static FaceTexts t;
    return t;
}

// One glyph of the face at `scale` pixels a dot, with a shadow of shade 6 to
// its lower right, under `top` blank rows of dots; the body is shade 15.
MkGlyph make_glyph(int c, int scale, int top) {
    const char *const *rows = face_rows(c);
    int dots_w = c == ' ' ? 3 : 5;
    MkGlyph g;
    g.width = (dots_w + 1) * scale;
    int height = (8 + top) * scale;
    g.nibbles.assign((size_t)g.width * height, 0);
    auto lit = [&](int col, int row) {
        row -= top;
        return col >= 0 && col < 5 && row >= 0 && row < 7 && rows[row][col] == '1';
    };
    for (int row = 0; row < 8 + top; row++) {
        for (int col = 0; col < dots_w + 1; col++) {
            uint8_t shade = lit(col, row) ? 15 : lit(col - 1, row - 1) ? 6 : 0;
            for (int dy = 0; dy < scale; dy++)
                for (int dx = 0; dx < scale; dx++)
                    g.nibbles[(size_t)(row * scale + dy) * g.width + col * scale + dx] = shade;
        }
    }
    return g;
}

// The intro's three titles (one a page, the third for every later page):
// the game's name in dots of 2 x 2, yellow over a black shadow in the
// track's interface colours, 15 rows high.
std::vector<MkSprite> intro_titles(int scale) {
    const std::string name = "TARVOK";
    mk_note_face_text(name);
    std::vector<MkSprite> out;
    for (int n = 0; n < 3; n++) {
        MkSprite s;
        s.width = ((int)name.size() * 12 + 1) * scale;
        s.height = 15 * scale;
        s.pixels.assign((size_t)s.width * s.height, 0);
        for (int pass = 0; pass < 2; pass++)
            for (size_t k = 0; k < name.size(); k++) {
                const char *const *rows = face_rows(name[k]);
                for (int y = 0; y < 14 * scale; y++)
                    for (int x = 0; x < 10 * scale; x++) {
                        if (rows[y / (2 * scale)][x / (2 * scale)] != '1') continue;
                        // The shadow first, one dot's half down and right.
                        const int shift = pass == 0 ? scale : 0;
                        const int px = (int)k * 12 * scale + x + shift, py = y + shift;
                        s.pixels[(size_t)py * s.width + px] = (uint8_t)(pass == 0 ? 10 : 5);
                    }
            }
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace

const char *const *mk_face_rows(int c) { return face_rows(c); }

bool mk_face_has(int c) { return face_rows(c) != k_box; }

void mk_note_face_text(const std::string &text) {
    FaceTexts &t = face_texts();
    std::lock_guard<std::mutex> hold(t.lock);
    t.texts.insert(text);
}

std::vector<std::string> mk_face_texts_written() {
    FaceTexts &t = face_texts();
    std::lock_guard<std::mutex> hold(t.lock);
    return {t.texts.begin(), t.texts.end()};
}

const char *const k_mk_game_texts[26] = {
    "PLACE",      "1ST",       "2ND",         "3RD",       "4TH",       "5TH",       "6TH",
    "7TH",        "8TH",       "9TH",         "10TH",      "YOU WIN!",  "LAP",       "TIME ATTACK OVER",
    "FINISHED",   "WELL DONE", "CHECKPOINT",  "EXTRA TIME", "LAST LAP", "RACE OVER", "RACE AGAIN",
    "LEAVE",      "OUT OF TIME", "GET READY", "GO!",       "PAUSED",
};

Bytes mk_fnt_bytes(const std::vector<MkFontSet> &sets, int game) {
    Bytes b;
    mk_put_u8(b, (uint32_t)(game == 2 ? sets.size() : sets.size() - 1));
    for (const MkFontSet &s : sets) {
        mk_put_i32(b, s.height);
        mk_put_i32(b, s.first);
        mk_put_i32(b, (int32_t)s.glyphs.size());
        if (game == 2) b.insert(b.end(), 20, 0);
    }
    Bytes pixels;
    for (const MkFontSet &s : sets) {
        for (const MkGlyph &g : s.glyphs) {
            mk_put_i32(b, g.width);
            mk_put_i32(b, (int32_t)pixels.size());
            int row_bytes = (g.width + 1) / 2;
            for (int row = 0; row < s.height; row++) {
                for (int k = 0; k < row_bytes; k++) {
                    auto at = [&](int col) -> uint8_t {
                        size_t i = (size_t)row * g.width + col;
                        return col < g.width && i < g.nibbles.size() ? (uint8_t)(g.nibbles[i] & 15) : 0;
                    };
                    pixels.push_back((uint8_t)(at(2 * k) << 4 | at(2 * k + 1)));
                }
            }
        }
    }
    if (pixels.empty()) pixels.push_back(0);  // the length must be above 0
    mk_put_i32(b, (int32_t)pixels.size());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

Bytes mk_spr_bytes(const std::vector<MkSprite> &sprites) {
    Bytes pixels;
    std::vector<int32_t> offsets;
    for (const MkSprite &s : sprites) {
        offsets.push_back((int32_t)pixels.size());
        Bytes p = s.pixels;
        p.resize((size_t)s.width * s.height, 0);
        pixels.insert(pixels.end(), p.begin(), p.end());
    }
    if (pixels.empty()) pixels.push_back(0);
    Bytes b;
    mk_put_i32(b, (int32_t)sprites.size());
    mk_put_i32(b, (int32_t)pixels.size());
    for (size_t i = 0; i < sprites.size(); i++) {
        mk_put_i32(b, sprites[i].x_offset);
        mk_put_i32(b, sprites[i].y_offset);
        mk_put_i32(b, sprites[i].width);
        mk_put_i32(b, sprites[i].height);
        mk_put_i32(b, offsets[i]);
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

MkFontSet mk_demo_face(int dot, int top) {
    MkFontSet s;
    s.height = (8 + top) * dot;
    s.first = 32;
    for (int c = 32; c < 128; c++) s.glyphs.push_back(make_glyph(c, dot, top));
    return s;
}

std::vector<MkFontSet> mk_demo_font(int sets, int scale) {
    // The race's sets 1 and 6 (lap, position, time left) are the big ones,
    // a blank row of dots over their glyphs: the lap's digit at row 11 then
    // stands clear of the frame counter at the top left (rows 1 to 12 at
    // 320 x 200) and on the line of the laps' digits at row 20.
    std::vector<MkFontSet> out;
    for (int i = 0; i < sets; i++) {
        const bool big = i == 1 || i == 6;
        out.push_back(mk_demo_face((big ? 2 : 1) * scale, big ? 1 : 0));
    }
    return out;
}

std::vector<MkSprite> mk_demo_sprites(int count, int scale) {
    // Framed blocks of distinct colours and sizes; every eighth one hangs
    // up and left of its drawing position.
    std::vector<MkSprite> out;
    for (int i = 0; i < count; i++) {
        MkSprite s;
        s.width = (8 + (i % 4) * 4) * scale;
        s.height = (8 + (i % 3) * 4) * scale;
        if (i % 8 == 7) {
            s.x_offset = -2 * scale;
            s.y_offset = -1 * scale;
        }
        uint8_t fill = (uint8_t)(1 + (i * 37) % 254), frame = 255;
        s.pixels.resize((size_t)s.width * s.height);
        for (int y = 0; y < s.height; y++)
            for (int x = 0; x < s.width; x++) {
                bool edge = x < scale || y < scale || x >= s.width - scale || y >= s.height - scale;
                bool corner = (x < scale || x >= s.width - scale) && (y < scale || y >= s.height - scale);
                s.pixels[(size_t)y * s.width + x] = corner ? 0 : edge ? frame : fill;
            }
        out.push_back(std::move(s));
    }
    return out;
}

const MkCdButton k_mk_cd_buttons[7] = {
    {59, 59, 97, 20, 14, "PLAY"},     {83, 83, 97, 20, 14, "STOP"},    {113, 113, 97, 20, 14, "BACK"},
    {137, 137, 97, 20, 14, "NEXT"}, {167, 167, 97, 20, 14, "VOLUME"}, {167, 191, 97, 20, 14, nullptr},
    {217, 217, 97, 36, 14, "CHANNEL"},
};

namespace {

// Colours of the race's palette (mk_t1_palette): its interface entries and
// the chrome ramp.
constexpr int kWhite = 1, kYellow = 5, kGrey = 8, kNearBlack = 10, kOrange = 12;
constexpr int kChromeDark = 128, kChrome = 131, kChromeFace = 137, kChromeLight = 141;

// Button b's face with its symbol, its top left at (x, y): raised, or lit
// as it is while pressed.
template <class T>
void cd_face(const MkPaint<T> &p, int b, int x, int y, bool lit) {
    const MkCdButton &k = k_mk_cd_buttons[b];
    p.fill(x, y, k.w, k.h, lit ? kOrange : kChromeFace);
    p.fill(x, y + k.h - 1, k.w, 1, kChromeDark);
    p.fill(x + k.w - 1, y, 1, k.h, kChromeDark);
    p.fill(x, y, k.w, 1, lit ? kYellow : kChromeLight);
    p.fill(x, y, 1, k.h, lit ? kYellow : kChromeLight);
    const int ink = kNearBlack, top = y + 3;
    switch (b) {
    case 0:  // play
        p.triangle(x + 8, top, 9, 1, ink);
        break;
    case 1:  // stop
        p.fill(x + 7, y + 4, 7, 7, ink);
        break;
    case 2:  // back: the song before
        p.triangle(x + 5, top, 9, -1, ink), p.triangle(x + 10, top, 9, -1, ink);
        break;
    case 3:  // forward: the song after
        p.triangle(x + 5, top, 9, 1, ink), p.triangle(x + 10, top, 9, 1, ink);
        break;
    case 4:  // quieter
        p.fill(x + 5, y + 6, 10, 2, ink);
        break;
    case 5:  // louder
        p.fill(x + 5, y + 6, 10, 2, ink), p.fill(x + 9, y + 2, 2, 10, ink);
        break;
    default: {  // the channel the volume buttons set
        const std::string t = "CD FX MU";
        p.text(x + (k.w - mk_paint_text_width(t, true)) / 2, y + 4, t, true, ink);
        break;
    }
    }
}

std::vector<int16_t> cd_panel(int scale) {
    const int w = 320 * scale, h = 200 * scale;
    std::vector<int16_t> px((size_t)w * h, -1);
    const MkPaint<int16_t> p{px.data(), w, h, scale};
    p.fill(MK_CD_PANEL_X, MK_CD_PANEL_Y, MK_CD_PANEL_W, MK_CD_PANEL_H, kChrome);
    p.frame(MK_CD_PANEL_X, MK_CD_PANEL_Y, MK_CD_PANEL_W, MK_CD_PANEL_H, 1, kWhite);
    // The display behind the songs (row 78 from x 64, 13 apart) and the
    // volume's channel and bar (row 69 from x 64, the bar to x 178).
    p.fill(58, 65, 126, 24, kGrey);
    p.frame(58, 65, 126, 24, 1, kNearBlack);
    const std::string title = "CD PLAYER";
    p.text(226 - mk_paint_text_width(title, false) / 2, 70, title, false, kYellow, kNearBlack);
    for (int b = 0; b < 7; b++) {
        const MkCdButton &k = k_mk_cd_buttons[b];
        cd_face(p, b, k.x, k.y, false);
        if (!k.label) continue;
        // A label stands under its face, or under its face and the next
        // when that one has none of its own.
        const int right = b + 1 < 7 && !k_mk_cd_buttons[b + 1].label ? k_mk_cd_buttons[b + 1].x + k_mk_cd_buttons[b + 1].w
                                                                     : k.x + k.w;
        const int lw = mk_paint_text_width(k.label, true);
        p.text((k.x + right - lw) / 2, MK_CD_LABEL_Y, k.label, true, MK_CD_LABEL_COLOUR, kNearBlack);
    }
    return px;
}

// The marker of button b's face: a frame two units wide round it, and when
// pressed the face lit inside; placed from where the program draws it.
MkSprite cd_marker(int b, bool pressed, int scale) {
    const MkCdButton &k = k_mk_cd_buttons[b];
    MkSprite sp = mk_clear_sprite(k.w + 4, k.h + 4, scale);
    sp.x_offset = (k.x - 2 - k.sprite_x) * scale;
    sp.y_offset = (k.y - 2 - 97) * scale;
    const MkPaint<uint8_t> p = mk_paint(sp, scale);
    p.frame(0, 0, k.w + 4, k.h + 4, 2, MK_CD_MARK_COLOUR);
    if (pressed) cd_face(p, b, 2, 2, true);
    return sp;
}

// The countdown's lights: `lit` lamps red (1..3), or all four green (4).
MkSprite start_lights(int lit, int scale) {
    constexpr int kW = 80, kH = 22, kRadius = 7;
    MkSprite sp = mk_clear_sprite(kW, kH, scale);
    const MkPaint<uint8_t> p = mk_paint(sp, scale);
    p.fill(0, 0, kW, kH, kNearBlack);
    p.frame(0, 0, kW, kH, 1, kGrey);
    for (int lamp = 0; lamp < MK_LIGHTS_LAMPS; lamp++) {
        const int cx = 10 + 20 * lamp, cy = 11;
        const bool on = lit > 3 || lamp < lit;
        const int colour = lit > 3 ? MK_LIGHT_GREEN : on ? MK_LIGHT_RED : MK_LIGHT_OFF;
        for (int y = -kRadius; y < kRadius; y++)
            for (int x = -kRadius; x < kRadius; x++) {
                const int dx = 2 * x + 1, dy = 2 * y + 1;  // twice the distance of the unit's middle
                if (dx * dx + dy * dy <= 4 * kRadius * kRadius) p.fill(cx + x, cy + y, 1, 1, colour);
            }
        // A glint on a lit lamp.
        if (on) p.fill(cx - 4, cy - 4, 2, 2, kWhite);
    }
    return sp;
}

}  // namespace

std::vector<MkSprite> mk_race_sprites(int scale) {
    std::vector<MkSprite> s = mk_demo_sprites(MK_RACE_SPRITES, scale);
    for (int n = 0; n < 4; n++) s[(size_t)n] = start_lights(n + 1, scale);
    const int mark[7] = {7, 8, 9, 10, 57, 58, 61}, pressed[7] = {11, 12, 13, 14, 59, 60, 62};
    for (int b = 0; b < 7; b++) {
        s[(size_t)mark[b]] = cd_marker(b, false, scale);
        s[(size_t)pressed[b]] = cd_marker(b, true, scale);
    }
    return s;
}

std::vector<int16_t> mk_demo_panel(int which, int scale) {
    if (which % 3 == 1) return cd_panel(scale);
    // Framed boxes over a transparent screen: the race panel a strip along
    // the top, the dashboard a box at the bottom right (where the speed and
    // the gear are drawn).
    const int strip[4] = {0, 0, 320, 30}, dashboard[4] = {250, 160, 70, 40};
    const int *b = which % 3 == 0 ? strip : dashboard;
    int w = 320 * scale, h = 200 * scale;
    std::vector<int16_t> px((size_t)w * h, -1);
    for (int y = b[1] * scale; y < (b[1] + b[3]) * scale; y++)
        for (int x = b[0] * scale; x < (b[0] + b[2]) * scale; x++) {
            bool edge = x < (b[0] + 1) * scale || y < (b[1] + 1) * scale || x >= (b[0] + b[2] - 1) * scale ||
                        y >= (b[1] + b[3] - 1) * scale;
            // The strip along the top stays see-through inside its frame.
            if (which == 0 && !edge) continue;
            px[(size_t)y * w + x] = (int16_t)(edge ? 1 : 130 + which);
        }
    return px;
}

Bytes mk_attr_txt_bytes() {
    // Lines stand 20 rows apart from row 0; the title sprite at row 4 (28
    // on the second page) takes the first and third lines' places.
    const char *const pages[MK_ATTR_PAGES][2] = {
        {"WELCOME TO TARVOK", "PRESS ENTER TO PLAY"},   {"SIX TRACKS TO MASTER", "FORWARD AND REVERSED"},
        {"SEVEN CARS, FROM A TAME", "AUTOMATIC TO A RACER"}, {"WIN FOUR LEAGUES", "TO BE THE CHAMPION"},
        {"RACE YOUR OWN GHOST", "IN THE TIME ATTACK"},   {"STEER ROUND THE CONES", "AND THROUGH THE SLALOM"},
    };
    std::vector<std::string> lines;
    for (int page = 0; page < MK_ATTR_PAGES; page++) {
        lines.insert(lines.end(), {"", pages[page][0], "", pages[page][1]});
        if (page + 1 < MK_ATTR_PAGES) lines.push_back("#");
    }
    return mk_txt_bytes(lines);
}

void mk_add_hud(MkGame &g) {
    if (g.game != 1) return;
    constexpr int kSets = 9;
    g.put("GAME", "GAMEL.FNT", mk_fnt_bytes(mk_demo_font(kSets, 1), 1));
    g.put("GAME", "GAMEL.SPR", mk_spr_bytes(mk_race_sprites(1)));
    if (g.containers.count("MAP1H")) {  // a folder with the high-resolution files
        g.put("GAME", "GAMEH.FNT", mk_fnt_bytes(mk_demo_font(kSets, 2), 1));
        g.put("GAME", "GAMEH.SPR", mk_spr_bytes(mk_race_sprites(2)));
    }
    // The intro's own font and title sprites (the first three are the titles).
    constexpr int kIntroSets = 2;
    g.put("GRAF", "ATTRL.FNT", mk_fnt_bytes(mk_demo_font(kIntroSets, 1), 1));
    g.put("GRAF", "LOGOL.SPR", mk_spr_bytes(intro_titles(1)));
    g.put("LOCAL", "ATTR.TXT", mk_attr_txt_bytes());
    if (g.containers.count("MAP1H")) {
        g.put("GRAF", "ATTRH.FNT", mk_fnt_bytes(mk_demo_font(kIntroSets, 2), 1));
        g.put("GRAF", "LOGOH.SPR", mk_spr_bytes(intro_titles(2)));
    }
    const char *const panels[3] = {"IMPLET", "CDFRONT", "IMPRES"};
    for (int i = 0; i < 3; i++) {
        // IMPLET_L and IMPRES_L, but CDFRONTL: the names as the game has them.
        std::string base = panels[i], sep = i == 1 ? "" : "_";
        g.put("GAME", base + sep + "L.PKC", mk_pkc_bytes(mk_demo_panel(i, 1)));
        if (g.containers.count("MAP1H")) g.put("GAME", base + sep + "H.PKC", mk_pkc_bytes(mk_demo_panel(i, 2)));
    }
    g.put("LOCAL", "GAME.TXT", mk_txt_bytes({std::begin(k_mk_game_texts), std::end(k_mk_game_texts)}));
}
