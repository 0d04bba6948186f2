// The HUD's bitmap fonts (.FNT), sprite sheet (.SPR), the game's short texts
// (LOCAL/GAME.TXT) and, in the first game, the three HUD panel pictures.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bytes.h"

constexpr int FONT_SETS_MAX = 12;
constexpr int FONT_SPRITES_MAX = 1023;
constexpr int FONT_TEXTS = 26;
constexpr int FONT_TEXT_SLOT = 32;
constexpr int FONT_NAME_MAX = 700;

struct FontGlyph {
    int32_t width;
    int32_t offset;  // of its pixels in the shared glyph data
};

struct FontSet {
    int32_t height_unscaled;  // height / screen scale
    int32_t height;
    int32_t first;            // first character code
    int32_t count;            // glyphs
    FontGlyph *glyphs;
    int32_t widest;           // at least 1
};

struct SpriteHeader {
    int32_t x_offset, y_offset;  // of the top-left from the drawing position
    int32_t width, height;
    int32_t offset;              // of its pixels in the sheet's data
};
static_assert(sizeof(SpriteHeader) == 20, "the sheet's header record");

enum FontPanel {
    FONT_PANEL_RACE = 0,   // IMPLET_L.PKC
    FONT_PANEL_CD = 1,     // CDFRONTL.PKC
    FONT_PANEL_DASH = 2,   // IMPRES_L.PKC
    FONT_PANELS = 3,
};

struct FontAssets {
    // The two settable file names; the race keeps the defaults.
    char font_name[FONT_NAME_MAX] = "build/dec/GAME/GAMEL.FNT";
    char sprite_name[FONT_NAME_MAX] = "build/dec/GAME/GAMEL.SPR";

    FontSet sets[FONT_SETS_MAX] = {};
    int32_t sets_loaded = 0;  // 0 unless the whole file loaded
    const uint8_t *glyph_pixels = nullptr;
    int32_t glyph_pixel_length = 0;

    SpriteHeader *sprites = nullptr;
    int32_t sprites_loaded = 0;
    const uint8_t *sprite_pixels = nullptr;
    int32_t sprite_pixel_length = 0;

    char texts[FONT_TEXTS][FONT_TEXT_SLOT] = {};

    int16_t *panels[FONT_PANELS] = {};
    int32_t panel_loaded[FONT_PANELS] = {};

    int32_t load_counter = 0;  // grows at every load, so cached overlays see a reload
};

extern FontAssets g_font;

void font_set_file_names(const char *font_file, const char *sprite_file);
void font_load_assets();

// The readers of the two formats over a file's bytes, into `out`: the number
// of sets or sprites loaded (0 when the file is refused).  Blocks come from
// the tracked allocator.  A refused file's fault goes to `why` when given
// ("holds 255 font sets, outside 1..12"), to follow the file's name.
int font_parse_fnt(ByteSpan file, int game, int scale, FontAssets *out, std::string *why = nullptr);
int font_parse_spr(ByteSpan file, FontAssets *out, std::string *why = nullptr);

// Whether glyph g of a set, or sprite n, has all its pixel bytes inside the
// loaded data (the drawing skips those that do not).
bool font_glyph_fits(const FontAssets *f, const FontSet *set, const FontGlyph *g);
bool font_sprite_fits(const FontAssets *f, const SpriteHeader *sp);

void font_reset_run();
