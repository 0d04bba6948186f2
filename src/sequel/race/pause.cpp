// The pause panel with its CD player, and the attract presentation.
#include "sequel/race/pause.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/cdstream.h"
#include "platform/arith.h"
#include "platform/keys.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "render/draw2d.h"
#include "render/frame.h"
#include "render/text.h"
#include "sequel/race/host.h"
#include "sequel/race/hud.h"
#include "sequel/runtime/sound.h"
#include "world/font.h"
#include "world/material.h"

// Draws and steers two overlays on the race picture: the pause panel, whose CD player opens on top
// of its entry list, and the attract presentation. Drawing and keys are separate paths that meet
// in g_t2_show.pause: t2r_pause_open fills it, t2r_pause_key changes it, and t2r_pause_panel
// advances its blink clock and draws from it. The attract side is a phase machine in g_t2attract
// that t2r_attract_text advances by dt, and it tells the outside through g_t2_show.attract_leave
// when the race may be left.
T2AttractRun g_t2attract;

namespace {

// Crosses the whole range of 0x7FFF in about 0.7 s; a frame of 0.02 s moves the volume by 960.
constexpr float kVolumeRate = 100.0f * 480.0f;  // volume steps a second while a button is held
constexpr float kPressedShown = 20.0f;          // hundredths of a second a button shows pressed

// Every text and printf format the pause panel and the CD player hand the
// text drawers themselves (the entries are GAME.TXT's lines, the attract
// pages ATTRACT.TXT's); the faces' test walks the table
// (t2r_pause_drawn_texts).
enum PauseText {
    PT_TRACK,  // a CD track's number, its margin cut
    PT_CD,     // the volume row's label
    PT_FX,
    PT_COUNT
};
constexpr const char *k_texts[] = {"\x03%d", "CD", "FX"};
static_assert(sizeof k_texts / sizeof *k_texts == PT_COUNT, "a text for every name");

// x is a layout column, multiplied by t2r_hud_scale when drawn; pressed and normal are sprite
// numbers.
struct CdControl {
    int x, pressed, normal;
};
// Indexed by T2PausePanel::control, so the order must match the cases in cd_player_key. Controls 4
// and 5 share a column: moving between them swaps the picture in place.
constexpr CdControl kControls[T2_CD_CONTROLS] = {
    {59, 15, 11}, {83, 16, 12}, {113, 17, 13}, {137, 18, 14}, {167, 22, 20}, {167, 23, 21}, {217, 25, 24},
};

int keyboard_enter_held() {
    InpHeldKeys h{};
    inp_held_keys(&h);
    return h.enter;
}
int (*g_enter_held)() = keyboard_enter_held;

bool have_sprite(int n) { return n >= 0 && n < g_font.sprites_loaded; }
// Bit 5 of the blink clock: on for 0.32 s, off for 0.32 s.
bool blink_on(float clock) { return (f2i(clock) & 32) != 0; }
bool is_enter(int key) { return key == KEY_RETURN || key == KEY_KP_ENTER; }
int clamp_volume(int v) { return v < 0 ? 0 : v > T2_VOLUME_MAX ? T2_VOLUME_MAX : v; }

// The spacing is state of the font module, so it goes back to the default afterwards; otherwise
// the next text drawn would inherit it.
void text_spaced(int x, int y, const char *t, int set, int bank, int spacing) {
    if (set < 0 || set >= g_font.sets_loaded) return;
    font_set_spacing(spacing);
    font_draw_text(x, y, t, set, bank, 1);
    font_set_spacing(FONT_SPACING_DEFAULT);
}

// The whole 3D view, in layout rows.
void dim_view() { r_dim_rect(0, 0, 320, r_frame_extent().view_height / t2r_hud_row_scale()); }

// The race goes on, with the effects at the race record's volume again.
void pause_ends(T2PausePanel &p) {
    // Clearing both flags lets Escape inside the CD player end the whole pause instead of falling
    // back to the entry list.
    p.open = 0;
    p.cd_panel = 0;
    t2_fx_volume_fade(0.0f, 0);
}

// Frame pixels [x0, x1) x [y0, y1) in a palette colour, cut to the frame.
void fill_rect(int x0, int x1, int y0, int y1, int index) {
    const FrameExtent e = r_frame_extent();
    if (!g_fb.colour) return;
    // Cutting to the frame keeps the index below inside the buffers; a rectangle wholly outside
    // ends up empty and draws nothing.
    x0 = x0 < 0 ? 0 : x0;
    y0 = y0 < 0 ? 0 : y0;
    x1 = x1 > e.width ? e.width : x1;
    y1 = y1 > e.height ? e.height : y1;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const size_t i = (size_t)y * e.width + x;
            g_fb.colour[i] = trk_palette.colour[index & 255];
            if (g_fb.palette_index) g_fb.palette_index[i] = (int16_t)(index & 255);
        }
}

int entry_count(const T2PausePanel &p) {
    return p.entry_count < 0 ? 0 : p.entry_count > T2_PAUSE_ENTRIES ? T2_PAUSE_ENTRIES : p.entry_count;
}
// entries holds entry numbers, not rows, so leaving one out of the list does not shift the texts
// of those after it.
const char *entry_text(const T2PausePanel &p, int i) { return t2r_hud_text(34 + p.entries[i]); }

// The selected entry never vanishes: in one half of the blink it is drawn before the box is
// dimmed, like the others, and in the other half after it, at full brightness. Rows are 22 apart
// and centred as a block: with four entries they start at 58, 80, 102 and 124, in a box from 50 to
// 150.
void entry_list(const T2PausePanel &p) {
    const int n = entry_count(p);
    const bool lit = blink_on(p.blink);
    for (int i = 0; i < n; i++)
        if (i != p.selected || lit) font_center_line(102 - 11 * n + 22 * i, entry_text(p, i));
    r_dim_rect(80, 94 - 11 * n, 160, 22 * n + 12);
    if (!lit && p.selected >= 0 && p.selected < n) font_center_line(102 - 11 * n + 22 * p.selected, entry_text(p, p.selected));
}

void volume_bars(int volume) {
    const int bars = t2r_volume_bars(volume), s = t2r_hud_scale(), rs = t2r_hud_row_scale(), top = g_geom.top_offset;
    for (int i = 0; i < bars; i++) {
        // One layout unit wide in steps of three: at scale 2, bar 0 fills pixels 170 and 171.
        const int x = s * (85 + 3 * i);
        fill_rect(x, x + s, top + rs * 69, top + rs * 75, i < 10 ? 66 : i < 20 ? 33 : 12);
    }
}

void cd_player(T2PausePanel &p, float dt) {
    // Two more passes on top of the one in t2r_pause_panel, so that the entry list already drawn
    // recedes behind the player.
    dim_view();
    dim_view();
    if (have_sprite(10)) font_draw_sprite(t2r_hud_scale() * 28, t2r_hud_scale() * 40, 10);
    // Follows the disc while a track is current and otherwise keeps the last one, which gives
    // cd_play_pause something to start.
    if (const int now = cd_current_track(); now > 0) p.remembered_track = now;
    for (int t = p.first_track, i = 0; t >= 0 && t <= p.last_track; t++, i++) {
        if (t == p.remembered_track && !blink_on(p.blink)) continue;
        char num[16];
        std::snprintf(num, sizeof num, k_texts[PT_TRACK], t);
        // Ten numbers in the first row, the rest in the second: the thirteenth track (i = 12)
        // lands at column 90, row 85.
        text_spaced(64 + 13 * (i < 10 ? i : i - 10), i < 10 ? 78 : 85, num, 5, 4, 2);
    }
    const int c = p.control < 0 ? 0 : p.control >= T2_CD_CONTROLS ? T2_CD_CONTROLS - 1 : p.control;
    // Both times are on the blink clock, which runs at 100 a second, so a press shows for 0.2 s.
    const int button = p.blink < p.pressed_until ? kControls[c].pressed : kControls[c].normal;
    if (have_sprite(button)) font_draw_sprite(t2r_hud_scale() * kControls[c].x, t2r_hud_scale() * 97, button);
    if (c < 4) return;
    const int fx = p.volume_row != 0;
    // Volume changes here and not in cd_player_key because it depends on how long the key is held,
    // which a single key event cannot tell.
    if ((c == 4 || c == 5) && g_enter_held()) {
        const int step = f2i(kVolumeRate * dt);
        t2_volume_set(fx, clamp_volume(t2_volume_get(fx) + (c == 4 ? -step : step)));
        // Brings 0..0x7FFF to 0..255 and then to 0..1: 16384 becomes 128, about 0.5.
        if (!fx) cd_set_volume((float)(clamp_volume(t2_volume_get(0)) >> 7) / 255.0f);
    }
    text_spaced(64, 69, k_texts[fx ? PT_FX : PT_CD], 5, 2, 2);
    volume_bars(t2_volume_get(fx));
}

// Control 0: pause, resume or play the remembered track.
void cd_play_pause(const T2PausePanel &p) {
    // A running track is paused, and a paused one resumes only if it is still the remembered
    // track; in other cases the remembered track starts, unless it is 0.
    const int now = cd_current_track();
    if (now > 0 && !cd_is_paused())
        cd_set_paused(1);
    else if (now > 0 && now == p.remembered_track)
        cd_set_paused(0);
    else if (p.remembered_track != 0)
        cd_play(p.remembered_track, 1);
}

// Controls 2 and 3: the track before or after; it plays when one played.
void cd_step(T2PausePanel &p, int by) {
    const int t = p.remembered_track + by;
    if (t < p.first_track || t > p.last_track) return;
    // Read before anything changes, since it decides between playing the new track and only
    // selecting it.
    const bool playing = cd_current_track() > 0 && !cd_is_paused();
    p.remembered_track = t;
    if (playing)
        cd_play(t, 1);
    else
        cd_stop();
}

// The result is always 0: quitting is possible only from the entry list.
int cd_player_key(T2PausePanel &p, int key) {
    if (is_enter(key)) {
        p.pressed_until = p.blink + kPressedShown;
        switch (p.control) {
        case 0: cd_play_pause(p); break;
        case 2: cd_step(p, -1); break;
        case 3: cd_step(p, 1); break;
        case 6: p.volume_row ^= 1; break;
        default: break;  // 1 has no action; 4 and 5 act while Return is held
        }
    } else if (key == KEY_ESCAPE) {
        pause_ends(p);
    } else if (key == KEY_RIGHT) {
        // Stops at 6, the last row of kControls; there is no wrap at either end, unlike in the
        // entry list.
        if (p.control <= 5) p.control++;
    } else if (key == KEY_LEFT) {
        if (p.control > 0) p.control--;
    }
    return 0;
}

// Returns 1 only for the quit entry. Every entry but the CD player closes the panel before it
// acts.
int entry_key(T2PausePanel &p, int key) {
    const int n = entry_count(p);
    if (key == KEY_ESCAPE) {
        pause_ends(p);
    } else if (is_enter(key)) {
        if (p.selected < 0 || p.selected >= n) return 0;
        const int e = p.entries[p.selected];
        if (e == T2_PAUSE_CD) {
            p.cd_panel = 1;
            p.control = 0;
            p.blink = 0;
            return 0;
        }
        pause_ends(p);
        if (e == T2_PAUSE_AGAIN) t2r_restart_track();
        return e == T2_PAUSE_QUIT;
    } else if (n > 0 && key == KEY_DOWN) {
        p.selected = (p.selected + 1) % n;
    } else if (n > 0 && key == KEY_UP) {
        // Adding n - 1 instead of subtracting 1 keeps the remainder from going negative: from
        // entry 0 of 4 it gives 3.
        p.selected = (p.selected + n - 1) % n;
    }
    return 0;
}

// --- The attract presentation ---

void fill_frame(int index) {
    const FrameExtent e = r_frame_extent();
    fill_rect(0, e.width, 0, e.height, index);
}

// Where a title sprite comes to rest, in the units it is drawn in.
float resting_column(const SpriteHeader &s) {
    const int o = s.x_offset, w = s.width;
    // With offset 0 and width 200 this gives 220, used unscaled by title_sprite; the last formula
    // gives 60, which title_sprite multiplies by t2r_hud_scale.
    if (t2r_hud_is_640x400()) return (float)(320 - (((o + w) / 2) & ~1) - 2 * (o / 4));
    if (g_geom.scale == 2 && g_geom.vertical_divisor == 2) return (float)((320 - o / 2 - w / 2) / 2 - o / 4);
    return (float)((320 - o - w) / 2 - o / 2);
}

void title_sprite(T2AttractRun &a, float k, float dt) {
    fill_frame(0);
    // Phases 1 and 2 show sprites 110 and 111. If one is not loaded, the titles are skipped and
    // the white fade of phase 3 begins.
    const int n = 109 + a.phase;
    if (!have_sprite(n)) {
        a.phase = 3;
        a.timer = 1;
        return;
    }
    const float m = resting_column(g_font.sprites[n]);
    // Closes a fixed share of the remaining distance per unit of time: from 1000 towards 60 it
    // comes within 5 after about 1.3 s.
    a.sprite_x = k * (a.sprite_x - m) + m;
    if (t2r_hud_is_640x400())
        font_draw_sprite(f2i(a.sprite_x), 10, n);
    else
        font_draw_sprite(t2r_hud_scale() * f2i(a.sprite_x), t2r_hud_scale() * 10, n);
    // The caption and its three seconds wait until the sprite has nearly settled.
    if (!(std::fabs(a.sprite_x - m) < 5.0f)) return;
    const int line = a.phase - 1;
    if (line < g_t2_host.attract_count) font_center_line(165, g_t2_host.attract[line]);
    if (a.timer + dt > 3.0f) {
        a.timer = 0;
        a.sprite_x = t2r_hud_is_640x400() ? 1280.0f : 640.0f;
        a.phase++;
        if (a.phase == 3) a.timer = 1;
    } else {
        a.timer += dt;
    }
}

// Anything outside the loaded lines counts as a break, so the loop in attract_pages ends even
// without a closing '#'.
bool page_break(int line) {
    const int n = g_t2_host.attract_count < T2_ATTRACT_LINES ? g_t2_host.attract_count : T2_ATTRACT_LINES;
    return line < 0 || line >= n || g_t2_host.attract[line][0] == '#';
}

void attract_pages(T2AttractRun &a, float dt) {
    font_center_sprite(4, 113);
    // For a second between pages only the centred sprite is drawn.
    if (a.hold > 0) {
        a.hold -= dt;
        return;
    }
    if (page_break(a.cursor)) {
        // An empty page, or the texts' end: the presentation ends.
        a.phase = 5;
        t2r_attract_ask_leave();
        return;
    }
    int end = a.cursor;
    for (; !page_break(end); end++) font_center_line(100 + 16 * (end - a.cursor), g_t2_host.attract[end]);
    // The timer falls from 1, so a page stands for four seconds.
    a.timer -= 0.25f * dt;
    if (a.timer <= 0) {
        a.cursor = end + 1;
        a.timer = 1;
        a.hold = 1;
    }
}

}  // namespace

int t2r_volume_bars(int volume) { return clamp_volume(volume) / 1024; }

void t2r_pause_use_enter_held(int (*held)()) { g_enter_held = held ? held : keyboard_enter_held; }

int t2r_pause_is_open() { return g_t2_show.pause.open; }

void t2r_pause_open(int race_again, int first_cd_track, int last_cd_track) {
    T2PausePanel &p = g_t2_show.pause;
    // Starting from a fresh record puts the selection and CD player back to their defaults at
    // every opening.
    p = T2PausePanel{};
    p.first_track = first_cd_track;
    p.last_track = last_cd_track;
    p.entries[p.entry_count++] = T2_PAUSE_RESUME;
    if (race_again) p.entries[p.entry_count++] = T2_PAUSE_AGAIN;
    // A last track of 0 means there is nothing to play, so the CD entry is left out.
    if (p.last_track != 0) p.entries[p.entry_count++] = T2_PAUSE_CD;
    p.entries[p.entry_count++] = T2_PAUSE_QUIT;
    p.open = 1;
}

int t2r_attract_leave_state() { return g_t2_show.attract_leave; }

void t2r_attract_ask_leave() {
    // Only 0 becomes 1, so asking again cannot undo a leave already granted as 2.
    if (g_t2_show.attract_leave == 0) g_t2_show.attract_leave = 1;
}

void t2r_pause_panel(float dt) {
    T2PausePanel &p = g_t2_show.pause;
    const int saved_top = g_geom.top_offset;
    // The panel's rows count from the top of the frame; the offset is shared geometry and is
    // restored before returning.
    geom_set_top_offset(0);
    p.blink += 100.0f * dt;
    if (!p.cd_panel) t2_fx_volume_fade(dt, 1);
    dim_view();
    entry_list(p);
    if (p.cd_panel) cd_player(p, dt);
    geom_set_top_offset(saved_top);
}

int t2r_pause_key(int key) {
    T2PausePanel &p = g_t2_show.pause;
    if (!p.open) return 0;
    return p.cd_panel ? cd_player_key(p, key) : entry_key(p, key);
}

int t2r_attract_text(float dt) {
    T2AttractRun &a = g_t2attract;
    int &leave = g_t2_show.attract_leave;
    const int saved_top = g_geom.top_offset;
    geom_set_top_offset(g_geom.tall_rows ? 8 : 0);
    // The exponent scales with dt, so the slide takes the same time at any frame rate: 0.925 at
    // 0.02 s, about 0.856 at 0.04 s.
    const float k = (float)std::pow(0.925, 50.0 * dt);
    if (a.phase == 0) {
        fill_frame(0);
        a.phase = 1;
        a.cursor = 2;
        a.sprite_x = t2r_hud_is_640x400() ? 2000.0f : 1000.0f;
        a.hold = 0;
    }
    if (a.phase == 1 || a.phase == 2) {
        title_sprite(a, k, dt);
    } else if (a.phase == 3) {
        font_center_sprite(4, 113);
        // The timer runs from 1 to 0 in about 0.83 s, so the white clears off the picture.
        r_fade_frame(0xFFFFFFFFu, a.timer);
        if (!a.cd_started) {
            a.cd_started = 1;
            t2_cd_track_update();
        }
        a.timer -= 1.2f * dt;
        if (a.timer < 0) {
            a.timer = 1;
            a.hold = 0;
            a.phase = 4;
        }
    } else if (a.phase == 4) {
        attract_pages(a, dt);
    }
    if (a.fade > 0) r_fade_frame(0xFF000000u, a.fade < 1 ? a.fade : 1.0f);
    // Leaving is granted at once during the titles, waits while the white fade of phase 3 runs,
    // and from phase 4 on comes after half a second of fading to black. A request made by
    // attract_pages in this same call is already handled here.
    if (leave == 1) {
        if (a.phase <= 2) {
            leave = 2;
        } else if (a.phase >= 4) {
            a.fade += 2.0f * dt;
            if (a.fade >= 1) leave = 2;
        }
    }
    geom_set_top_offset(saved_top);
    return a.phase;
}

const char *const *t2r_pause_drawn_texts(int *count) {
    *count = PT_COUNT;
    return k_texts;
}

void t2r_pause_reset_run() { g_t2attract = T2AttractRun{}; }
