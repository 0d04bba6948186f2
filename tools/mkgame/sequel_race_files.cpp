// The files a sequel race reads besides its track and cars (mk_t2_race.h).
#include <cmath>
#include <cstdlib>
#include <string>

#include "mk_audio.h"
#include "mk_build.h"
#include "mk_cars.h"
#include "mk_paint.h"
#include "mk_sequel_menu.h"
#include "mk_t2_faces.h"
#include "mk_t2_race.h"
#include "world/material.h"

namespace {

using V3 = std::array<int16_t, 3>;
V3 v3(double x, double y, double z) { return V3{(int16_t)std::lround(x), (int16_t)std::lround(y), (int16_t)std::lround(z)}; }

constexpr double kPi = 3.14159265358979323846;
// Palette entries of the sequel's tracks (mk_t2_palette).
constexpr int kShadow = 229, kSmoke = 231, kDust = 234, kSpark = 236, kSpark2 = 237, kCone = 238, kBarrel = 239,
              kTyre = 224, kWhite = 31, kBasket = 241, kRed = 195, kYellow = 211, kPlane = 170, kPlaneWing = 203;
constexpr int kFlatMat = 2;

// An eight-sided upright prism (axis y) from y0 to y1, its sides coloured
// by side(i), with a lid.
void prism(MkBlock &b, int radius, int y0, int y1, int (*side)(int), int lid) {
    V3 lo[8], hi[8];
    for (int i = 0; i < 8; i++) {
        double a = (i + 0.5) * kPi / 4;
        lo[i] = v3(radius * std::cos(a), y0, radius * std::sin(a));
        hi[i] = v3(radius * std::cos(a), y1, radius * std::sin(a));
    }
    for (int i = 0; i < 8; i++) {
        int j = (i + 1) % 8;
        double a = (i + 1) * kPi / 4;
        const V3 q[4] = {lo[i], lo[j], hi[j], hi[i]};
        mk_add_flat_quad(b, q, side(i), {(float)std::cos(a), 0, (float)std::sin(a)});
    }
    const int fans[3][4] = {{0, 1, 2, 3}, {0, 3, 4, 7}, {4, 5, 6, 7}};
    for (const auto &f : fans) {
        const V3 top[4] = {hi[f[0]], hi[f[1]], hi[f[2]], hi[f[3]]};
        mk_add_flat_quad(b, top, lid, {0, 1, 0});
    }
}

int barrel_side(int) { return kBarrel; }
int balloon_side(int i) { return i % 2 ? kRed : kYellow; }

// A puff or spark facing the camera (the race draws them turned to it):
// seen from both sides in the x-y plane.
Bytes facing_quad(const std::string &name, int half, int colour) {
    MkBlock b;
    const V3 front[4] = {v3(-half, 0, 0), v3(half, 0, 0), v3(half, 2 * half, 0), v3(-half, 2 * half, 0)};
    const V3 back[4] = {v3(half, 0, 0), v3(-half, 0, 0), v3(-half, 2 * half, 0), v3(half, 2 * half, 0)};
    mk_add_flat_quad(b, front, colour, {0, 0, 1});
    mk_add_flat_quad(b, back, colour, {0, 0, -1});
    return mk_one_block(b, name, 2 * half);
}

Bytes spark(const std::string &name, int colour) {
    MkBlockBuilder bb;
    std::vector<V3> c = {v3(-30, 0, 0), v3(30, 0, 0), v3(0, 50, 0)};
    bb.add(c, {}, kFlatMat, colour, {0, 0, 1});
    bb.add({c[1], c[0], c[2]}, {}, kFlatMat, colour, {0, 0, -1});
    return bb.bytes(name, 60);
}

Bytes shadow() {
    MkBlock b;
    const V3 q[4] = {v3(-360, 2, -840), v3(360, 2, -840), v3(360, 2, 820), v3(-360, 2, 820)};
    mk_add_flat_quad(b, q, kShadow, {0, 1, 0});
    return mk_one_block(b, "ashadow", 950);
}

// A cone: a black foot and four orange sides narrowing to the top.
Bytes cone() {
    MkBlock b;
    mk_add_box(b, -130, 130, 0, 30, -130, 130, kTyre, kTyre);
    const int lo = 110, hi = 18, top = 420;
    const V3 sides[4][4] = {
        {v3(-lo, 30, -lo), v3(lo, 30, -lo), v3(hi, top, -hi), v3(-hi, top, -hi)},
        {v3(lo, 30, lo), v3(-lo, 30, lo), v3(-hi, top, hi), v3(hi, top, hi)},
        {v3(-lo, 30, lo), v3(-lo, 30, -lo), v3(-hi, top, -hi), v3(-hi, top, hi)},
        {v3(lo, 30, -lo), v3(lo, 30, lo), v3(hi, top, hi), v3(hi, top, -hi)},
    };
    const std::array<float, 3> out[4] = {{0, 0.3f, -1}, {0, 0.3f, 1}, {-1, 0.3f, 0}, {1, 0.3f, 0}};
    for (int i = 0; i < 4; i++) mk_add_flat_quad(b, sides[i], kCone, out[i]);
    return mk_one_block(b, "cone", 450);
}

// Three tyres stacked.
Bytes tyres() {
    MkBlock b;
    for (int k = 0; k < 3; k++) mk_add_box(b, -230, 230, 130 * k, 130 * k + 120, -230, 230, kTyre, kTyre + 1);
    return mk_one_block(b, "tyres", 480);
}

Bytes barrel() {
    MkBlock b;
    prism(b, 200, 0, 520, barrel_side, kWhite);
    return mk_one_block(b, "barrel", 560);
}

// A hot-air balloon: an eight-sided envelope in stripes over a basket.
Bytes balloon() {
    MkBlock b;
    mk_add_box(b, -160, 160, 0, 220, -160, 160, kBasket, kBasket);
    prism(b, 700, 600, 2100, balloon_side, kRed);
    return mk_one_block(b, "balloon", 2300);
}

// A small plane flying toward -z: fuselage, wings and a tail fin.
Bytes plane() {
    MkBlock b;
    mk_add_box(b, -120, 120, -110, 110, -900, 900, kPlane, kPlane);
    mk_add_box(b, -1100, 1100, -20, 20, -250, 150, kPlaneWing, kPlaneWing);
    mk_add_box(b, -400, 400, -15, 15, 650, 850, kPlaneWing, kPlaneWing);
    mk_add_box(b, -12, 12, 100, 450, 650, 880, kPlaneWing, kPlaneWing);
    return mk_one_block(b, "plane", 1500);
}

// --- The HUD's sprites ---

// Paints the dot (x, y) of a sprite drawn `dot` pixels a dot.
void put_dot(MkSprite &s, int dot, int x, int y, int v) {
    for (int dy = 0; dy < dot; dy++)
        for (int dx = 0; dx < dot; dx++) s.pixels[(size_t)(y * dot + dy) * s.width + x * dot + dx] = (uint8_t)v;
}

// Text as a sprite: the demo font's glyphs in colour bank `bank` (shade 15
// the letter, 6 its shadow), each dot `dot` pixels, framed when asked.
MkSprite text_sprite(const std::string &text, int bank, int dot, bool frame = false) {
    mk_note_face_text(text);
    static const std::vector<MkFontSet> font1 = mk_demo_font(1, 1);
    const MkFontSet &set = font1[0];
    int w = 0;
    for (char c : text) w += set.glyphs[(size_t)((unsigned char)c - 32) % set.glyphs.size()].width;
    const int pad = frame ? 2 : 0, h = set.height;
    MkSprite s;
    s.width = (w + 2 * pad) * dot;
    s.height = (h + 2 * pad) * dot;
    s.pixels.assign((size_t)s.width * s.height, 0);
    auto put = [&](int x, int y, int v) { put_dot(s, dot, x, y, v); };
    if (frame)
        for (int y = 0; y < h + 2 * pad; y++)
            for (int x = 0; x < w + 2 * pad; x++) {
                bool edge = x == 0 || y == 0 || x == w + 2 * pad - 1 || y == h + 2 * pad - 1;
                put(x, y, edge ? 1 : 10);
            }
    int x0 = pad;
    for (char c : text) {
        const MkGlyph &g = set.glyphs[(size_t)((unsigned char)c - 32) % set.glyphs.size()];
        for (int y = 0; y < h; y++)
            for (int x = 0; x < g.width; x++) {
                uint8_t n = g.nibbles[(size_t)y * g.width + x];
                if (n) put(x0 + x, pad + y, (uint8_t)(bank << 4 | n));
            }
        x0 += g.width;
    }
    return s;
}

MkSprite block_sprite(int w, int h, int fill, int edge, int dot) {
    MkSprite s;
    s.width = w * dot;
    s.height = h * dot;
    s.pixels.assign((size_t)s.width * s.height, 0);
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++) {
            bool e = x < dot || y < dot || x >= s.width - dot || y >= s.height - dot;
            s.pixels[(size_t)y * s.width + x] = (uint8_t)(e ? edge : fill);
        }
    return s;
}

// An arrow pointing down (the leader marker) or a triangle pointing up.
MkSprite triangle_sprite(int w, int h, int colour, bool down, int dot) {
    MkSprite s;
    s.width = w * dot;
    s.height = h * dot;
    s.pixels.assign((size_t)s.width * s.height, 0);
    for (int y = 0; y < s.height; y++) {
        int row = down ? s.height - 1 - y : y;
        int half = (row + 1) * s.width / (2 * s.height);
        for (int x = s.width / 2 - half; x < s.width / 2 + half; x++) s.pixels[(size_t)y * s.width + x] = (uint8_t)colour;
    }
    return s;
}

// --- The CD player of the pause panel ---
//
// The panel draws the player (sprite 10) at (28, 40) over its entry list,
// then the chosen control's button at its place on row 97, over the
// player's own: the player carries every button at rest, a button sprite
// the same button chosen (marked) or pressed (lit), no larger, so that the
// whole button changes.  Volume down and up share a place: they are the
// two halves of a rocker, the second half's sprite shifted right.  The
// player reaches row 151, past the entry list's box (down to row 149 with
// four entries), so that nothing of the list shows round it.  Inside it:
// the display (the panel writes the volume's label and bars and the
// tracks' numbers there), a disc, the buttons with their names under them
// and a speaker.  Colours of the HUD's fixed entries (mk_t2_palette), which
// a night does not darken: the greys of bank 1 (16 + k), the yellows of
// bank 2 (32 + k).

constexpr int kCdX = 28, kCdY = 40, kCdW = 264, kCdH = 112, kCdButtonY = 97, kCdButtonH = 14;
constexpr int kGreyBlack = 16, kGreyDeep = 17, kGreyDark = 18, kGreyBody = 20, kGreyKey = 23, kGreyLight = 25,
              kGreyPale = 27, kGreyShine = 30, kLit = 47, kLitFace = 44, kLitDeep = 36;

using Paint = MkPaint<uint8_t>;

enum CdSymbol { CD_PLAY, CD_EJECT, CD_BACK, CD_NEXT, CD_DOWN, CD_UP, CD_SWITCH };
enum CdLook { CD_REST, CD_CHOSEN, CD_PRESSED };

// The player's buttons in the panel's order of its controls (as CdSymbol):
// where each stands (layout units), how wide, and its sprites (chosen,
// pressed).
struct CdButton {
    int x, w;
    CdSymbol symbol;
    int chosen, pressed;
    const char *name;  // under it on the player; null for the second half of the volume's rocker
};
const CdButton k_cd_buttons[7] = {
    {59, 22, CD_PLAY, 11, 15, "PLAY"},   {83, 22, CD_EJECT, 12, 16, "EJECT"}, {113, 22, CD_BACK, 13, 17, "BACK"},
    {137, 22, CD_NEXT, 14, 18, "NEXT"},  {167, 21, CD_DOWN, 20, 22, "VOLUME"}, {189, 21, CD_UP, 21, 23, nullptr},
    {217, 40, CD_SWITCH, 24, 25, "SOUND"},
};

void cd_symbol(const Paint &c, int x, int y, int w, int h, CdSymbol s, int colour) {
    const int cx = x + w / 2, cy = y + h / 2;
    switch (s) {
    case CD_PLAY:  // play and pause: a triangle and two bars
        c.triangle(cx - 5, cy - 3, 7, 1, colour);
        c.fill(cx + 1, cy - 3, 2, 7, colour);
        c.fill(cx + 4, cy - 3, 2, 7, colour);
        break;
    case CD_EJECT:  // a triangle up over a bar
        c.triangle(cx - 4, cy - 4, 9, 0, colour);
        c.fill(cx - 4, cy + 2, 9, 2, colour);
        break;
    case CD_BACK:  // a bar and two triangles to the left
        c.fill(cx - 4, cy - 3, 1, 7, colour);
        c.triangle(cx - 3, cy - 3, 7, -1, colour);
        c.triangle(cx + 1, cy - 3, 7, -1, colour);
        break;
    case CD_NEXT:  // two triangles to the right and a bar
        c.triangle(cx - 4, cy - 3, 7, 1, colour);
        c.triangle(cx, cy - 3, 7, 1, colour);
        c.fill(cx + 4, cy - 3, 1, 7, colour);
        break;
    case CD_DOWN: c.fill(cx - 4, cy - 1, 8, 2, colour); break;
    case CD_UP:
        c.fill(cx - 4, cy - 1, 8, 2, colour);
        c.fill(cx - 1, cy - 4, 2, 8, colour);
        break;
    case CD_SWITCH: c.text(cx - mk_paint_text_width("CD/FX", true) / 2, cy - 2, "CD/FX", true, colour); break;
    }
}

// A button at (x, y) in a look: at rest a grey key, chosen the key dark with
// its symbol and its edge lit, pressed lit all over and pushed in.
void cd_button(const Paint &c, int x, int y, const CdButton &b, CdLook look) {
    const int w = b.w, h = kCdButtonH;
    const int face = look == CD_REST ? kGreyKey : look == CD_CHOSEN ? kGreyDeep : kLitFace;
    const int mark = look == CD_CHOSEN ? kLit : kGreyBlack;
    c.fill(x, y, w, h, kGreyBlack);
    c.fill(x + 1, y + 1, w - 2, h - 2, face);
    if (look == CD_CHOSEN) c.bevel(x + 1, y + 1, w - 2, h - 2, kLit, kLitDeep);
    else c.bevel(x + 1, y + 1, w - 2, h - 2, look == CD_REST ? kGreyPale : kLitDeep, kGreyDark, look == CD_PRESSED);
    const int push = look == CD_PRESSED ? 1 : 0;
    cd_symbol(c, x + push, y + push, w, h, b.symbol, mark);
}

MkSprite cd_player_body(int scale) {
    MkSprite sp = mk_clear_sprite(kCdW, kCdH, scale);
    const Paint c = mk_paint(sp, scale);
    c.fill(0, 0, kCdW, kCdH, kGreyBlack);
    c.fill(1, 1, kCdW - 2, kCdH - 2, kGreyBody);
    c.bevel(1, 1, kCdW - 2, kCdH - 2, kGreyLight, kGreyDeep);
    c.text(30, 7, "CD PLAYER", false, kGreyPale);
    // The display, from x 56 to 198 and rows 62 to 93: the volume's label
    // and bars (69..75) and the tracks' numbers (78, 85) go in it.
    const int dx = 56 - kCdX, dy = 62 - kCdY, dw = 143, dh = 32;
    c.fill(dx, dy, dw, dh, kGreyBlack);
    c.bevel(dx - 1, dy - 1, dw + 2, dh + 2, kGreyLight, kGreyDeep, true);
    // A disc right of it.
    const int cx = 245 - kCdX, cy = 71 - kCdY, r = 22;
    for (int j = -r; j <= r; j++)
        for (int i = -r; i <= r; i++) {
            // Within r + 1/2 of the centre: a round edge without a dot
            // standing out at each end of its axes.
            const int d2 = i * i + j * j, edge = r * r + r;
            if (d2 > edge) continue;
            int colour = d2 <= 12 ? kGreyBlack : d2 <= 56 ? kGreyDark : kGreyPale;
            if (d2 > 56 && std::abs(i + j) <= 1 && i < 0) colour = kGreyShine;  // a glint
            if (d2 > edge - 2 * r) colour = kGreyLight;
            c.fill(cx + i, cy + j, 1, 1, colour);
        }
    // The buttons at rest, their names under them (the volume's under both
    // halves of its rocker).
    for (const CdButton &b : k_cd_buttons) {
        cd_button(c, b.x - kCdX, kCdButtonY - kCdY, b, CD_REST);
        if (!b.name) continue;
        const int w = b.symbol == CD_DOWN ? k_cd_buttons[CD_UP].x + k_cd_buttons[CD_UP].w - b.x : b.w;
        c.text(b.x - kCdX + (w - mk_paint_text_width(b.name, true)) / 2, kCdButtonY - kCdY + kCdButtonH + 3, b.name,
               true, kGreyPale);
    }
    // The speaker: slots across the bottom.
    for (int y = 86; y + 2 <= kCdH - 5; y += 4) c.fill(24, y, kCdW - 48, 2, kGreyDeep);
    return sp;
}

// Button b in a look as its own sprite, for the panel to draw at the
// control's place (the rocker's second half lies right of its first's).
MkSprite cd_button_sprite(const CdButton &b, int control_x, CdLook look, int scale) {
    MkSprite sp = mk_clear_sprite(b.w, kCdButtonH, scale);
    cd_button(mk_paint(sp, scale), 0, 0, b, look);
    sp.x_offset = (b.x - control_x) * scale;
    return sp;
}

// A car seen from the side, in its team's colours, with its number.
MkSprite car_sprite(int team, int car, int dot) {
    const int w = 26, h = 11, c = 192 + 8 * team;
    MkSprite s;
    s.width = w * dot;
    s.height = h * dot;
    s.pixels.assign((size_t)s.width * s.height, 0);
    auto put = [&](int x, int y, int v) { put_dot(s, dot, x, y, v); };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            bool cabin = y >= 1 && y < 4 && x >= 8 && x < 17, body = y >= 4 && y < 9 && x >= 1 && x < 25;
            bool wheel = y >= 8 && ((x >= 4 && x < 8) || (x >= 18 && x < 22));
            if (wheel) put(x, y, 224);
            else if (cabin) put(x, y, 226);
            else if (body) put(x, y, c + 4 + (y == 4 ? 2 : 0));
        }
    MkSprite digit = text_sprite(std::string(1, (char)('1' + car)), 1, 1);
    for (int y = 0; y < digit.height && y < 7; y++)
        for (int x = 0; x < digit.width; x++)
            if (digit.pixels[(size_t)y * digit.width + x]) put(11 + x, 3 + y / 2 + 1, 31);
    return s;
}

}  // namespace

void mk_add_t2_view_models(MkGame &g, const std::string &view) {
    // The race adds MISC.MLB's first slot to these models' material words:
    // every face uses its flat slot 2.
    g.put(view, "MISC.MLB", mk_t2_car_mlb());
    g.put(view, "ASHADOW.3DX", shadow());
    g.put(view, "ASMOKE.3DX", facing_quad("asmoke", 90, kSmoke));
    g.put(view, "A2SMOKE.3DX", facing_quad("a2smoke", 110, kDust));
    g.put(view, "AZTRI.3DX", spark("aztri", kSpark));
    g.put(view, "AZ1TRI.3DX", spark("az1tri", kSpark2));
    g.put(view, "CONE.3DX", cone());
    g.put(view, "TYRES.3DX", tyres());
    g.put(view, "BARREL.3DX", barrel());
    g.put(view, "BALLOON.3DX", balloon());
    g.put(view, "PLANE.3DX", plane());
}

std::vector<MkSprite> mk_t2_sprites(int scale) {
    std::vector<MkSprite> s(MK_T2_SPRITES);
    static const char *const teams[4] = {"CONDOR", "ANGELS", "WASP", "ZEUS"};
    for (int t = 0; t < 4; t++) {
        s[(size_t)t] = text_sprite(teams[t], 1, scale);
        s[(size_t)(4 + t)] = block_sprite(5, 5, 196 + 8 * t, 1, scale);  // the others' markers on the strip
    }
    s[8] = block_sprite(3, 3, 1, 1, scale);
    s[9] = triangle_sprite(7, 6, 37, false, scale);  // the player's marker
    // The CD player with its buttons, and each button chosen and pressed.
    s[10] = cd_player_body(scale);
    for (const CdButton &b : k_cd_buttons) {
        const int control_x = b.symbol == CD_UP ? k_cd_buttons[CD_DOWN].x : b.x;
        s[(size_t)b.chosen] = cd_button_sprite(b, control_x, CD_CHOSEN, scale);
        s[(size_t)b.pressed] = cd_button_sprite(b, control_x, CD_PRESSED, scale);
    }
    s[19] = text_sprite("EJECT", 1, scale, true);
    s[26] = block_sprite(82, 68, 10, 1, scale);  // the dashboard behind speed and gear
    // Race messages: the bend arrows first (kind 0 a bend to the left).
    const char *const messages[10] = {"< BEND", "BEND >", "<< HAIRPIN", "HAIRPIN >>", "CHICANE",
                                      "JUMP",   "SLOW",   "DANGER",     "PIT LANE",   "FINISH"};
    for (int i = 0; i < 10; i++) s[(size_t)(27 + i)] = text_sprite(messages[i], 2, 2 * scale, true);
    s[37] = block_sprite(104, 7, 8, 1, scale);          // the race-order strip
    s[38] = triangle_sprite(20, 12, 100, true, scale);  // over the leader
    // The tracks' titles, by the menu's names of the tracks.
    for (int t = 0; t < 7; t++) s[(size_t)(39 + t)] = text_sprite(mk_t2_string_line(151 + t), 7, 2 * scale);
    for (int team = 0; team < 4; team++)
        for (int car = 0; car < 5; car++) s[(size_t)(46 + 5 * team + car)] = car_sprite(team, car, scale);
    const char *const count[4] = {"3", "2", "1", "GO!"};
    for (int i = 0; i < 4; i++) s[(size_t)(66 + i)] = text_sprite(count[i], i == 3 ? 4 : 2, 4 * scale);
    const char *const gears[5] = {"N", "1", "2", "3", "4"};
    for (int m = 0; m < 8; m++)
        for (int gear = 0; gear < 5; gear++) s[(size_t)(70 + 5 * m + gear)] = text_sprite(gears[gear], 1, 2 * scale);
    s[110] = text_sprite("TARVOK 2", 2, 4 * scale);
    s[111] = text_sprite("RACE TO WIN", 7, 3 * scale);
    s[112] = text_sprite("PAUSED", 1, 2 * scale);
    s[113] = text_sprite("TARVOK 2", 8, 3 * scale);
    s[114] = text_sprite("1ST", 2, 2 * scale);
    return s;
}

std::vector<std::string> mk_t2_game_text_lines() {
    // Texts 22 and 23 stand over the times to beat at x 270, where a free
    // run writes 22 with the font's own letter spacing: seven letters fit.
    return {"* the race's texts, one a line",
            "FIRST", "SECOND", "THIRD", "FOURTH", "PLACE", "YOU WIN!",
            "GET READY", "GO!", "FINAL LAP", "NEW LAP RECORD", "NEW RACE RECORD",
            "REPLAY", "RACE AGAIN", "LEAVE", "NEXT RACE", "CONTINUE", "RESULTS",
            "POINTS", "TIME", "DRIVER", "LAP", "RACE", "TOP LAP", "TOP RACE", "SPLIT",
            "WRONG WAY", "POS", "LAP", "KM/H",
            "TV CAMERA", "BUMPER", "CHASE", "DRIVER'S VIEW", "COCKPIT",
            "RESUME", "RACE AGAIN", "CD PLAYER", "QUIT", "BEST LAP"};
}

void mk_add_t2_race_files(MkGame &g) {
    // The HUD: nine font sets (1 and 6 the big ones) and the sprite sheet;
    // the H files at pixel size 2 for the 640 x 400 frame.
    const bool hires = g.containers.count("MAP1H01") != 0;
    g.put("GAME1", "GAMEL.FNT", mk_fnt_bytes(mk_t2_hud_fonts(1), 2));
    g.put("GAME1", "GAMEL.SPR", mk_spr_bytes(mk_t2_sprites(1)));
    if (hires) {
        g.put("GAME1", "GAMEH.FNT", mk_fnt_bytes(mk_t2_hud_fonts(2), 2));
        g.put("GAME1", "GAMEH.SPR", mk_spr_bytes(mk_t2_sprites(2)));
    }
    // The cockpit of each car model 1..8 (car number + 1, the fifth cars
    // counting as team + 5).
    for (int m = 1; m <= 8; m++) {
        g.put("GAME1", "COCK" + std::to_string(m) + "_L.PKC", mk_pkc_bytes(mk_cockpit_picture(m % 2, 1)));
        if (hires) g.put("GAME1", "COCK" + std::to_string(m) + "_H.PKC", mk_pkc_bytes(mk_cockpit_picture(m % 2, 2)));
    }
    g.put("LOCAL", "GAME.TXT", mk_txt_bytes(mk_t2_game_text_lines()));
    // The environment library of each track, by day and by night (no night
    // on tracks 5 and 7): one sky-over-ground picture for reflections.
    MkMaterial env;
    env.routine = MAT_SOLID;
    env.width = env.height = 64;
    env.frames = {mk_texture(64, 64, 23, [](int, int v, int noise, int) { return v < 32 ? 176 + v / 3 : 144 + (noise & 7); })};
    const Bytes env_mlb = mk_mlb_bytes({env});
    for (int t = 1; t <= 7; t++)
        for (int night = 0; night < 2; night++) {
            if (night && (t == 5 || t == 7)) continue;
            std::string c = "ENVP" + std::to_string(t) + (night ? "11" : "01");
            mk_extra_container(g, c);
            g.put(c, "ENV.MLB", env_mlb);
        }
}
