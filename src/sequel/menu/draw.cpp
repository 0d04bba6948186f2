// The menu's drawing services, the presentation and its events, the clock.
#include "sequel/menu/draw.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/device.h"
#include "platform/app.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/keys.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "render/draw2d.h"
#include "render/fps.h"
#include "render/frame.h"
#include "render/tables.h"
#include "render/text.h"
#include "sequel/menu/fades.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/key_table.h"
#include "world/font.h"
#include "world/material.h"

namespace {

// A scripted key: down on one presented frame.
struct ScriptKey {
    // Counted from 1, since the frame counter is raised before it is compared.
    int frame;
    int code;
};

struct T2mDrawRun {
    uint8_t last_render[T2_PALETTE_SIZE];  // the palette applied last; 0xFF bytes = none yet
    // The colours pixels take when presented, kept apart from the render palette they are drawn
    // with, so the picture can change colour without being drawn again.
    uint32_t screen[256] = {};
    int font_loaded = 0;
    int window_closed = 0;
    int quit_request = 0;
    int shot_frames = 0;    // frames presented, for GV_T2MSHOT
    int script_frame = 0;   // frames presented, for GV_T2MKEYS
    // The script as parsed, and the text it was parsed from.
    std::string script_text;
    std::vector<ScriptKey> script;
    // The frame step's memory and the clock.
    int stepped = 0;
    uint32_t last_ms = 0;
    float clock = 0.0f;      // hundredths of a second
    // A clock word in guest memory that differs from this was written by a page, not by the clock.
    int32_t published = 0;   // the clock's value as last handed to the guest
    T2mDrawRun() { std::memset(last_render, 0xFF, sizeof last_render); }
};

T2mDrawRun g_draw;
// Kept outside the per-run state: a test's clock stays while runs reset.
uint32_t (*g_clock)() = nullptr;

bool high_res() { return t2m_is_high_res() != 0; }

// Drawing through a clip slot narrows the shared clip rectangle; this opens it to the whole frame
// again for whatever draws next.
void full_clip() {
    const FrameExtent e = r_frame_extent();
    geom_set_clip(0, 0, e.width, e.height);
}

// The menu font and the menu palette, before anything is drawn from guest data.
void prepare() {
    t2m_menu_font_load();
    // Called before every text, sprite and picture, yet cheap: an unchanged palette is found equal
    // and dropped.
    t2m_render_palette_from_menu();
}

std::string guest_text(GuestAddr a) {
    char buf[512];
    t2_guest_string(a, buf, sizeof buf);
    return buf;
}

// GV_T2MKEYS as pairs "frame:hex code"; a pair that is not that is noted
// once and skipped.
void parse_script(const char *text) {
    // The environment is asked on each frame, so the same text is parsed, and its bad pairs noted,
    // only once.
    if (g_draw.script_text == text) return;
    g_draw.script_text = text;
    g_draw.script.clear();
    const std::string all = text;
    size_t at = 0;
    // The last piece leaves `at` one past the end, which stops the loop; a trailing comma gives an
    // empty piece, skipped below.
    while (at <= all.size()) {
        size_t comma = all.find(',', at);
        if (comma == std::string::npos) comma = all.size();
        const std::string pair = all.substr(at, comma - at);
        at = comma + 1;
        if (pair.empty()) continue;
        int frame = 0;
        unsigned code = 0;
        char rest = 0;
        // The %c catches anything left after the code: "12:1c" reads as frame 12, code 28, while
        // "12:1cz" fills three values and is refused.
        if (std::sscanf(pair.c_str(), "%d:%x%c", &frame, &code, &rest) == 2 && code >= 1 && code <= 127)
            g_draw.script.push_back(ScriptKey{frame, (int)code});
        else {
            char echo[APP_ECHO_MAX];  // a whole script may stand in one pair
            std::fprintf(stderr, "menu: GV_T2MKEYS: \"%s\" is not a frame and a key code 1..7f, skipped\n",
                         app_echo(pair.c_str(), echo));
        }
    }
}

// The scripted step: GV_T2MSTEP when it is a step above 0, else 1/30 s
// (the start-up noted a value that is not).
float scripted_step() {
    double v = 0;
    return env_switch_number("GV_T2MSTEP", &v) ? (float)v : 1.0f / 30.0f;
}

void save_shot(const char *name) {
    if (vid_save_ppm(name)) std::printf("saved %s\n", name);
}

}  // namespace

// --- Palettes ---

void t2m_set_render_palette(const uint8_t *pal) {
    if (std::memcmp(pal, g_draw.last_render, T2_PALETTE_SIZE) == 0) return;
    std::memcpy(g_draw.last_render, pal, T2_PALETTE_SIZE);
    uint32_t colour[256];
    for (int i = 0; i < 256; i++) colour[i] = t2m_vga_colour(pal + 3 * i);
    trk_set_palette(colour);
    // The dimming table belongs to the old colours; t2m_shade_rect asks for it again before it
    // uses it.
    r_dim_remap_forget();
}

// Nothing on screen changes until the next t2m_present_and_poll, which recolours the frame from
// this table.
void t2m_set_screen_palette(const uint8_t *pal) {
    for (int i = 0; i < 256; i++) g_draw.screen[i] = t2m_vga_colour(pal + 3 * i);
}

void t2m_render_palette_from_menu() {
    uint8_t pal[T2_PALETTE_SIZE];
    t2_guest_read(T2_MENU_PALETTE_ADDR, pal, sizeof pal);
    t2m_set_render_palette(pal);
}

uint32_t t2m_screen_colour(int index) { return g_draw.screen[index & 255]; }

// Any other frame size counts as low resolution, with coordinates in 320 x 200 units.
int t2m_is_high_res() { return g_geom.width == 640 && g_geom.height == 400; }

// --- 2D drawing ---

void t2m_menu_font_load() {
    if (g_draw.font_loaded) return;
    // Set before the load, so a load that fails is not tried again on every draw.
    g_draw.font_loaded = 1;
    if (high_res())
        font_set_file_names("build/dec/GRAF1/MENUH.FNT", "build/dec/GRAF1/MENUH.SPR");
    else
        font_set_file_names("build/dec/GRAF1/MENUL.FNT", "build/dec/GRAF1/MENUL.SPR");
    font_load_assets();
}

void t2m_blit_indexed(int x, int y, int w, int h, const uint8_t *pixels) {
    if (!g_fb.colour || !pixels || w <= 0 || h <= 0) return;
    const FrameExtent e = r_frame_extent();
    // The ends are worked out in 64 bits so that x + w cannot overflow. With x = -5 and w = 20,
    // columns 0..14 are drawn from source columns 5..19.
    const int64_t c0 = x < 0 ? 0 : x, c1 = (int64_t)x + w > e.width ? e.width : (int64_t)x + w;
    const int64_t r0 = y < 0 ? 0 : y, r1 = (int64_t)y + h > e.height ? e.height : (int64_t)y + h;
    for (int64_t r = r0; r < r1; r++) {
        const uint8_t *src = pixels + (size_t)(r - y) * (size_t)w;
        const size_t row = (size_t)r * (size_t)e.width;
        for (int64_t c = c0; c < c1; c++) {
            const uint8_t v = src[c - x];
            g_fb.colour[row + (size_t)c] = trk_palette.colour[v];
            // The index is kept beside the colour because shading and the presentation both work
            // from it; a colour written alone would be replaced when the frame is presented.
            if (g_fb.palette_index) g_fb.palette_index[row + (size_t)c] = v;
        }
    }
}

void t2m_set_clip_rect(int slot, int x0, int y0, int x1, int y1) {
    r_set_clip_slot(slot, x0, y0, x1, y1);
}

void t2m_make_see_through(const int colour1[3], const int colour2[3]) {
    r_build_blend_table(colour1, colour2);
    if (env_get("GV_T2MLOG"))
        std::printf("menu: see-through table made (asmoke %d %d %d): colour 20 in the shadow's rows 32..47 -> %d .. %d\n",
                    colour1[0], colour1[1], colour1[2], g_blend.rows[32][20], g_blend.rows[47][20]);
}

// Text is clipped by slot 1, sprites by slot 0. The spacing and the coordinate mode are the font's
// shared state, so both are put back before returning, or the next text drawn elsewhere would
// inherit them.
int t2m_draw_text(int x, int y, const char *text, int font, int bank, int spacing) {
    prepare();
    r_select_clip_rect(1);
    font_set_spacing(spacing);
    font_set_pixel_coords(high_res() ? 1 : 0);
    const int w = font_draw_text(x, y, text, font, bank, 1);
    font_set_spacing(FONT_SPACING_DEFAULT);
    font_set_pixel_coords(0);
    full_clip();
    return w;
}

// The last argument 0 measures without drawing. Spacing and coordinate mode must match those of
// t2m_draw_text, or text centred by this width would sit off centre.
int t2m_text_width(const char *text, int font, int spacing) {
    t2m_menu_font_load();
    font_set_spacing(spacing);
    font_set_pixel_coords(high_res() ? 1 : 0);
    const int w = font_draw_text(0, 0, text, font, 0, 0);
    font_set_spacing(FONT_SPACING_DEFAULT);
    font_set_pixel_coords(0);
    return w;
}

void t2m_draw_sprite(int x, int y, int n) {
    prepare();
    r_select_clip_rect(0);
    if (!high_res()) {
        // Low-resolution positions are multiplied up to frame pixels here, a scale below 1
        // counting as 1; in high resolution they are pixels already.
        const int s = g_geom.scale < 1 ? 1 : g_geom.scale;
        x *= s;
        y *= s;
    }
    font_draw_sprite(x, y, n);
    full_clip();
}

void t2m_shade_rect(int x, int y, int w, int h) {
    // Position and width are cut down to multiples of four: x = 10, w = 11 shades columns 8..15. A
    // width under 4 becomes 0 and draws nothing.
    x &= ~3;
    w &= ~3;
    if (h < 1 || w < 4 || !g_fb.colour) return;
    r_build_dim_remap();
    const FrameExtent e = r_frame_extent();
    const int64_t r0 = y < 0 ? 0 : y, r1 = (int64_t)y + h > e.height ? e.height : (int64_t)y + h;
    const int64_t c0 = x < 0 ? 0 : x, c1 = (int64_t)x + w > e.width ? e.width : (int64_t)x + w;
    for (int64_t r = r0; r < r1; r++) {
        const size_t row = (size_t)r * (size_t)e.width;
        for (int64_t c = c0; c < c1; c++) {
            int index = g_fb.palette_index ? g_fb.palette_index[row + (size_t)c] : 0;
            // A negative index marks a pixel without a palette colour; it is dimmed as colour 0
            // and has a real index from then on.
            if (index < 0) index = 0;
            const uint8_t dim = g_dim.rows[0][index & 255];
            if (g_fb.palette_index) g_fb.palette_index[row + (size_t)c] = dim;
            g_fb.colour[row + (size_t)c] = trk_palette.colour[dim];
        }
    }
}

void t2m_fill_screen(uint8_t colour) { t2m_fill_rows(0, FRAME_MAX_HEIGHT, colour); }

void t2m_fill_rows(int first, int rows, uint8_t colour) {
    if (!g_fb.colour) return;
    const FrameExtent e = r_frame_extent();
    if (first < 0) first = 0;
    // Compared this way round so that a very large row count cannot overflow first + rows. In a
    // frame of 400 rows, first = 390 and rows = 20 end at 400.
    const int end = rows > e.height - first ? e.height : first + rows;
    if (end <= first) return;
    const size_t from = (size_t)e.width * (size_t)first, n = (size_t)e.width * (size_t)(end - first);
    const uint32_t c = trk_palette.colour[colour];
    for (size_t i = from; i < from + n; i++) g_fb.colour[i] = c;
    if (g_fb.palette_index)
        for (size_t i = from; i < from + n; i++) g_fb.palette_index[i] = colour;
}

void t2m_draw_picture(GuestAddr header, GuestAddr pixels) {
    prepare();
    const int32_t w = t2_rd_i32(header + 8);
    int64_t h = t2_rd_i32(header + 12);
    const uint32_t size = t2_rd_u32(header + 16);
    const int max_rows = high_res() ? 400 : 200;
    if (h > max_rows) h = max_rows;
    if (w <= 0 || h <= 0) return;
    // The pixel block holds the size word's bytes: no row past them.
    if (h > (int64_t)(size / (uint32_t)w)) h = size / (uint32_t)w;
    const FrameExtent e = r_frame_extent();
    const int cols = w < e.width ? w : e.width;
    std::vector<uint8_t> row((size_t)cols);
    for (int64_t r = 0; r < h && r < e.height; r++) {
        // Rows are stepped by the picture's full width even when the frame is narrower and only
        // `cols` bytes of each are read.
        t2_guest_read(pixels + (GuestAddr)(r * w), row.data(), (uint32_t)cols);
        t2m_blit_indexed(0, (int)r, cols, 1, row.data());
    }
}

void t2m_draw_sprite_centred(int n) {
    t2m_menu_font_load();
    if (n < 0 || n >= t2_rd_i32(T2_MSPR_COUNT_ADDR)) return;
    const GuestAddr headers = t2_rd_u32(T2_MSPR_HEADERS_WORD);
    const int32_t w = t2_get(headers + T2_MSPR_HEADER_SIZE * (uint32_t)n, T2MSPR_WIDTH);
    const int64_t half = (int64_t)w / 2;
    // The centre is three quarters across the screen, x = 480 of 640 or 240 of 320: a sprite 101
    // wide has half = 50 and starts at 430 or 190.
    if (high_res())
        t2m_draw_sprite((int)(480 - half), 88, n);
    else
        t2m_draw_sprite((int)(240 - half), 44, n);
}

// Either output address may be 0 when that figure is not wanted. The height is a fixed 8, whatever
// the font.
void t2m_guest_text_size(GuestAddr width_out, GuestAddr height_out, GuestAddr text, int font, int spacing) {
    const int w = t2m_text_width(guest_text(text).c_str(), font, spacing);
    if (width_out) t2_wr_i32(width_out, w);
    if (height_out) t2_wr_i32(height_out, 8);
}

void t2m_text_centred_font(GuestAddr text, int y, int font, int bank) {
    const std::string s = guest_text(text);
    const int w = t2m_text_width(s.c_str(), font, 2);
    // The row is given in 200-line units and doubled here. The start is kept even in high
    // resolution: a width of 102 gives 269, made 268. In low resolution a width of 101 starts at
    // 109.
    if (high_res())
        t2m_draw_text((320 - w / 2) & ~1, y * 2, s.c_str(), font, bank, 2);
    else
        t2m_draw_text((320 - w) >> 1, y, s.c_str(), font, bank, 2);
}

void t2m_text_centred(GuestAddr text, int y) { t2m_text_centred_font(text, y, 1, 1); }

// The box's left edge bx, its width bw and y are in 320 x 200 units, while w is in pixels in high
// resolution. With bx = 20, bw = 100 and w = 80, the text starts at 100, centred in the doubled
// box 40..240; in low resolution it starts at 30.
void t2m_text_in_box(GuestAddr text, int y, int bw, int bx, int font, int bank) {
    const std::string s = guest_text(text);
    const int spacing = high_res() ? 4 : 2;
    const int w = t2m_text_width(s.c_str(), font, spacing);
    if (high_res())
        t2m_draw_text(2 * bx + ((bw - w / 2) & ~1), y * 2, s.c_str(), font, bank, spacing);
    else
        t2m_draw_text(bx + ((bw - w) >> 1), y, s.c_str(), font, bank, spacing);
}

// --- The frame, the keys and the clock ---

int t2m_present_and_poll() {
    T2mDrawRun &d = g_draw;
    if (env_get("GV_SNDWAV")) snd_capture_advance(1.0 / 30.0);
    if (g_fb.colour) {
        const FrameExtent e = r_frame_extent();
        const size_t n = (size_t)e.width * (size_t)e.height;
        // Pixels with an index take the screen palette's colour, so a fade needs no redrawing;
        // those with a negative index keep their own. The frame rate is drawn after this, or its
        // pixels could be recoloured too.
        if (g_fb.palette_index)
            for (size_t i = 0; i < n; i++)
                if (g_fb.palette_index[i] >= 0) g_fb.colour[i] = d.screen[g_fb.palette_index[i] & 255];
    }
    r_draw_fps();
    auto *texture = (SDL_Texture *)app_slot_get(SLOT_FRAME_TEXTURE);
    auto *renderer = (SDL_Renderer *)app_slot_get(SLOT_RENDERER);
    if (texture && renderer) {
        vid_upload_frame(texture);
        vid_show_frame(renderer, texture);
        if (g_settings.starting_high) cfg_drop_start_guard();
    }
    if (const char *shot = env_get("GV_T2MSHOT")) {
        int frame = 0;
        char name[256] = "menu.ppm";
        // "30,a.ppm" saves the 30th presented frame and then reports the window closed, which ends
        // the page loop; without a name it is menu.ppm.
        if (std::sscanf(shot, "%d,%255s", &frame, name) >= 1) {
            d.shot_frames++;
            if (d.shot_frames >= frame) {
                vid_save_ppm(name);
                d.window_closed = 1;
            }
        }
    }
    const T2KeyPoll poll = t2_keys_poll();
    if (poll.quit) {
        // The closed flag also follows a finished shot and is cleared by t2m_draw_begin; the quit
        // request is set only here and lasts until the run is reset.
        d.window_closed = 1;
        d.quit_request = 1;
    }
    for (int i = 0; i < poll.shots; i++) save_shot("menu_shot.ppm");  // F12: the frame just shown
    if (const char *script = env_get("GV_T2MKEYS")) {
        parse_script(script);
        d.script_frame++;
        std::vector<int> codes;
        for (const ScriptKey &k : d.script)
            if (k.frame == d.script_frame) codes.push_back(k.code);
        t2_keys_script(codes.data(), (int)codes.size());
    }
    return d.window_closed ? 0 : 1;
}

// Gives -1 when there is no script, as against 0 for a frame without keys. The frame counter is
// not moved, so asking does not disturb the playback; codes past `most` are dropped.
int t2m_script_codes(int frame, int *codes, int most) {
    const char *script = env_get("GV_T2MKEYS");
    if (!script) return -1;
    parse_script(script);
    int n = 0;
    for (const ScriptKey &k : g_draw.script)
        if (k.frame == frame && n < most) codes[n++] = k.code;
    return n;
}

float t2m_frame_step() {
    T2mDrawRun &d = g_draw;
    const uint32_t now = g_clock ? g_clock() : clk_ms();
    // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
    // 0x10 is 32 ms. The first step has no earlier time to measure from and is taken as 0.02 s.
    float step = d.stepped ? (float)((double)(uint32_t)(now - d.last_ms) / 1000.0) : 0.02f;
    d.stepped = 1;
    d.last_ms = now;
    if (env_get("GV_T2MSHOT") || env_get("GV_T2MKEYS")) step = scripted_step();
    // A long stall moves the pages on by a quarter of a second at most; a scripted step is held to
    // the same limit.
    if (step > 0.25f) step = 0.25f;
    // A page that set the clock word (to restart a blink or a count) set
    // the clock itself.
    const int32_t word = t2_rd_i32(T2_MENU_CLOCK_ADDR);
    if (word != d.published) {
        d.clock = (float)word;
        d.published = word;
    }
    d.clock += 100.0f * step;
    return step;
}

// The guest's word is not written here: the caller has to store the result there, or the next
// t2m_frame_step takes the old word for one set by a page and sets the clock back to it.
int t2m_clock_ticks() {
    g_draw.published = f2i((double)g_draw.clock);
    return g_draw.published;
}

void t2m_blank_screen() {
    const GuestAddr area = t2_rd_u32(T2_MENU_SCREEN_WORD);
    // One byte a pixel: 640 x 400 or 320 x 200.
    t2_guest_memset(area, high_res() ? 256000 : 64000, 0);
    t2_palette_fade_black(1.0f);
    if (!t2m_present_and_poll() && t2_menu_is_live()) t2_menu_quit();
}

int t2m_quit_requested() { return g_draw.quit_request; }

void t2m_keys_after_restart() {
    const char *after = env_get("GV_T2MKEYSAFTER");
    if (after) {
        // Copied before the environment is changed, so the text does not depend on the variable's
        // own storage. Removing the second variable keeps a later restart from playing the same
        // keys again.
        const std::string keys = after;
        env_set("GV_T2MKEYS", keys.c_str());
        env_unset("GV_T2MKEYSAFTER");
    } else {
        env_unset("GV_T2MKEYS");
    }
}

void t2m_draw_begin() {
    g_draw.window_closed = 0;
    g_draw.stepped = 0;
    // Forgets the palette applied last, so the next one is handed to the renderer even if it is
    // the same as before.
    std::memset(g_draw.last_render, 0xFF, sizeof g_draw.last_render);
    const int w = high_res() ? 640 : 320, h = high_res() ? 400 : 200;
    t2m_set_clip_rect(0, 0, 0, w, h);
    t2m_set_clip_rect(1, 0, 0, w, h);
}

// A null pointer brings back the platform's clock.
void t2m_use_clock(uint32_t (*now_ms)()) { g_clock = now_ms; }

// Also forgets that the font was loaded, so the next draw picks the font files again by the
// resolution then in use.
void t2m_draw_reset_run() { g_draw = T2mDrawRun{}; }
