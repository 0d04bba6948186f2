// The sequel's fonts and its menu's sprites (mk_t2_faces.h).
#include <algorithm>
#include <cmath>
#include <utility>

#include "mk_paint.h"
#include "mk_sequel_menu.h"
#include "mk_t2_faces.h"

namespace {

// A 3 x 5 face of our own: small labels and numbers.
struct MiniFace {
    char c;
    const char *rows[5];
};
const MiniFace k_mini[] = {
    {'0', {"111", "101", "101", "101", "111"}}, {'1', {"010", "110", "010", "010", "111"}},
    {'2', {"111", "001", "111", "100", "111"}}, {'3', {"111", "001", "011", "001", "111"}},
    {'4', {"101", "101", "111", "001", "001"}}, {'5', {"111", "100", "111", "001", "111"}},
    {'6', {"111", "100", "111", "101", "111"}}, {'7', {"111", "001", "010", "010", "010"}},
    {'8', {"111", "101", "111", "101", "111"}}, {'9', {"111", "101", "111", "001", "111"}},
    {'A', {"010", "101", "111", "101", "101"}}, {'B', {"110", "101", "110", "101", "110"}},
    {'C', {"011", "100", "100", "100", "011"}}, {'D', {"110", "101", "101", "101", "110"}},
    {'E', {"111", "100", "110", "100", "111"}}, {'F', {"111", "100", "110", "100", "100"}},
    {'G', {"011", "100", "101", "101", "011"}}, {'H', {"101", "101", "111", "101", "101"}},
    {'I', {"111", "010", "010", "010", "111"}}, {'J', {"001", "001", "001", "101", "010"}},
    {'K', {"101", "101", "110", "101", "101"}}, {'L', {"100", "100", "100", "100", "111"}},
    {'M', {"101", "111", "111", "101", "101"}}, {'N', {"110", "101", "101", "101", "101"}},
    {'O', {"010", "101", "101", "101", "010"}}, {'P', {"110", "101", "110", "100", "100"}},
    {'Q', {"010", "101", "101", "110", "011"}}, {'R', {"110", "101", "110", "101", "101"}},
    {'S', {"011", "100", "010", "001", "110"}}, {'T', {"111", "010", "010", "010", "010"}},
    {'U', {"101", "101", "101", "101", "111"}}, {'V', {"101", "101", "101", "101", "010"}},
    {'W', {"101", "101", "111", "111", "101"}}, {'X', {"101", "101", "010", "101", "101"}},
    {'Y', {"101", "101", "010", "010", "010"}}, {'Z', {"111", "001", "010", "100", "111"}},
    {':', {"000", "010", "000", "010", "000"}}, {'.', {"000", "000", "000", "000", "010"}},
    {',', {"000", "000", "000", "010", "100"}}, {'-', {"000", "000", "111", "000", "000"}},
    {'!', {"010", "010", "010", "000", "010"}}, {'?', {"110", "001", "010", "000", "010"}},
    {'\'', {"010", "010", "000", "000", "000"}}, {'/', {"001", "001", "010", "100", "100"}},
    {'(', {"001", "010", "010", "010", "001"}}, {')', {"100", "010", "010", "010", "100"}},
    {'%', {"101", "001", "010", "100", "101"}}, {'+', {"000", "010", "111", "010", "000"}},
    {'=', {"000", "111", "000", "111", "000"}}, {'<', {"001", "010", "100", "010", "001"}},
    {'>', {"100", "010", "001", "010", "100"}}, {'[', {"110", "100", "100", "100", "110"}},
    {']', {"011", "001", "001", "001", "011"}},
};
// A character the face lacks: a solid block, where a hollow box of three
// columns would be the 0 itself.
const char *const k_mini_box[5] = {"111", "111", "111", "111", "111"};
const char *const k_mini_blank[5] = {"000", "000", "000", "000", "000"};

struct Glyph {
    int width = 0, height = 0;
    std::vector<uint8_t> shade;  // width x height, 15 body, 6 shadow, 0 clear
};

// Character c in the style, one pixel a unit.
Glyph glyph(int c, const MkFaceStyle &st) {
    const int cols = st.mini ? 3 : 5, rows = st.mini ? 5 : 7;
    const char *const *face = st.mini ? mk_mini_face_rows(c) : mk_face_rows(c);
    const bool wide = !st.mini && (c == 'M' || c == 'W' || c == 'm' || c == 'w');
    const int *widths = wide ? st.wide_columns : st.columns;
    Glyph g;
    const int extra = st.shadow ? 1 : 0;
    const int top = st.top_rows;
    g.height = top + rows * st.dot_height + extra + st.gap_rows;
    if (c == ' ') {
        g.width = st.blank;
        g.shade.assign((size_t)g.width * g.height, 0);
        return g;
    }
    int lo = 0, hi = cols - 1;
    if (st.trim) {
        lo = cols;
        hi = -1;
        for (int r = 0; r < rows; r++)
            for (int k = 0; k < cols; k++)
                if (face[r][k] == '1') {
                    lo = std::min(lo, k);
                    hi = std::max(hi, k);
                }
        if (hi < lo) lo = 0, hi = cols - 1;
    }
    int x0[6] = {};
    for (int k = lo; k <= hi; k++) x0[k + 1 - lo] = x0[k - lo] + widths[k];
    g.width = x0[hi - lo + 1] + extra + st.tail;
    g.shade.assign((size_t)g.width * g.height, 0);
    for (int r = 0; r < rows; r++)
        for (int k = lo; k <= hi; k++) {
            if (face[r][k] != '1') continue;
            for (int y = top + r * st.dot_height; y < top + (r + 1) * st.dot_height; y++)
                for (int x = x0[k - lo]; x < x0[k - lo + 1]; x++) g.shade[(size_t)y * g.width + x] = 15;
        }
    if (st.shadow)
        for (int y = top + rows * st.dot_height - 1; y >= top; y--)
            for (int x = x0[hi - lo + 1] - 1; x >= 0; x--)
                if (g.shade[(size_t)y * g.width + x] == 15 && g.shade[(size_t)(y + 1) * g.width + x + 1] == 0)
                    g.shade[(size_t)(y + 1) * g.width + x + 1] = 6;
    return g;
}

MkGlyph scaled(const Glyph &g, int scale) {
    MkGlyph out;
    out.width = g.width * scale;
    const int h = g.height * scale;
    out.nibbles.assign((size_t)out.width * h, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < out.width; x++)
            out.nibbles[(size_t)y * out.width + x] = g.shade[(size_t)(y / scale) * g.width + x / scale];
    return out;
}

// --- The menu's sprites, in 320 x 200 units, every unit `s` pixels ---

// Palette entries (the sequel menu's palette: mk_t2_menu_palette).
constexpr int kBlack = 0, kDark = 3, kGrey = 9, kWhite = 15, kYellow = 31, kYellowDim = 24, kOrange = 47,
              kShadow = 6;
const int k_team[4] = {152, 90, 28, 120};     // red, blue, yellow, green
const int k_team_dim[4] = {136, 72, 20, 104};

// A sprite of its own in the making, with the shapes of MkPaint and the
// texts of the faces' styles.
struct Canvas {
    MkSprite sp;
    int s;
    Canvas(int w, int h, int scale) : sp(mk_clear_sprite(w, h, scale)), s(scale) {}
    MkPaint<uint8_t> paint() { return mk_paint(sp, s); }
    void dot(int x, int y, int colour) { paint().fill(x, y, 1, 1, colour); }
    void fill(int x, int y, int w, int h, int colour) { paint().fill(x, y, w, h, colour); }
    void frame(int x, int y, int w, int h, int t, int colour) { paint().frame(x, y, w, h, t, colour); }
    void box(int x, int y, int w, int h, int inside, int edge) {
        fill(x, y, w, h, inside);
        frame(x, y, w, h, 1, edge);
    }
    // Text centred on x cx (or from x when centred is false) at row y.
    void text(int x, int y, const std::string &t, const MkFaceStyle &st, int body, bool centred = true) {
        mk_note_face_text(t);
        const int w = mk_face_text_width(t, st);
        int pen = centred ? x - w / 2 : x;
        for (char ch : t) {
            const Glyph g = glyph((unsigned char)ch, st);
            for (int j = 0; j < g.height; j++)
                for (int i = 0; i < g.width; i++) {
                    const uint8_t v = g.shade[(size_t)j * g.width + i];
                    if (v) dot(pen + i, y + j, v == 15 ? body : kShadow);
                }
            pen += g.width + 1;
        }
    }
    // A rounded rectangle's outline, a unit thick, its corners of radius r.
    void lap(int x, int y, int w, int h, int r, int colour) {
        fill(x + r, y, w - 2 * r, 1, colour);
        fill(x + r, y + h - 1, w - 2 * r, 1, colour);
        fill(x, y + r, 1, h - 2 * r, colour);
        fill(x + w - 1, y + r, 1, h - 2 * r, colour);
        for (int k = 0; k <= 4 * r; k++) {
            const double a = k * 3.14159265358979 / (8 * r);
            const int i = (int)std::lround(r - r * std::cos(a)), j = (int)std::lround(r - r * std::sin(a));
            for (const auto &[cx, cy] : {std::pair<int, int>{x + i, y + j}, {x + w - 1 - i, y + j},
                                         {x + i, y + h - 1 - j}, {x + w - 1 - i, y + h - 1 - j}})
                dot(cx, cy, colour);
        }
    }
    // A triangle pointing left (-1) or right (+1) in a w x h box.
    void arrow(int w, int h, int dir, int colour, int edge) {
        for (int j = 0; j < h; j++) {
            const int half = h / 2, reach = w * (half - std::abs(j - half)) / (half > 0 ? half : 1);
            for (int i = 0; i < reach; i++) dot(dir > 0 ? i : w - 1 - i, j, i == reach - 1 ? edge : colour);
        }
    }
};

MkFaceStyle small_style() {
    MkFaceStyle st;
    const int c[5] = {2, 1, 1, 1, 2}, w[5] = {2, 2, 1, 2, 2};
    std::copy(c, c + 5, st.columns);
    std::copy(w, w + 5, st.wide_columns);
    return st;
}
MkFaceStyle big_style() {
    MkFaceStyle st;
    for (int k = 0; k < 5; k++) st.columns[k] = st.wide_columns[k] = 3;
    st.dot_height = 2;
    st.blank = 16;
    return st;
}
MkFaceStyle heading_style() {
    MkFaceStyle st;
    for (int k = 0; k < 5; k++) st.columns[k] = st.wide_columns[k] = 2;
    st.dot_height = 2;
    st.blank = 8;
    return st;
}
MkFaceStyle mini_style() {
    MkFaceStyle st;
    st.mini = true;
    st.blank = 3;
    return st;
}

// A heading's sprite: the text in the heading face over a dark band.
MkSprite heading(const std::string &t, int s) {
    const MkFaceStyle st = heading_style();
    const int w = mk_face_text_width(t, st) + 12;
    Canvas c(w, 24, s);
    c.box(0, 0, w, 24, kDark, kYellowDim);
    c.text(w / 2, 5, t, st, kYellow);
    return c.sp;
}

// A car seen from the side, w x h, in a colour.
void car_side(Canvas &c, int x, int y, int w, int h, int body, int dim) {
    const int wheel = h * 2 / 5;
    c.fill(x + w / 10, y + h / 2, w * 8 / 10, h / 4, body);            // the hull
    c.fill(x + w * 4 / 10, y + h / 4, w / 8, h / 4, dim);              // the roll hoop
    c.fill(x, y + h * 5 / 8, w / 10, h / 8, dim);                      // the nose
    c.fill(x + w * 9 / 10, y + h / 4, w / 10, h / 2, dim);             // the wing
    for (int cx : {x + w / 5, x + w * 7 / 10}) c.fill(cx - wheel / 2, y + h - wheel, wheel, wheel, kDark);
}

MkSprite car_picture(int body, int dim, const std::string &name, int s) {
    Canvas c(100, 32, s);
    car_side(c, 4, 2, 92, 22, body, dim);
    c.text(50, 25, name, mini_style(), kWhite);
    return c.sp;
}

MkSprite labelled(int w, int h, const std::string &t, const MkFaceStyle &st, int inside, int edge, int body, int s) {
    Canvas c(w, h, s);
    c.box(0, 0, w, h, inside, edge);
    const int th = (st.mini ? 5 : 7) * st.dot_height;
    c.text(w / 2, (h - th) / 2, t, st, body);
    return c.sp;
}

}  // namespace

const char *const *mk_mini_face_rows(int c) {
    if (c == ' ') return k_mini_blank;
    if (c >= 'a' && c <= 'z') c -= 32;
    for (const MiniFace &f : k_mini)
        if (f.c == c) return f.rows;
    return k_mini_box;
}

bool mk_mini_face_has(int c) { return mk_mini_face_rows(c) != k_mini_box; }

MkFontSet mk_face_font(const MkFaceStyle &style, int scale) {
    MkFontSet set;
    set.first = 32;
    for (int c = 32; c < 128; c++) {
        const Glyph g = glyph(c, style);
        set.height = g.height * scale;
        set.glyphs.push_back(scaled(g, scale));
    }
    return set;
}

int mk_face_text_width(const std::string &text, const MkFaceStyle &style) {
    int w = 0;
    for (char ch : text) w += glyph((unsigned char)ch, style).width + 1;
    return text.empty() ? 0 : w - 1;
}

std::vector<MkFontSet> mk_t2_menu_fonts(int scale) {
    // 0 the headings, 1 the centred lines, 2 and 3 the small lines (3 the lit
    // ones), 4 as 2, 5 the top speed's digits.  The small lines keep a blank
    // row over them, which the records page's clip takes off its table's
    // first row, and one under them: the car choice steps its set-up lines
    // by the set's height, so they stand two rows apart.
    MkFaceStyle lines = small_style();
    lines.top_rows = 1;
    lines.gap_rows = 1;
    const MkFontSet small = mk_face_font(lines, scale);
    return {mk_face_font(heading_style(), scale), mk_face_font(big_style(), scale), small, small, small,
            mk_face_font(mini_style(), scale)};
}

std::vector<MkFontSet> mk_t2_hud_fonts(int scale) {
    // The demo's sets but for 3 and 5 (the labels and the CD player's
    // numbers, 3 x 5) and 7 and 8 (the end screens' rows).  Sets 3, 7 and 8
    // are drawn with a letter spacing of -1 too: a clear column after each
    // glyph's shadow keeps the glyphs a column apart there.
    std::vector<MkFontSet> sets = mk_demo_font(9, scale);
    MkFaceStyle rows = small_style(), labels = mini_style();
    std::copy(rows.columns, rows.columns + 5, rows.wide_columns);
    rows.tail = labels.tail = 1;
    sets[3] = mk_face_font(labels, scale);
    sets[5] = mk_face_font(mini_style(), scale);
    sets[7] = sets[8] = mk_face_font(rows, scale);
    return sets;
}

std::vector<MkSprite> mk_t2_menu_sprites(int s) {
    std::vector<MkSprite> out(MK_T2_MENU_SPRITES);
    auto put = [&](int n, MkSprite sp) { out[(size_t)n] = std::move(sp); };
    const MkFaceStyle small = small_style(), big = big_style(), mini = mini_style();
    auto track_name = [](int t) { return mk_t2_string_line(151 + t); };  // the records page's names, track 0..6
    auto team_name = [](int t) { return mk_t2_string_line(1 + t); };
    // 0: the 2D track choice's cursor round a plate (6 left of it, 4 above).
    {
        Canvas c(108, 78, s);
        c.frame(0, 0, 108, 78, 2, kYellow);
        put(0, c.sp);
    }
    // 1, 2: the main room's and the 3D track choice's arrows; 3, 4 the
    // league choice's.
    for (int n = 1; n <= 4; n++) {
        Canvas c(n <= 2 ? 12 : 9, 16, s);
        c.arrow(n <= 2 ? 12 : 9, 16, n % 2 ? -1 : 1, kYellow, kOrange);
        put(n, c.sp);
    }
    // 5..11 the plates of tracks 0..6 chosen, 12..18 not chosen; 19..25 the
    // tracks' names.
    for (int t = 0; t < 7; t++) {
        Canvas lit(96, 70, s), dim(96, 70, s);
        lit.box(0, 0, 96, 70, 84, kYellow);
        dim.box(0, 0, 96, 70, 70, kGrey);
        for (Canvas *c : {&lit, &dim}) {
            // The map: the lap the race drives (every track's), its start
            // on the bottom straight.
            c->fill(12, 14, 72, 30, c == &lit ? 88 : 74);
            c->lap(18, 18, 60, 22, 5, c == &lit ? kWhite : kGrey);
            c->fill(47, 37, 2, 5, c == &lit ? kYellow : kGrey);
            c->text(48, 52, track_name(t), small, c == &lit ? kYellow : kGrey);
        }
        put(5 + t, lit.sp);
        put(12 + t, dim.sp);
        const int w = mk_face_text_width(track_name(t), big) + 12;
        Canvas name(w, 24, s);
        name.box(0, 0, w, 24, kDark, kYellowDim);
        name.text(w / 2, 4, track_name(t), big, kYellow);
        put(19 + t, name.sp);
    }
    // 26..29 the cars 1..4, 30..33 each team's fifth car.
    for (int k = 0; k < 4; k++) put(26 + k, car_picture(kGrey + 2 * k, kDark + 2, mk_t2_string_line(77 + k), s));
    for (int t = 0; t < 4; t++) put(30 + t, car_picture(k_team[t], k_team_dim[t], mk_t2_string_line(81 + t), s));
    // 34, 39, 105: the arcade pages' headings; 35..38 the teams' logos.
    put(34, heading("CHOOSE YOUR CAR", s));
    put(39, heading("CHOOSE A GEARBOX", s));
    put(105, heading("CHOOSE A TRACK", s));
    for (int t = 0; t < 4; t++) put(35 + t, labelled(90, 30, team_name(t), small, k_team_dim[t], k_team[t], kWhite, s));
    // 40..43: the gearbox buttons, automatic and manual, each not chosen and chosen.
    for (int k = 0; k < 4; k++)
        put(40 + k, labelled(130, 36, k < 2 ? mk_t2_string_line(17) : mk_t2_string_line(18), small,
                             k % 2 ? 84 : 70, k % 2 ? kYellow : kGrey, k % 2 ? kYellow : kWhite, s));
    // 44..47 the leagues' cards, drawn at x 19 and 176, y 39 (the lock's two
    // lines, rows 100 and 112, are written over them, the league's two
    // lines, rows 160 and 172, under them, five rows clear of their foot;
    // none wider than a card), 48 the frame round the
    // chosen one, drawn at x 12 and 169, y 32: round the card and both the
    // league's lines under it (rows 160 and 172), a column clear of the
    // card, and between the arrows beside the cards (x 10..18, 298..306,
    // from row 172).  Each hangs right of its place.
    for (int j = 0; j < 4; j++) {
        Canvas c(108, 116, s);
        c.box(0, 0, 108, 116, 164 + 4 * j, 176 + 4 * j);
        c.text(52, 16, std::string(1, (char)('1' + j)), big, kYellow);
        c.frame(16, 10, 72, 30, 1, kYellowDim);
        c.sp.x_offset = 4 * s;
        put(44 + j, c.sp);
    }
    {
        Canvas c(119, 152, s);
        c.frame(0, 0, 119, 152, 2, kYellow);
        c.sp.x_offset = 8 * s;
        put(48, c.sp);
    }
    // 49: the set-up panel, six cells of 27 x 32 (handling, brakes; tyre
    // type, tyre pressure; front, rear suspension); a value's sprite shows in
    // a cell's lower right corner.  50: SAVE and EXIT.  51, 52: their cursors.
    const char *const cells[6] = {"HAN", "BRK", "TYR", "PRS", "FRT", "REA"};
    {
        Canvas c(54, 96, s);
        for (int k = 0; k < 6; k++) {
            const int x = 27 * (k % 2), y = 32 * (k / 2);
            c.box(x, y, 27, 32, 70, kGrey);
            c.text(x + 13, y + 4, cells[k], mini, kWhite);
        }
        put(49, c.sp);
    }
    {
        Canvas c(54, 52, s);
        c.box(0, 0, 54, 26, 70, kGrey);
        c.box(0, 26, 54, 26, 70, kGrey);
        c.text(27, 9, mk_t2_string_line(47), small, kWhite);
        c.text(27, 35, mk_t2_string_line(48), small, kWhite);
        put(50, c.sp);
    }
    {
        // SAVE's and EXIT's cursor is drawn 2 over them and 27 apart: it
        // hangs 2 lower, round each half but the shared edge's row.
        Canvas a(27, 32, s), b(54, 25, s);
        a.frame(0, 0, 27, 32, 2, kYellow);
        b.frame(0, 0, 54, 25, 2, kYellow);
        b.sp.y_offset = 2 * s;
        put(51, a.sp);
        put(52, b.sp);
    }
    // 53: the value bar of five steps of 16, 54..58 its lit step v.
    {
        Canvas c(80, 20, s);
        for (int v = 0; v < 5; v++) c.box(16 * v, 0, 16, 20, 70, kGrey);
        put(53, c.sp);
        for (int v = 0; v < 5; v++) {
            Canvas m(16, 20, s);
            m.box(0, 0, 16, 20, 88, kYellow);
            m.text(8, 7, std::string(1, (char)('1' + v)), mini, kWhite);
            put(54 + v, m.sp);
        }
    }
    // 59, 60 the value arrows flashing (right, left), 71, 72 at rest.
    for (int k = 0; k < 4; k++) {
        Canvas c(10, 12, s);
        c.arrow(10, 12, k % 2 ? -1 : 1, k < 2 ? kWhite : kYellowDim, kOrange);
        put(k < 2 ? 59 + k : 71 + (k - 2), c.sp);
    }
    // 61..66: the rows' pictures.
    for (int k = 0; k < 6; k++) put(61 + k, labelled(40, 40, cells[k], small, 68, kGrey, kYellow, s));
    // 67..69 the tyres A, B, C; 70 the frame round the chosen one.
    for (int k = 0; k < 3; k++) {
        Canvas c(48, 28, s);
        c.box(0, 0, 48, 28, kDark, kGrey);
        c.fill(6, 4, 14, 20, kBlack);
        c.frame(6, 4, 14, 20, 1, kGrey);
        c.text(34, 10, std::string(1, (char)('A' + k)), small, kWhite);
        put(67 + k, c.sp);
    }
    {
        Canvas c(48, 28, s);
        c.frame(0, 0, 48, 28, 2, kYellow);
        put(70, c.sp);
    }
    // 73..77 the set-up values 1..5 and 78..80 the tyres A..C, small enough
    // for a cell's corner.
    for (int k = 0; k < 8; k++) {
        Canvas c(8, 8, s);
        c.box(0, 0, 8, 8, kDark, kYellowDim);
        c.text(4, 2, std::string(1, (char)(k < 5 ? '1' + k : 'A' + k - 5)), mini, kYellow);
        put(73 + k, c.sp);
    }
    // 81..84: the teams' logos on the standings (between a place and its
    // initials); 85..104 the cars of the records page (team x 5 + car),
    // drawn MK_T2_RECORD_CAR_SHIFT to the right of their place: the page
    // puts them where a row's initials end (x 134), and a car there would
    // run into the last letter; shifted, it stands further from the
    // initials than the letters from each other, and ends before the time.
    for (int t = 0; t < 4; t++)
        put(81 + t, labelled(24, 16, team_name(t).substr(0, 1), small, k_team_dim[t], k_team[t], kWhite, s));
    for (int t = 0; t < 4; t++)
        for (int k = 0; k < 5; k++) {
            Canvas c(40, 11, s);
            car_side(c, 0, 0, 40, 11, k_team[t], k_team_dim[t]);
            c.sp.x_offset = MK_T2_RECORD_CAR_SHIFT * s;
            put(85 + 5 * t + k, c.sp);
        }
    // 106 the top speed's label, 107..109 the driven wheels (front, rear,
    // all), 110 the speed's unit.  The pages draw the label over the cars:
    // it is a plate that the digits (drawn after it, 47 on and a row
    // higher) and the unit (65 on, a row lower) stand on, from a column
    // before its place to the driven wheels' (85 on) and from three rows
    // over it; the unit a column back, clear of the plate's edge.
    {
        Canvas c(86, 12, s);
        c.box(0, 0, 86, 12, 70, kGrey);
        c.text(3, 4, "TOP SPEED", mini, kWhite, false);
        c.sp.x_offset = -s;
        c.sp.y_offset = -3 * s;
        put(106, c.sp);
        Canvas u(mk_face_text_width("KM/H", mini), 7, s);
        u.text(0, 1, "KM/H", mini, kWhite, false);
        u.sp.x_offset = -s;
        put(110, u.sp);
    }
    const char *const drives[3] = {"FWD", "RWD", "4WD"};
    for (int k = 0; k < 3; k++) put(107 + k, labelled(28, 13, drives[k], mini, 70, kGrey, kYellow, s));
    {
        Canvas c(4, 4, s);
        c.box(0, 0, 4, 4, kGrey, kWhite);
        put(111, c.sp);
    }
    return out;
}
