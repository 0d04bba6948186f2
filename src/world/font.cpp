// The HUD's fonts and sprites.  Each part loads on its own: a part that does
// not load leaves its count 0, so nothing is drawn with it.
#include "world/font.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "world/picture.h"

FontAssets g_font;

// The blocks are not freed here, only their pointers dropped. File names and the load counter fall
// back to their defaults too, so names set with font_set_file_names must be set again.
void font_reset_run() { g_font = FontAssets{}; }

void font_set_file_names(const char *font_file, const char *sprite_file) {
    // A null argument keeps the name already set; a name too long for its field is cut to fit.
    if (font_file) std::snprintf(g_font.font_name, sizeof g_font.font_name, "%s", font_file);
    if (sprite_file) std::snprintf(g_font.sprite_name, sizeof g_font.sprite_name, "%s", sprite_file);
}

namespace {

// A per-run copy of n bytes at the reader's position; null when they are not there.
uint8_t *take_block(ByteReader &r, uint64_t n) {
    // Asked before the allocation, so a length taken from a damaged file cannot request more
    // memory than the file has bytes left.
    if (!r.need(n)) return nullptr;
    // Zero bytes still request one, so that null means failure only.
    uint8_t *p = (uint8_t *)mem_alloc(n ? n : 1);
    if (!p) return nullptr;
    r.bytes(p, n);
    return p;
}

}  // namespace

// Gathers the set headers, then one glyph table per set, then the shared pixel block, and writes
// them to `out` only when everything has been read. A refusal returns 0 with its reason in `why`
// and leaves sets_loaded at 0, so callers must go by that count and not by the pointers.
int font_parse_fnt(ByteSpan file, int game, int scale, FontAssets *out, std::string *why) {
    out->sets_loaded = 0;
    auto refuse = [why](const std::string &text) {
        if (why) *why = text;
        return 0;
    };
    ByteReader r(file);
    int count = r.u8();
    if (!r.ok) return refuse("is empty");
    // A stored 0 is therefore one set here, while for game 2 it is refused just below.
    if (game != 2) count += 1;  // the first game stores count - 1
    if (count < 1 || count > FONT_SETS_MAX)
        return refuse("holds " + std::to_string(count) + " font sets, outside 1.." + std::to_string(FONT_SETS_MAX));
    FontSet sets[FONT_SETS_MAX] = {};
    for (int i = 0; i < count; i++) {
        sets[i].height = r.i32();
        sets[i].first = r.i32();
        sets[i].count = r.i32();
        // Game 2 has 20 more bytes after the three words, 32 per header; without the skip the next
        // header would be read from the wrong place.
        if (game == 2) r.skip(20);
        if (!r.ok) return refuse("is cut short in its set headers");
        // With scale 2 a stored height of 16 gives 8; a scale of zero or less keeps the stored
        // height and avoids dividing by zero.
        sets[i].height_unscaled = scale > 0 ? sets[i].height / scale : sets[i].height;
    }
    for (int i = 0; i < count; i++) {
        FontSet &s = sets[i];
        // The table must lie in the file: this also bounds the allocation.
        if (s.count < 0)
            return refuse("gives font set " + std::to_string(i) + " " + std::to_string(s.count) + " glyphs");
        // Each glyph is two 32-bit words in the file. The product is taken in 64 bits, so a huge
        // count cannot wrap to a small one.
        if (!r.need((uint64_t)s.count * 8))
            return refuse("is cut short in the glyph table of font set " + std::to_string(i));
        // One entry more than needed, so a set without glyphs still gets a block.
        s.glyphs = (FontGlyph *)mem_alloc(((size_t)s.count + 1) * sizeof(FontGlyph));
        if (!s.glyphs) return refuse("cannot be held: memory is short");
        // Starts at 1, so widest stays positive even when the set is empty or its widths are all
        // zero or negative.
        s.widest = 1;
        for (int g = 0; g < s.count; g++) {
            s.glyphs[g].width = r.i32();
            s.glyphs[g].offset = r.i32();
            if (s.glyphs[g].width > s.widest) s.widest = s.glyphs[g].width;
        }
    }
    int32_t length = r.i32();
    if (!r.ok) return refuse("is cut short before its glyph pixels");
    if (length <= 0) return refuse("gives its glyph pixels a length of " + std::to_string(length));
    if (!r.need((uint64_t)length))
        return refuse("is cut short in its glyph pixels (" + std::to_string(r.left()) + " of " +
                      std::to_string(length) + " bytes)");
    const uint8_t *pixels = take_block(r, (uint64_t)length);
    if (!pixels) return refuse("cannot be held: memory is short");
    for (int i = 0; i < count; i++) out->sets[i] = sets[i];
    out->glyph_pixels = pixels;
    out->glyph_pixel_length = length;
    // Set last: a count above 0 promises that the sets and pixels above are in place.
    out->sets_loaded = count;
    return count;
}

// Works as font_parse_fnt does: the count is 0 until headers and pixels have both been read, and
// the pointers in `out` change only on success.
int font_parse_spr(ByteSpan file, FontAssets *out, std::string *why) {
    out->sprites_loaded = 0;
    auto refuse = [why](const std::string &text) {
        if (why) *why = text;
        return 0;
    };
    ByteReader r(file);
    int32_t count = r.i32();
    int32_t length = r.i32();
    if (!r.ok) return refuse("is cut short in its header");
    if (count < 1 || count > FONT_SPRITES_MAX)
        return refuse("holds " + std::to_string(count) + " sprites, outside 1.." + std::to_string(FONT_SPRITES_MAX));
    if (length <= 0) return refuse("gives its sprite pixels a length of " + std::to_string(length));
    // The loop below reads five 32-bit words, 20 bytes, per sprite, but this check uses the size
    // of the struct. A field added to SpriteHeader would make it demand more than is read.
    if (!r.need((uint64_t)count * sizeof(SpriteHeader))) return refuse("is cut short in its sprite headers");
    SpriteHeader *headers = (SpriteHeader *)mem_alloc((size_t)count * sizeof(SpriteHeader));
    if (!headers) return refuse("cannot be held: memory is short");
    for (int i = 0; i < count; i++) {
        headers[i].x_offset = r.i32();
        headers[i].y_offset = r.i32();
        headers[i].width = r.i32();
        headers[i].height = r.i32();
        headers[i].offset = r.i32();
    }
    if (!r.need((uint64_t)length))
        return refuse("is cut short in its sprite pixels (" + std::to_string(r.left()) + " of " +
                      std::to_string(length) + " bytes)");
    const uint8_t *pixels = take_block(r, (uint64_t)length);
    if (!pixels) return refuse("cannot be held: memory is short");
    out->sprites = headers;
    out->sprite_pixels = pixels;
    out->sprite_pixel_length = length;
    out->sprites_loaded = count;
    return count;
}

// The parser stores widths and offsets as the file gives them, so this must be asked before a
// glyph's pixels are read. A row takes half a byte per pixel, rounded up: width 7 is 4 bytes, and
// with height 10 the glyph needs 40 bytes from its offset. The sums are in 64 bits so that large
// values cannot wrap.
bool font_glyph_fits(const FontAssets *f, const FontSet *set, const FontGlyph *g) {
    if (g->width < 0 || g->offset < 0 || set->height < 0) return false;
    int64_t need = (int64_t)set->height * (((int64_t)g->width + 1) / 2);
    return (int64_t)g->offset + need <= f->glyph_pixel_length;
}

// Sprites take a whole byte per pixel, unlike glyphs: 20 by 10 at offset 300 needs a pixel block
// of at least 500 bytes.
bool font_sprite_fits(const FontAssets *f, const SpriteHeader *sp) {
    if (sp->width < 0 || sp->height < 0 || sp->offset < 0) return false;
    return (int64_t)sp->offset + (int64_t)sp->width * sp->height <= f->sprite_pixel_length;
}

namespace {

// "build/dec/GAME" of "build/dec/GAME/GAMEL.FNT": the folder the note names.
std::string container_of(const std::string &name) {
    // A name without a slash comes back whole.
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(0, slash);
}

void load_game_texts() {
    FILE *f = path_fopen("build/dec/LOCAL/GAME.TXT", "r");
    if (!f) return;
    // Lines as a 32-byte line buffer reads them: a longer line runs on
    // into the next slot.
    char line[FONT_TEXT_SLOT];
    // Slots past the last line of the file keep what they held before.
    for (int n = 0; n < FONT_TEXTS && std::fgets(line, sizeof line, f); n++) {
        // Cuts at the first line-end character; where there is none, it only rewrites the zero
        // that already ends the text.
        line[std::strcspn(line, "\r\n")] = 0;
        std::memcpy(g_font.texts[n], line, sizeof line);
    }
    std::fclose(f);
}

}  // namespace

void font_load_assets() {
    g_font.load_counter++;  // the renderer's cached overlays notice the new panels by it
    // Cleared here as well as in the parsers, because a file that cannot be read never reaches its
    // parser and would otherwise leave the count of an earlier load standing.
    g_font.sets_loaded = 0;
    g_font.sprites_loaded = 0;
    int game = app_game();
    std::vector<uint8_t> bytes;
    std::string why;
    // A file that is there but refused is named with its fault; the note
    // below then says which folder's font or sprites are missing.
    const std::string font_file = pic_hires_name(g_font.font_name);
    if (path_read_all(font_file.c_str(), &bytes) &&
        !font_parse_fnt(ByteSpan{bytes.data(), bytes.size()}, game, g_geom.scale, &g_font, &why))
        std::fprintf(stderr, "note: %s %s; no text is drawn with it\n", font_file.c_str(), why.c_str());
    // The buffer can be reused because the font parser copied its pixels and glyph tables into
    // blocks of their own.
    bytes.clear();
    const std::string sprite_file = pic_hires_name(g_font.sprite_name);
    if (path_read_all(sprite_file.c_str(), &bytes) && !font_parse_spr(ByteSpan{bytes.data(), bytes.size()}, &g_font, &why))
        std::fprintf(stderr, "note: %s %s; no sprite is drawn from it\n", sprite_file.c_str(), why.c_str());
    load_game_texts();
    static const char *const k_panels[FONT_PANELS] = {
        "build/dec/GAME/IMPLET_L.PKC", "build/dec/GAME/CDFRONTL.PKC", "build/dec/GAME/IMPRES_L.PKC"};
    for (int i = 0; i < FONT_PANELS; i++) {
        g_font.panel_loaded[i] = 0;
        // Game 2 uses none of these panels, so their loaded flags stay 0.
        if (game == 2) continue;
        // The entry count grows with the square of the scale: scale 2 gives 256000 entries, 512000
        // bytes.
        size_t entries = (size_t)64000 * g_geom.scale * g_geom.scale;
        // A buffer from an earlier load is used again; only a reset makes this allocate anew.
        if (!g_font.panels[i]) g_font.panels[i] = (int16_t *)mem_alloc(entries * sizeof(int16_t));
        if (g_font.panels[i]) g_font.panel_loaded[i] = pic_load_pkc(k_panels[i], g_font.panels[i]);
    }
    if (g_font.sets_loaded == 0 || g_font.sprites_loaded == 0) {
        // When both are missing, only the font's folder is named.
        const std::string &missing = g_font.sets_loaded == 0 ? font_file : sprite_file;
        std::fprintf(stderr, "note: no HUD font / sprites in %s\n", container_of(missing).c_str());
    }
}
