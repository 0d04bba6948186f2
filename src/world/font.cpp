// The HUD's fonts and sprites.  Each part loads on its own: a part that does
// not load leaves its count 0, so nothing is drawn with it.
#include "world/font.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/app.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "render/draw2d.h"
#include "world/picture.h"

FontAssets g_font;

void font_reset_run() { g_font = FontAssets{}; }

void font_set_file_names(const char *font_file, const char *sprite_file) {
    if (font_file) std::snprintf(g_font.font_name, sizeof g_font.font_name, "%s", font_file);
    if (sprite_file) std::snprintf(g_font.sprite_name, sizeof g_font.sprite_name, "%s", sprite_file);
}

namespace {

// A per-run copy of n bytes at the reader's position; null when they are not there.
uint8_t *take_block(ByteReader &r, uint64_t n) {
    if (!r.need(n)) return nullptr;
    uint8_t *p = (uint8_t *)mem_alloc(n ? n : 1);
    if (!p) return nullptr;
    r.bytes(p, n);
    return p;
}

}  // namespace

int font_parse_fnt(ByteSpan file, int game, int scale, FontAssets *out) {
    out->sets_loaded = 0;
    ByteReader r(file);
    int count = r.u8();
    if (!r.ok) return 0;
    if (game != 2) count += 1;  // the first game stores count - 1
    if (count < 1 || count > FONT_SETS_MAX) return 0;
    FontSet sets[FONT_SETS_MAX] = {};
    for (int i = 0; i < count; i++) {
        sets[i].height = r.i32();
        sets[i].first = r.i32();
        sets[i].count = r.i32();
        if (game == 2) r.skip(20);
        if (!r.ok) return 0;
        sets[i].height_unscaled = scale > 0 ? sets[i].height / scale : sets[i].height;
    }
    for (int i = 0; i < count; i++) {
        FontSet &s = sets[i];
        // The table must lie in the file: this also bounds the allocation.
        if (s.count < 0 || !r.need((uint64_t)s.count * 8)) return 0;
        s.glyphs = (FontGlyph *)mem_alloc(((size_t)s.count + 1) * sizeof(FontGlyph));
        if (!s.glyphs) return 0;
        s.widest = 1;
        for (int g = 0; g < s.count; g++) {
            s.glyphs[g].width = r.i32();
            s.glyphs[g].offset = r.i32();
            if (s.glyphs[g].width > s.widest) s.widest = s.glyphs[g].width;
        }
    }
    int32_t length = r.i32();
    if (!r.ok || length <= 0) return 0;
    const uint8_t *pixels = take_block(r, (uint64_t)length);
    if (!pixels) return 0;
    for (int i = 0; i < count; i++) out->sets[i] = sets[i];
    out->glyph_pixels = pixels;
    out->glyph_pixel_length = length;
    out->sets_loaded = count;
    return count;
}

int font_parse_spr(ByteSpan file, FontAssets *out) {
    out->sprites_loaded = 0;
    ByteReader r(file);
    int32_t count = r.i32();
    int32_t length = r.i32();
    if (!r.ok || count < 1 || count > FONT_SPRITES_MAX || length <= 0) return 0;
    if (!r.need((uint64_t)count * sizeof(SpriteHeader))) return 0;
    SpriteHeader *headers = (SpriteHeader *)mem_alloc((size_t)count * sizeof(SpriteHeader));
    if (!headers) return 0;
    for (int i = 0; i < count; i++) {
        headers[i].x_offset = r.i32();
        headers[i].y_offset = r.i32();
        headers[i].width = r.i32();
        headers[i].height = r.i32();
        headers[i].offset = r.i32();
    }
    const uint8_t *pixels = take_block(r, (uint64_t)length);
    if (!pixels) return 0;
    out->sprites = headers;
    out->sprite_pixels = pixels;
    out->sprite_pixel_length = length;
    out->sprites_loaded = count;
    return count;
}

bool font_glyph_fits(const FontAssets *f, const FontSet *set, const FontGlyph *g) {
    if (g->width < 0 || g->offset < 0 || set->height < 0) return false;
    int64_t need = (int64_t)set->height * (((int64_t)g->width + 1) / 2);
    return (int64_t)g->offset + need <= f->glyph_pixel_length;
}

bool font_sprite_fits(const FontAssets *f, const SpriteHeader *sp) {
    if (sp->width < 0 || sp->height < 0 || sp->offset < 0) return false;
    return (int64_t)sp->offset + (int64_t)sp->width * sp->height <= f->sprite_pixel_length;
}

namespace {

void load_game_texts() {
    FILE *f = path_fopen("build/dec/LOCAL/GAME.TXT", "r");
    if (!f) return;
    // Lines as a 32-byte line buffer reads them: a longer line runs on
    // into the next slot.
    char line[FONT_TEXT_SLOT];
    for (int n = 0; n < FONT_TEXTS && std::fgets(line, sizeof line, f); n++) {
        line[std::strcspn(line, "\r\n")] = 0;
        std::memcpy(g_font.texts[n], line, sizeof line);
    }
    std::fclose(f);
}

}  // namespace

void font_load_assets() {
    g_font.load_counter++;
    g_draw2d.r_overlay_generation++;  // the panels may be other pictures now
    g_font.sets_loaded = 0;
    g_font.sprites_loaded = 0;
    int game = app_game();
    std::vector<uint8_t> bytes;
    if (path_read_all(pic_hires_name(g_font.font_name), &bytes))
        font_parse_fnt(ByteSpan{bytes.data(), bytes.size()}, game, g_geom.scale, &g_font);
    bytes.clear();
    if (path_read_all(pic_hires_name(g_font.sprite_name), &bytes))
        font_parse_spr(ByteSpan{bytes.data(), bytes.size()}, &g_font);
    load_game_texts();
    static const char *const k_panels[FONT_PANELS] = {
        "build/dec/GAME/IMPLET_L.PKC", "build/dec/GAME/CDFRONTL.PKC", "build/dec/GAME/IMPRES_L.PKC"};
    for (int i = 0; i < FONT_PANELS; i++) {
        g_font.panel_loaded[i] = 0;
        if (game == 2) continue;
        size_t entries = (size_t)64000 * g_geom.scale * g_geom.scale;
        if (!g_font.panels[i]) g_font.panels[i] = (int16_t *)mem_alloc(entries * sizeof(int16_t));
        if (g_font.panels[i]) g_font.panel_loaded[i] = pic_load_pkc(k_panels[i], g_font.panels[i]);
    }
    if (g_font.sets_loaded == 0 || g_font.sprites_loaded == 0)
        std::fprintf(stderr, "note: no HUD font / sprites in build/dec/GAME\n");
}
