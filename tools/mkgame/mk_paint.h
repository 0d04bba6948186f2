// Shapes and texts painted in 320 x 200 layout units, every unit `dot`
// pixels a side, over the pixels of a sprite or of a .PKC picture (-1 the
// see-through ones): what the HUD's panels and sprites of both games are
// drawn with.  A unit off the picture is left out.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "mk_hud.h"
#include "mk_t2_faces.h"

template <class T>
struct MkPaint {
    T *px;
    int width, height;  // in pixels
    int dot;

    void fill(int x, int y, int w, int h, int colour) const {
        for (int j = y * dot; j < (y + h) * dot; j++)
            for (int i = x * dot; i < (x + w) * dot; i++)
                if (i >= 0 && j >= 0 && i < width && j < height) px[(size_t)j * width + i] = (T)colour;
    }
    // A frame `t` units thick along the inside of the box.
    void frame(int x, int y, int w, int h, int t, int colour) const {
        fill(x, y, w, t, colour);
        fill(x, y + h - t, w, t, colour);
        fill(x, y, t, h, colour);
        fill(x + w - t, y, t, h, colour);
    }
    // A raised bevel round a box, light over and left of it, dark under and
    // right (the corners theirs); `sunk`, the other way round.
    void bevel(int x, int y, int w, int h, int light, int dark, bool sunk = false) const {
        const int top = sunk ? dark : light, bottom = sunk ? light : dark;
        fill(x, y, w, 1, top);
        fill(x, y, 1, h, top);
        fill(x, y + h - 1, w, 1, bottom);
        fill(x + w - 1, y, 1, h, bottom);
    }
    // A triangle of odd height h pointing right (+1) or left (-1), in
    // columns x .. x + h / 2 and rows y .. y + h - 1; or pointing up (0), in
    // columns x .. x + h - 1 and rows y .. y + h / 2.
    void triangle(int x, int y, int h, int dir, int colour) const {
        const int half = h / 2;
        for (int j = 0; j < h; j++) {
            const int reach = half - std::abs(j - half);
            for (int i = 0; i <= reach; i++) {
                if (dir > 0) fill(x + i, y + j, 1, 1, colour);
                if (dir < 0) fill(x + half - i, y + j, 1, 1, colour);
                if (dir == 0) fill(x + j, y + half - i, 1, 1, colour);
            }
        }
    }
    // Text in the 3 x 5 face (`mini`) or the 5 x 7 one from (x, y), a column
    // between glyphs; with a shadow dot to the lower right of each in
    // `shadow` when that is not 0.
    void text(int x, int y, const std::string &t, bool mini, int colour, int shadow = 0) const {
        mk_note_face_text(t);
        const int cols = mini ? 3 : 5, rows = mini ? 5 : 7;
        for (int pass = shadow ? 0 : 1; pass < 2; pass++)
            for (size_t k = 0; k < t.size(); k++) {
                const unsigned char c = (unsigned char)t[k];
                const char *const *face = mini ? mk_mini_face_rows(c) : mk_face_rows(c);
                for (int r = 0; r < rows; r++)
                    for (int col = 0; col < cols; col++)
                        if (face[r][col] == '1')
                            fill(x + (int)k * (cols + 1) + col + 1 - pass, y + r + 1 - pass, 1, 1,
                                 pass ? colour : shadow);
            }
    }
};

// The width in units of a text that MkPaint::text writes, its shadow left out.
inline int mk_paint_text_width(const std::string &t, bool mini) {
    return t.empty() ? 0 : (int)t.size() * (mini ? 4 : 6) - 1;
}

// A see-through sprite of w x h units, and the paint over it.
inline MkSprite mk_clear_sprite(int w, int h, int dot) {
    MkSprite s;
    s.width = w * dot;
    s.height = h * dot;
    s.pixels.assign((size_t)s.width * s.height, 0);
    return s;
}
inline MkPaint<uint8_t> mk_paint(MkSprite &s, int dot) { return {s.pixels.data(), s.width, s.height, dot}; }
