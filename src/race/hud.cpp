// The first game's race HUD and the in-race CD panel.  Positions are layout
// units of a 320 x 200 screen: texts and needles scale them themselves,
// sprites and dots take pixels, so those are multiplied by the scale here.
#include "race/hud.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "audio/mixer.h"
#include "audio/music.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/keys.h"
#include "platform/settings.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/opponents.h"
#include "race/rules.h"
#include "race/run_state.h"
#include "render/draw2d.h"
#include "render/filler.h"
#include "render/frame.h"
#include "render/text.h"
#include "world/font.h"
#include "world/material.h"
#include "world/scene.h"
#include "world/text.h"

// Draws the race display over the frame and runs the in-race CD panel. hud_draw lays down the
// backing, dials, laps, times, countdown and end texts in that order, later parts on top, reading
// the car, opponents, rules and loop. g_hud keeps what must outlast a frame: the radar's zoom and
// colour cache, the finish place and the panel. The panel is opened, then drawn and given keys
// until it closes, which saves the settings and starts the chosen song. Both drawing calls change
// the top offset and put it back.
HudRun g_hud;

namespace {

constexpr const char *kMusicFolder = "build/dec/MUSIC";
// The setting that plays at level 1.0; the maximum of 32767 gives about 1.33.
constexpr float kVolumeUnit = 24576.0f;
constexpr int kVolumeStep = 1024;
constexpr int kVolumeMax = 32767;
constexpr int kSongs = 7;
constexpr int kButtons = 7;
constexpr float kFadeRate = 0.6666667f;  // the music fades out over 1.5 s
// Above zero because a flash of 0 means that no button is lit.
constexpr float kFlashStart = 0.01f;
constexpr float kFlashEnd = 0.5f;

// The GAME.TXT lines the end texts use.
enum GameLine {
    LINE_PLACE = 0,
    LINE_FIRST = 1,
    LINE_TENTH = 10,
    LINE_WINNER = 11,
    LINE_ATTACK_OVER = 13,
    LINE_FINISHED = 14,  // also the saved ghost
    LINE_WELL_DONE = 15,
    LINE_OUT_OF_TIME = 22,
};

struct CdButton {
    int x, sprite, pressed;
};
// The index is the button's number in hud_cd_panel_key, so the order is fixed. Buttons 4 and 5,
// volume down and up, share a place, as do the two states of a button; one sprite of the row is
// drawn at a time.
const CdButton k_buttons[kButtons] = {{59, 7, 11},   {83, 8, 12},   {113, 9, 13}, {137, 10, 14},
                                      {167, 57, 59}, {167, 58, 60}, {217, 61, 62}};
// One colour for every ten segments of the volume bar, the last for those from 30 up.
const int k_bar_colours[4] = {22, 214, 208, 208};

// Every text and printf format the HUD and the CD panel hand the text
// drawers themselves (the others are GAME.TXT's lines); the faces' test
// walks the table (hud_drawn_texts).
enum HudText {
    HT_SPEED,   // the dial's speed, at a fixed pitch
    HT_GEAR,    // the dial's gear, at a fixed pitch
    HT_NUMBER,  // the time left, the laps, the place, the panel's songs
    HT_LAP,
    HT_REPLAY,  // the replay's blinking mark
    HT_PLACE,   // the place at the finish: GAME.TXT's ordinal and its PLACE
    HT_TIME,    // hud_format_time
    HT_CD,      // the panel's channels, in channel order
    HT_FX,
    HT_MU,
    HT_COUNT
};
// Must stay in the order of HudText.
constexpr const char *k_texts[] = {
    "\x01%03d", "\x01%d", "%d", "%d:", "R", "%s %s", "%02d:%02d:%02d", "CD", "FX", "MU",
};
// Compares the numbers of entries alone; two swapped texts would still pass.
static_assert(sizeof k_texts / sizeof *k_texts == HT_COUNT, "a text for every name");

uint32_t steady_ms() {
    using namespace std::chrono;
    // Cut to 32 bits, so it wraps after some 49 days; unsigned differences stay right across the
    // wrap.
    return (uint32_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
// Kept outside the per-run state: a test's clock stays while runs reset.
uint32_t (*g_hud_clock)() = steady_ms;

// Held to at least 1, so that sizes don't collapse to zero and nothing divides by it as zero.
int scale() { return g_geom.scale < 1 ? 1 : g_geom.scale; }
int divisor() { return g_geom.vertical_divisor < 1 ? 1 : g_geom.vertical_divisor; }

const char *game_line(int n) { return g_font.texts[n]; }

// The whole frame as the clip rectangle.
void clip_whole_frame() {
    FrameExtent e = r_frame_extent();
    geom_set_clip(0, 0, e.width, e.height);
}

// A sprite at a layout position.
void sprite_at(int x, int y, int n) { font_draw_sprite(x * scale(), y * scale(), n); }

// ---- The radar ----

uint32_t palette_hash() {
    // Depends on the order of the colours too, so swapping two entries normally changes it.
    uint32_t h = 0;
    for (uint32_t c : trk_palette.colour) h = h * 31u + c;
    return h;
}

// The palette entry nearest to 3/4 of a colour.  The cache slot also keeps
// the colour it answers for, so two colours of one hash never share an answer.
int darkened_index(uint32_t c) {
    // Works on each channel by itself: 200 becomes 600 >> 2 = 150.
    uint32_t r = (3u * ((c >> 16) & 255)) >> 2, g = (3u * ((c >> 8) & 255)) >> 2, b = (3u * (c & 255)) >> 2;
    uint32_t rgb = r << 16 | g << 8 | b;
    RadarCacheSlot &slot = g_hud.radar_cache[(g * 61u + r * 7u + b * 131u) & 0xFFFu];
    // Colours that fall on one slot push each other out, which costs another search but can't give
    // a wrong colour.
    if (!slot.used || slot.rgb != rgb) {
        slot.used = 1;
        slot.rgb = rgb;
        slot.index = r_nearest_palette_index(0xFF000000u | rgb);
    }
    return slot.index;
}

// A screen coordinate of the radar, held to a range that no frame reaches
// but an int does (a damaged scene's far wall).
int64_t radar_coord(double v) {
    // Written as a negated test so that a NaN is caught here as well, before the cast to an
    // integer.
    if (!(v > -1e7)) return -10000000;
    if (v > 1e7) return 10000000;
    return (int64_t)v;
}

void radar_draw(int zoom) {
    const int s = scale(), d = divisor();
    const FrameExtent e = r_frame_extent();
    // The radar's rectangle in frame pixels (rows divided by the divisor).
    const int rs = s / d < 1 ? 1 : s / d, top = g_geom.top_offset;
    // Layout columns 4 to 76 and rows 124 to 196, cut to the frame below because the darkening
    // loop writes to the pixels directly.
    int x0 = 4 * s, x1 = 76 * s, y0 = top + 124 * rs, y1 = top + 196 * rs;
    if (x1 > e.width) x1 = e.width;
    if (y0 < 0) y0 = 0;
    if (y1 > e.height) y1 = e.height;

    uint32_t hash = palette_hash();
    // The cached indices answer for one palette, so a changed one empties the cache.
    if (hash != g_hud.radar_palette_hash) {
        g_hud.radar_palette_hash = hash;
        for (RadarCacheSlot &slot : g_hud.radar_cache) slot.used = 0;
    }
    if (g_fb.colour)
        for (int y = y0; y < y1; y++) {
            uint32_t *row = g_fb.colour + (size_t)y * e.width;
            // Darkens what the frame already shows, so the scene stays visible behind the radar;
            // the mask keeps the index within the 256 colours.
            for (int x = x0; x < x1; x++) row[x] = trk_palette.colour[darkened_index(row[x]) & 255];
        }

    geom_set_clip(x0, y0, x1, y1);

    const PlayerCar &car = g_cars.car;
    const float ch = std::cos(car.heading), sh = std::sin(car.heading);
    // Pixels per world unit. At zoom 24 and scale 1, a wall 10000 units away lies about 7 pixels
    // from the centre.
    const float k = (float)zoom * (float)s / 32768.0f;
    const Scene *scene = scene_current;
    if (scene) {
        int walls = scene->wall_count < 0 ? 0 : scene->wall_count > SCENE_MAX_WALLS ? SCENE_MAX_WALLS : scene->wall_count;
        // Turns a world point into the car's frame, so the map rotates around a car fixed at
        // layout position (40, 160).
        auto place = [&](float wx, float wy, int64_t *px, int64_t *py) {
            float dx = wx - car.x, dy = wy - car.y;
            *px = 40 * s - radar_coord(std::floor((double)((ch * dx + sh * dy) * k)));
            *py = 160 * s + radar_coord(std::floor((double)((dy * ch - dx * sh) * k)));
        };
        for (int i = 0; i < walls; i++) {
            const WallSegment &w = scene->walls[i];
            // Walls that start more than 70000 units off on either axis are skipped; the negated
            // form also drops a NaN.
            if (!(std::fabs(w.start_x - car.x) < 70000.0f && std::fabs(w.start_y - car.y) < 70000.0f)) continue;
            int64_t ax, ay, bx, by;
            place(w.start_x, w.start_y, &ax, &ay);
            place(w.end_x, w.end_y, &bx, &by);
            // The longer axis sets the number of steps, which leaves no holes in the line.
            int64_t n = std::max(std::llabs(bx - ax), std::llabs(by - ay));
            // A wall is a few dots long; a damaged one is drawn with fewer dots, not hung on.
            if (n > 4096) n = 4096;
            for (int64_t j = 0; j <= n; j++) {
                // Whole-number interpolation: from (10, 20) to (14, 22) n is 4 and y runs 20, 20,
                // 21, 21, 22. A wall shorter than a pixel has n = 0 and becomes one dot, without a
                // division.
                int64_t x = n ? ax + (bx - ax) * j / n : ax, y = n ? ay + (by - ay) * j / n : ay;
                if (x >= x0 && x < x1 && y > -4 * e.height && y < 4 * e.height) r_put_pixel_index((int)x, (int)y, 255);
            }
        }
    }
    // Sprite 5 exists only when at least six are loaded.
    if (g_font.sprites_loaded > 5)
        for (int i = 0; i < g_opp.count && i < OPP_MAX; i++) {
            const Opponent &o = g_opp.opp[i];
            float dx = o.x - car.x, dy = o.y - car.y;
            int64_t x = (int64_t)39 * s - radar_coord((double)((dy * sh + dx * ch) * k));
            int64_t y = (int64_t)159 * s + radar_coord((double)((ch * dy - sh * dx) * k));
            font_draw_sprite((int)x, (int)y, 5);
        }
    if (g_font.sprites_loaded > 4) sprite_at(38, 158, 4);
    // The parts drawn next need the whole frame again, not the radar's rectangle.
    clip_whole_frame();
}

// ---- The HUD's parts ----

void draw_dials() {
    const PlayerCar &car = g_cars.car;
    const RaceLoopRun &loop = g_race_loop;
    int mode = g_cam.mode;
    // The range is tested first, as the mode indexes the table.
    bool cockpit = mode >= 0 && mode < CAM_MODES && k_cam_rows[mode].cockpit;
    char text[32];
    if (cockpit) {
        if (g_car_place.cockpit && g_car_place.cockpit_loaded) r_blit_overlay(g_car_place.cockpit);
        // Without a complete layout the cockpit picture stays without needles and gear; the
        // outside dash isn't used in its place.
        if (!g_cockpit.complete) return;
        const int32_t *c = g_cockpit.value;
        r_draw_needle(c[2], c[3], (float)c[0], loop.speed_needle, 255);
        r_draw_needle(c[5], c[6], (float)c[0], loop.rev_needle, 255);
        int g = car.gear;
        // The layout's gear positions are pixels of its own resolution.
        if (g >= 0 && g <= 6) font_draw_sprite(c[8 + 3 * g], c[9 + 3 * g], c[1] + g);
        return;
    }
    if (g_font.panel_loaded[FONT_PANEL_DASH]) r_blit_overlay(g_font.panels[FONT_PANEL_DASH]);
    // Turns the simulation's speed into the dial's figure: 8000 reads 136.
    std::snprintf(text, sizeof text, k_texts[HT_SPEED], f2i(0.017f * car.speed));
    font_draw_text(271, 187, text, 2, 7, 1);
    std::snprintf(text, sizeof text, k_texts[HT_GEAR], car.gear);
    font_draw_text(304, 187, text, 2, 1, 1);
    r_draw_needle(271, 168, 30.0f, loop.rev_needle, 117);
}

void draw_laps_and_place() {
    const RaceState &r = g_race_state;
    const int laps = g_race_rules.laps;
    char text[32];
    std::snprintf(text, sizeof text, k_texts[HT_NUMBER], f2i(g_race_rules.time_left));
    font_center_text_bank2(8, text, 6);
    // Shows the lap being driven, and stops at the last: of 3 laps, none done reads 1, two done
    // reads 3, and three done still reads 3.
    std::snprintf(text, sizeof text, k_texts[HT_LAP], r.laps_done >= laps ? r.laps_done : r.laps_done + 1);
    int w = font_draw_text(8, 11, text, 1, 5, 1);
    std::snprintf(text, sizeof text, k_texts[HT_NUMBER], laps);
    // Placed after the width returned for the lap number, so a number of two digits pushes the
    // total along.
    font_draw_text(w + 5, 20, text, 4, 5, 1);
    std::snprintf(text, sizeof text, k_texts[HT_NUMBER], g_opp.player_position);
    font_draw_text(276, 11, text, 1, 5, 1);
}

void draw_times_or_replay() {
    if (g_race_loop.playback) {
        float clock = g_race_loop.race_clock;
        // Blinks every half second for about 4.3 s, then stays lit for the next 4.3 s, when bit
        // 128 of 30 * clock is set.
        if ((f2i(30.0f * clock) & 128) || (f2i(2.0f * clock) & 1)) font_draw_text(8, 170, k_texts[HT_REPLAY], 0, 6, 1);
        return;
    }
    const RaceState &r = g_race_state;
    char text[32];
    const float times[3] = {r.total_time, r.lap_time, r.lap_to_beat_shown};
    for (int i = 0; i < 3; i++) {
        hud_format_time(times[i], text, sizeof text);
        font_draw_text(8, 56 + 16 * i, text, 3, 2, 1);
    }
    // Reached outside a replay only, because the playback branch returns first.
    if (g_hud.radar_zoom != 0) radar_draw(g_hud.radar_zoom);
}

void draw_countdown() {
    float clock = g_race_loop.race_clock;
    if (!(clock < 8.0f) || clock < 0.0f) return;
    // A new sprite every two seconds: 0, 1 and 2 up to the start at 6, then 3 until 8.
    int n = f2i(clock) / 2;
    if (n < g_font.sprites_loaded) sprite_at(120, 54, n);
}

void draw_end_texts() {
    const RaceState &r = g_race_state;
    char text[80];
    // Tested before the time-out, so a finished race shows its result even if both flags are set.
    if (r.finished) {
        hud_keep_finish_place();
        int mode = g_drv.race_mode;
        if (mode == RACE_MODE_ATTACK) {
            font_center_text_bank2(90, game_line(r.ghost_saved ? LINE_FINISHED : LINE_ATTACK_OVER), 0);
        } else if (mode == RACE_MODE_CONES || mode == RACE_MODE_SLALOM) {
            font_center_text_bank2(90, game_line(LINE_FINISHED), 0);
            if (r.mode_success) font_center_text_bank2(120, game_line(LINE_WELL_DONE), 0);
        } else {
            int place = g_hud.finish_place;
            if (place == 1) font_center_text_bank2(62, game_line(LINE_WINNER), 0);
            // The lines for places 1 to 10 have the place as their number; a place beyond that
            // takes the tenth line.
            int ordinal = place >= 1 && place <= 10 ? place : LINE_TENTH;
            std::snprintf(text, sizeof text, k_texts[HT_PLACE], game_line(ordinal), game_line(LINE_PLACE));
            font_center_text_bank2(90, text, 0);
            hud_format_time(r.total_time, text, sizeof text);
            font_center_text_bank2(120, text, 0);
        }
    } else if (r.timed_out) {
        font_center_text_bank2(90, game_line(LINE_OUT_OF_TIME), 0);
    }
}

// ---- The CD panel ----

CfgVolume channel_volume(int channel) {
    switch (channel) {
    case 1: return CFG_VOLUME_FX;
    case 2: return CFG_VOLUME_MU;
    default: return CFG_VOLUME_CD;
    }
}

int32_t volume_of(CfgVolume which) {
    const Settings &c = g_settings;
    return which == CFG_VOLUME_FX ? c.volume_fx : which == CFG_VOLUME_MU ? c.volume_mu : c.volume_cd;
}

void apply_volumes(float level) {
    const Settings &c = g_settings;
    // The music's level is the product of the CD and MU settings: CD at 12288 and MU at 24576 give
    // 0.5. The effects follow FX alone, and level scales both during the fade.
    snd_set_volumes((float)c.volume_fx / kVolumeUnit * level,
                    (float)c.volume_cd / kVolumeUnit * (float)c.volume_mu / kVolumeUnit * level);
}

void cd_panel_close() {
    CdPanel &p = g_hud.cd;
    p.open = 0;
    cfg_save();
    // Undoes the fade of the panel, which may have brought the level down to 0, before the song
    // starts.
    apply_volumes(1.0f);
    g_hud.current_song = p.song;
    if (!env_get("GV_NOMUSIC")) mus_play(kMusicFolder, p.song);
}

}  // namespace

// Safe to call repeatedly: 0 means not kept yet, and an unset position is stored as 1, so the
// first call after the finish settles it.
void hud_keep_finish_place() {
    // The place at the finish, kept: the opponents still pass afterwards.
    if (g_race_state.finished && !g_hud.finish_place)
        g_hud.finish_place = g_opp.player_position > 0 ? g_opp.player_position : 1;
}

void hud_format_time(float seconds, char *out, int size) {
    // Hundredths cut: 59.999 s reads 00:59:99.  Float arithmetic, as the
    // clock sums, so that 0.29 s reads 00:00:29.
    int hundredths = seconds > 0.0f ? f2i(seconds * 100.0f) : 0;
    if (hundredths < 0) hundredths = 0;
    // 6000 hundredths make a minute: 8345 gives 1, then 83 % 60 = 23, then 45, and reads 01:23:45.
    std::snprintf(out, (size_t)size, k_texts[HT_TIME], hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
}

// One segment for each full step of 1024; the maximum of 32767 fills 31, and a negative volume
// none.
int hud_volume_segments(int volume) { return volume < kVolumeStep ? 0 : volume / kVolumeStep; }

// Passing null brings the steady clock back.
void hud_use_clock(uint32_t (*now_ms)()) { g_hud_clock = now_ms ? now_ms : steady_ms; }

void hud_draw(int full) {
    // Kept because the offset is shared geometry that later drawing relies on.
    const int32_t top_offset = g_geom.top_offset;
    // Over a frame with a top band the HUD sits 8 rows down.
    geom_set_top_offset(g_geom.tall_rows ? 8 : 0);
    clip_whole_frame();
    if (g_font.panel_loaded[FONT_PANEL_RACE]) r_blit_overlay(g_font.panels[FONT_PANEL_RACE]);
    if (full && !g_race_loop.playback) draw_dials();
    draw_laps_and_place();
    draw_times_or_replay();
    draw_countdown();
    draw_end_texts();
    geom_set_top_offset(top_offset);
}

void hud_cd_panel_open(int song) {
    // Starts from a fresh panel, so the button, channel and flash of the last visit are gone. A
    // song outside 1 to 7 becomes 1.
    g_hud.cd = CdPanel{};
    g_hud.cd.open = 1;
    g_hud.cd.song = song >= 1 && song <= kSongs ? song : 1;
    g_hud.cd.fade = 1;
    g_hud.cd_drawn = 0;
}

void hud_cd_panel_draw(float dt) {
    CdPanel &p = g_hud.cd;
    if (!p.open) return;
    uint32_t now = g_hud_clock();
    if (!g_hud.cd_drawn) {
        g_hud.cd_drawn = 1;
        // The blink is counted from here, so the chosen song is visible for the first 320 ms.
        g_hud.cd_first_draw_ms = now;
    }
    if (p.fade > 0.0f) {
        p.fade -= kFadeRate * dt;
        // Happens once, since a fade of 0 skips this block from then on.
        if (!(p.fade > 0.0f)) {
            p.fade = 0.0f;
            mus_play(kMusicFolder, 0);
        }
        apply_volumes(p.fade);
    }

    // The whole frame, its bands too, darkened twice.
    const int32_t top_offset = g_geom.top_offset;
    // Frame rows to one layout row, at least 1, and the divisor in the next lines.
    const int rs = scale() / divisor() < 1 ? 1 : scale() / divisor();
    geom_set_top_offset(0);
    // Rounds up so that a partial last row is covered: 405 rows at 2 a unit make 203. The offset
    // is 0 meanwhile, so that the top band is darkened too.
    for (int i = 0; i < 2; i++) r_darken_rect(0, 0, 320, (r_frame_extent().height + rs - 1) / rs);
    geom_set_top_offset(top_offset);
    clip_whole_frame();
    if (g_font.panel_loaded[FONT_PANEL_CD]) r_blit_overlay(g_font.panels[FONT_PANEL_CD]);

    char text[16];
    bool hidden = ((now - g_hud.cd_first_draw_ms) / 320u) & 1u;
    for (int n = 1; n <= kSongs; n++) {
        if (n == p.song && hidden) continue;
        std::snprintf(text, sizeof text, k_texts[HT_NUMBER], n);
        font_draw_text(64 + 13 * (n - 1), 78, text, 5, 9, 1);
    }

    int b = p.button >= 0 && p.button < kButtons ? p.button : 0;
    // The flash counts its own seconds and returns to 0 after about half a second.
    if (p.flash > 0.0f) {
        p.flash += dt;
        if (p.flash > kFlashEnd) p.flash = 0.0f;
    }
    sprite_at(k_buttons[b].x, 97, p.flash > 0.0f ? k_buttons[b].pressed : k_buttons[b].sprite);

    // The channel's name and bar appear on the two volume buttons alone.
    if (b == 4 || b == 5) {
        int ch = p.channel >= 0 && p.channel < 3 ? p.channel : 0;
        font_draw_text(64, 69, k_texts[HT_CD + ch], 5, 3, 1);
        int segments = hud_volume_segments(volume_of(channel_volume(ch)));
        const int s = scale();
        for (int j = 0; j < segments; j++) {
            // j / 10 picks the colour, so segments 0 to 9 take the first.
            int colour = k_bar_colours[j / 10 < 3 ? j / 10 : 3];
            int x = (86 + 3 * j - 1) * s;
            for (int y = 69 * s; y < 75 * s; y++)
                for (int dx = 0; dx < s; dx++) r_put_pixel_index(x + dx, y, colour);
        }
    }
}

// Takes the number as it is; drawing treats one out of range as button 0.
void hud_cd_panel_point_at(int button) { g_hud.cd.button = button; }

// Steps through 0 (off), 24, 48 and 72, then back to 0.
void hud_radar_zoom_step() { g_hud.radar_zoom = g_hud.radar_zoom < 72 ? g_hud.radar_zoom + 24 : 0; }

void hud_cd_panel_key(int key) {
    CdPanel &p = g_hud.cd;
    if (!p.open) return;
    if (key == KEY_RETURN || key == KEY_KP_ENTER) {
        p.flash = kFlashStart;
        const CfgVolume channel = channel_volume(p.channel);
        const int32_t volume = volume_of(channel);
        switch (p.button) {
        case 0: cd_panel_close(); break;
        // Stops at the first and last song instead of wrapping; the choice is heard once the panel
        // closes.
        case 2: p.song = p.song > 1 ? p.song - 1 : 1; break;
        case 3: p.song = p.song < kSongs ? p.song + 1 : kSongs; break;
        case 4: cfg_set_volume(channel, volume > kVolumeStep ? volume - kVolumeStep : 0); break;
        // Compares before adding, so the volume can't pass 32767: from 31743 up it goes straight
        // to the maximum.
        case 5: cfg_set_volume(channel, volume < kVolumeMax - kVolumeStep ? volume + kVolumeStep : kVolumeMax); break;
        case 6: p.channel = (p.channel + 1) % 3; break;
        default: break;
        }
    } else if (key == KEY_ESCAPE) {
        cd_panel_close();
    } else if (key == KEY_RIGHT) {
        p.button = p.button < kButtons - 1 ? p.button + 1 : kButtons - 1;
        // Ends the flash, or the newly chosen button would be drawn pressed.
        p.flash = 0.0f;
    } else if (key == KEY_LEFT) {
        p.button = p.button > 0 ? p.button - 1 : 0;
        p.flash = 0.0f;
    }
}

const char *const *hud_drawn_texts(int *count) {
    *count = HT_COUNT;
    return k_texts;
}

// The clock isn't part of g_hud, so one set by hud_use_clock stays.
void hud_reset_run() { g_hud = HudRun{}; }
