// The menu's 3D choreography: camera moves with their ease, the letters'
// layout, flight, bobbing and flips, the turning rows, the initials wheel
// and the title slide.
#include "frontend/menu3d.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/arith.h"
#include "render/text.h"
#include "world/font.h"
#include "world/scene.h"

// Animates the menu from one shared state, g_menu3d: enter functions place the camera and the
// items, step functions advance them by dt seconds, and draw functions hand the result to the
// renderer. On the letter screen menu_letters_prepare runs before menu_letters_step in each frame;
// the first notices changed texts, the second flies, flips and bobs the letters. The letter screen
// and the initials wheel share one letters array, so entering the wheel wipes the page layout. The
// steps for letters, rows and wheel already move the camera, and a second menu_camera_step in the
// same frame would double its speed.
Menu3D g_menu3d;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kWheelPitch = 2.1991148f;    // the wheel's letters lying back
// This is -pi/5, the pitch menu_camera_wheel gives the camera; kWheelPitch lies 0.9 pi away, so a
// flip between the two takes about 0.23 s at kFlipSpeed.
constexpr float kWheelFacing = -0.6283185f;  // the letter facing the camera
constexpr float kFlipSpeed = 4.0f * kPi;     // radians a second
constexpr float kDrawReach = 60000.0f;

// Start x, start height, start y, spin x, spin height of the next layouts.
constexpr int k_scatter[8][5] = {
    {200, 200, -4500, 1000, 1000}, {3000, -3000, 1500, 200, 800}, {1000, 1000, -8000, 3000, 3000},
    {3000, 0, 5000, 0, 0},         {2000, 50, 4500, 0, 0},        {0, 0, -10500, 500, 800},
    {-2000, 2000, 3500, 0, 0},     {50, 5000, 4500, 3000, 3000},
};

// Lands exactly on target instead of overshooting, which lets menu_letters_step compare a pitch
// with kPi by equality. The step must not be negative.
float toward(float v, float target, float step) {
    if (v < target) return v + step > target ? target : v + step;
    if (v > target) return v - step < target ? target : v - step;
    return v;
}

// Start, target and current position are made equal and blend and roll become 0, so the camera
// rests here until a move function sets a target and a blend of 1.
void camera_clear(float pitch, float x, float height, float y, float yaw, float speed, int ease) {
    MenuCamera c{};
    c.pitch = pitch;
    c.start_x = c.target_x = c.x = x;
    c.start_height = c.target_height = c.height = height;
    c.start_y = c.target_y = c.y = y;
    c.start_yaw = c.target_yaw = c.yaw = yaw;
    c.speed = speed;
    c.ease = ease;
    g_menu3d.cam = c;
}

// Starting from the current pose rather than the old target keeps the picture from jumping when a
// new move interrupts one still running.
void camera_start_from_current() {
    MenuCamera &c = g_menu3d.cam;
    c.start_x = c.x;
    c.start_height = c.height;
    c.start_y = c.y;
    c.start_yaw = c.yaw;
}

void draw_drawable(Drawable &d, const CameraPose *pose) {
    r_draw_object(&d, -1, 0, pose);
    r_draw_object(&d, -1, 1, pose);
}

}  // namespace

const char *menu_item_text(const MenuItem &item, const MenuTexts &texts) {
    // The setting is read through the pointer on each call, so a changed value gives another text,
    // hence another page signature and a new layout.
    int line = item.line + (item.value ? *item.value : 0);
    if (line < 0 || line >= MENU_TEXT_SLOTS) return "";
    return texts[line];
}

// --- Camera ---

void menu_camera_step(float dt) {
    MenuCamera &c = g_menu3d.cam;
    float t = c.blend;
    // The blend runs from 1 down to 0, so the 4th power makes a fast start and a slow arrival: at
    // blend 0.5 only 0.0625 of the way is left.
    if (c.ease) t = t * t * t * t;
    float d = c.start_yaw - c.target_yaw;
    // Brings the difference into -pi..pi so the camera turns the short way. From wheel letter 25
    // to letter 0 it is 6.04, which becomes -0.24: one letter's step instead of nearly a full
    // circle.
    for (int i = 0; i < ARITH_WRAP_LIMIT && d > kPi; i++) d -= kTwoPi;
    for (int i = 0; i < ARITH_WRAP_LIMIT && d < -kPi; i++) d += kTwoPi;
    c.x = c.target_x + (c.start_x - c.target_x) * t;
    c.height = c.target_height + (c.start_height - c.target_height) * t;
    c.y = c.target_y + (c.start_y - c.target_y) * t;
    c.yaw = c.target_yaw + d * t;
    // The pose above uses the blend from before this decrease, so a move's first frame shows its
    // start, and the exact target appears one step after the blend reaches 0.
    if (c.blend != 0.0f) {
        c.blend -= dt * c.speed;
        if (c.blend < 0.0f) {
            c.blend = 0.0f;
            c.start_yaw = c.target_yaw;
            c.start_x = c.target_x;
            c.start_height = c.target_height;
            c.start_y = c.target_y;
        }
    }
}

CameraPose menu_camera_pose() {
    const MenuCamera &c = g_menu3d.cam;
    CameraPose p;
    p.x = c.x;
    p.y = c.y;
    p.height = c.height;
    // The menu's yaw 0 looks toward smaller y, where the letters and rows stand; the renderer's
    // pose counts its yaw a quarter turn apart.
    p.yaw = c.yaw - kHalfPi;
    p.pitch = c.pitch;
    p.roll = c.roll;
    return p;
}

void menu_camera_letter_screen() { camera_clear(0.0f, 0.0f, 0.0f, 4100.0f, 0.0f, 0.6f, 1); }
void menu_camera_car_row(int car_index) {
    camera_clear(-kPi / 8.0f, -4000.0f * (float)car_index, 500.0f, 4100.0f, 0.0f, 0.95f, 1);
}
void menu_camera_track_row(int track_index) {
    camera_clear(-kPi / 5.0f, -40000.0f * (float)track_index, 4800.0f, 13000.0f, 0.0f, 0.95f, 1);
}
// The camera stands at radius 4500 on the same ray as the letter at radius 3500, turned to face
// it. Letter 0 gives x 0, y 4500, yaw 0; letter 13 is opposite, at y -4500 with yaw pi. Speed 8
// without ease makes a turn last 0.125 s.
void menu_camera_wheel(int wheel_letter) {
    const float a = -(float)wheel_letter * kTwoPi / 26.0f;
    camera_clear(-kPi / 5.0f, 4500.0f * std::sin(a), 1800.0f, 4500.0f * std::cos(a), -a, 8.0f, 0);
}

// Only x gets a new target; height, y, yaw, speed and ease stay as the row's camera setup left
// them, so that setup must come first.
void menu_camera_row_move(float target_x) {
    camera_start_from_current();
    g_menu3d.cam.target_x = target_x;
    g_menu3d.cam.blend = 1.0f;
}

void menu_camera_wheel_move(int wheel_letter) {
    MenuCamera &c = g_menu3d.cam;
    const float a = -(float)wheel_letter * kTwoPi / 26.0f;
    camera_start_from_current();
    c.target_x = 4500.0f * std::sin(a);
    c.target_height = 1800.0f;
    c.target_y = 4500.0f * std::cos(a);
    c.target_yaw = -a;
    c.blend = 1.0f;
}

// Backs the camera away to y 20000 in about 1.7 s, with the ease still set by the letter screen.
// The roll starts at half a turn and is advanced only by menu_camera_leave_frame, since
// menu_camera_step leaves it alone.
void menu_camera_leave_letters() {
    MenuCamera &c = g_menu3d.cam;
    c.speed = 0.6f;
    c.roll = -kPi;
    camera_start_from_current();
    c.target_y = 20000.0f;
    c.blend = 1.0f;
}

void menu_camera_leave_frame(float dt) {
    menu_camera_step(dt);
    g_menu3d.cam.roll += kPi * dt;
}

// --- Letter screen ---

float menu_letter_home_height(int i, int count) {
    // The seven-item page (the options) steps by 640 with real division in
    // double (integer division, or floats, would give uneven rows).
    if (count == 7) return (float)(2080 - f2i(((10.0 * i) / 6.0 + 2.0) * 384.0));
    // Centres the rows on height -608 for any count: three items stand at 160, -608 and -1376. The
    // seven-item rows run from 1312 to -2528 around the same centre.
    return (float)(384 * count - 992 - 768 * i);
}

void menu_layout_letters(const MenuItem *items, int count, int selected, int fresh, const MenuTexts &texts) {
    Menu3D &m = g_menu3d;
    std::memset(m.letters, 0, sizeof m.letters);
    const int *row = k_scatter[m.scatter_row & 7];
    float sx = (float)row[0], sy = (float)row[1];
    int used = 0;
    for (int i = 0; i < count; i++) {
        const float home_height = menu_letter_home_height(i, count);
        const char *text = menu_item_text(items[i], texts);
        const int len = (int)std::strlen(text);
        if (len <= 0 || used >= MENU_LETTERS) continue;
        // Centres the text on x 0, and each further letter goes 640 toward smaller x. Five letters
        // give 4608 - 3328 = 1280, so they stand at 1280, 640, 0, -640 and -1280.
        float home_x = (float)(4608 - (int)std::floor((9856.0 - 640.0 * len) / 2.0));
        for (int k = 0; k < len && used < MENU_LETTERS; k++) {
            const int c = (unsigned char)text[k];
            // Only codes 32..127 have a glyph here; the first other character ends the item's
            // text, though the centring counted the full length.
            if (c < 32 || c > 127) break;
            MenuLetter &l = m.letters[used++];
            l.active = 1;
            l.item = i;
            l.glyph = c - 32;
            l.not_selected = i != selected;
            l.home_x = home_x;
            l.home_height = home_height;
            l.home_y = 0.0f;
            // A zero in the scatter table means the letter starts at its own home coordinate; with
            // both zero the whole page flies in along y only.
            l.start_x = sx != 0.0f ? (float)f2i(sx) : home_x;
            l.start_height = sy != 0.0f ? (float)f2i(sy) : home_height;
            l.start_y = (float)row[2];
            l.spin_x = (float)row[3];
            l.spin_height = (float)row[4];
            l.progress = 1.0f;
            l.progress_speed = 1.0f;
            l.pitch = i == selected ? 0.0f : kPi;
            // A layout that is not fresh replaces letters caught in mid-flip: they are already
            // home, and the selected item starts edge-on at pi/2 so its turn to 0 carries on from
            // there.
            if (!fresh) {
                l.progress = 0.0f;
                if (i == selected) l.pitch = kHalfPi;
            }
            // Rotates the start point by about 0.09 radians per letter, so the letters come from
            // an arc rather than from one spot.
            const float nx = (float)f2i(sx * 0.9959527f - sy * 0.08987855f);
            const float ny = (float)f2i(sy * 0.9959527f + sx * 0.08987855f);
            sx = nx;
            sy = ny;
            home_x -= 640.0f;
        }
    }
    // Each layout takes the next of the eight scatter rows, then begins again at the first.
    m.scatter_row = (m.scatter_row + 1) & 7;
}

void menu_page_signature(const MenuItem *items, int count, const MenuTexts &texts, char *out, int size) {
    int n = 0;
    out[0] = 0;
    for (int i = 0; i < count && n < size - 1; i++) {
        // snprintf returns the length it wanted, so n may pass size - 1 on a cut text; the loop
        // condition then stops before size - n could go negative. The size must be at least 1.
        int k = std::snprintf(out + n, (size_t)(size - n), "%s%s", i ? "|" : "", menu_item_text(items[i], texts));
        if (k < 0) break;
        n += k;
    }
}

void menu_letters_enter() {
    menu_camera_letter_screen();
    // Page -1 makes the next menu_letters_prepare lay out at once even if the signature is
    // unchanged, which is needed after the wheel has overwritten the letters.
    g_menu3d.layout_page = -1;
    g_menu3d.relayout_pending = 0;
}

void menu_letters_prepare(int page, const MenuItem *items, int count, int selected, int at_once,
                          const MenuTexts &texts) {
    Menu3D &m = g_menu3d;
    char sig[MENU_SIGNATURE_MAX];
    menu_page_signature(items, count, texts, sig, sizeof sig);
    // The selection is not part of the signature, so moving it causes no new layout;
    // menu_letters_step just flips the letters of the two items.
    if (std::strcmp(sig, m.signature) == 0 && m.layout_page != -1) return;
    if (m.layout_page == -1 || at_once) {
        menu_layout_letters(items, count, selected, 1, texts);
        m.layout_page = page;
        std::memcpy(m.signature, sig, sizeof sig);
        m.relayout_pending = 0;
    } else {
        m.relayout_pending = 1;
    }
}

void menu_letters_step(float dt, int page, const MenuItem *items, int count, int selected, const MenuTexts &texts) {
    Menu3D &m = g_menu3d;
    m.phase += 3.0f * kPi * dt;
    // At 8 pi both waves have done whole turns, four at full phase and one at phase / 4, so going
    // back to 0 causes no visible jump.
    if (m.phase > 8.0f * kPi) m.phase = 0.0f;
    bool due = false, turning = false;
    for (MenuLetter &l : m.letters) {
        if (!l.active) continue;
        const float p = l.progress;
        // Progress falls from 1 to 0 during the flight. At 1 this is 1 and the letter is at its
        // start point, plus spin_x in x; at 0 both the swirl and the offset vanish and it sits
        // exactly at home.
        const float e = 1.0f - std::cos(p * kHalfPi);
        const float s = std::sin(p * kTwoPi), c = std::cos(p * kTwoPi);
        const bool sel = l.item == selected;
        l.not_selected = !sel;
        l.x = l.home_x + c * l.spin_x * p + (l.start_x - l.home_x) * e;
        l.height = l.home_height + s * l.spin_height * p + (l.start_height - l.home_height) * e;
        const float depth = l.home_y + (l.start_y - l.home_y) * e;
        // The constant is 1/4160, so 4160 units of height make half a wave. The selected item's
        // letters leave out the x term and bob together at a quarter of the speed, while the
        // others ripple along the row.
        const float q = (l.height + 2080.0f) * 0.0002403846f * kPi;
        if (sel)
            l.y = depth + 150.0f * std::sin(q + kPi + m.phase / 4.0f);
        else
            l.y = depth + 150.0f * std::sin(q + (l.x + 4608.0f) * 0.0001085069f * kTwoPi + m.phase);
        if (p != 0.0f) l.progress = p - l.progress_speed * dt < 0.0f ? 0.0f : p - l.progress_speed * dt;
        // Before a new layout all letters turn toward pi. The selected ones pass pi/2 after about
        // 0.125 s, and edge-on is the moment to exchange the texts.
        if (m.relayout_pending) {
            if (l.pitch != kPi) {
                turning = true;
                l.pitch = toward(l.pitch, kPi, kFlipSpeed * dt);
                if (l.pitch > kHalfPi) due = true;
            }
        } else {
            l.pitch = toward(l.pitch, sel ? 0.0f : kPi, kFlipSpeed * dt);
        }
    }
    // With every letter already at pi (or none at all) nothing could ever
    // pass pi/2: the new layout is due at once.
    if (m.relayout_pending && (due || !turning)) {
        menu_layout_letters(items, count, selected, 0, texts);
        m.layout_page = page;
        // Stores the signature of the items just laid out, so the next menu_letters_prepare finds
        // a match and does not ask for another flip.
        menu_page_signature(items, count, texts, m.signature, sizeof m.signature);
        m.relayout_pending = 0;
    }
    menu_camera_step(dt);
}

void menu_draw_letters(const CameraPose *pose, Mesh *letter_mesh) {
    if (!letter_mesh) return;
    for (const MenuLetter &l : g_menu3d.letters) {
        // Wheel letters stay hidden until their delay has run out; page letters have no delay_flag
        // and are drawn straight away.
        if (!l.active || (l.delay_flag && l.delay > 0.0f)) continue;
        Drawable d{};
        d.mesh = letter_mesh;
        d.x = l.x;
        d.y = l.y;
        d.height = l.height;
        d.heading = l.heading;
        d.pitch = -l.pitch;
        d.radius = kDrawReach;
        // One mesh serves every letter; the animation word picks the glyph.
        d.animation = l.glyph * 862 + 550;
        draw_drawable(d, pose);
    }
}

// --- Titles ---

void menu_title_enter(int w14, int w15, int scale) {
    const int s = scale < 1 ? 1 : scale;
    g_menu3d.title_x15 = (float)((320 - w15 / s) / 2 - 400);
    g_menu3d.title_x14 = (float)((320 - w14 / s) / 2 - 800);
}

void menu_title_slide(float dt, int w14, int w15, int scale) {
    const int s = scale < 1 ? 1 : scale;
    const float c15 = (float)((320 - w15 / s) / 2), c14 = (float)((320 - w14 / s) / 2);
    Menu3D &m = g_menu3d;
    if (m.title_x15 < c15) m.title_x15 = m.title_x15 + 350.0f * dt > c15 ? c15 : m.title_x15 + 350.0f * dt;
    if (m.title_x14 < c14) m.title_x14 = m.title_x14 + 700.0f * dt > c14 ? c14 : m.title_x14 + 700.0f * dt;
}

void menu_title_draw(int sprite_count, int scale) {
    // Sprite 14 exists only with at least 15 sprites and sprite 15 only with at least 16, so each
    // is checked before its draw.
    if (sprite_count < 15) return;
    if (sprite_count > 15) font_draw_sprite(scale * f2i(g_menu3d.title_x15 + 4.0f), 0, 15);
    font_draw_sprite(scale * f2i(g_menu3d.title_x14), 16 * scale, 14);
}

// --- Rows ---

void menu_rows_step(float dt) {
    Menu3D &m = g_menu3d;
    // A car turns once in 4 s, a track once in 8 s.
    m.car_turn += kHalfPi * dt;
    if (m.car_turn >= kTwoPi) m.car_turn = 0.0f;
    m.track_turn += kPi / 4.0f * dt;
    if (m.track_turn >= kTwoPi) m.track_turn = 0.0f;
    menu_camera_step(dt);
}

void menu_draw_car_row(const CameraPose *pose, const MenuRowModels &models, int car_index) {
    // Stops at 16, the size of the model arrays, and draws no more than two neighbours on either
    // side of the chosen car.
    for (int k = 0; k < models.car_count && k < 16; k++) {
        if (!models.car_mesh[k] || k < car_index - 2 || k > car_index + 2) continue;
        Drawable d{};
        d.mesh = models.car_mesh[k];
        d.motion = &g_menu3d.motion;
        d.x = -4000.0f * (float)k;
        d.y = 2900.0f;
        d.heading = g_menu3d.car_turn;
        d.pitch = -0.0f;
        d.radius = kDrawReach;
        d.animation = models.car_word[k];
        draw_drawable(d, pose);
    }
}

void menu_draw_track_row(const CameraPose *pose, const MenuRowModels &models, int track_index) {
    for (int k = 0; k < 12; k++) {
        // Twelve places share six maps: places 6..11 show the maps of 0..5 again.
        Mesh *mesh = models.map_mesh[k % 6];
        if (!mesh || k < track_index - 1 || k > track_index + 1) continue;
        Drawable d{};
        d.mesh = mesh;
        d.x = -40000.0f * (float)k;
        d.y = 2900.0f;
        d.heading = g_menu3d.track_turn;
        d.pitch = -0.0f;
        d.radius = kDrawReach;
        d.animation = 0x6000;
        draw_drawable(d, pose);
    }
}

// --- Initials wheel ---

void menu_wheel_enter(int wheel_letter) {
    menu_camera_wheel(wheel_letter);
    Menu3D &m = g_menu3d;
    std::memset(m.letters, 0, sizeof m.letters);
    for (int k = 0; k < MENU_WHEEL_LETTERS; k++) {
        const float a = -(float)k * kTwoPi / 26.0f;
        MenuLetter &l = m.letters[k];
        l.active = 1;
        l.item = k;
        // Glyphs are character codes less 32, so 33 is 'A' and the 26 letters run to 'Z'.
        l.glyph = 33 + k;
        l.not_selected = 1;
        l.delay_flag = 1;
        l.bounce_state = 1;
        l.pitch = kWheelPitch;
        l.heading = -a;
        l.x = 3500.0f * std::sin(a);
        l.y = 3500.0f * std::cos(a);
        l.home_height = 160.0f;
        // The letters drop one after another, the last one a full second after the first.
        l.delay = 0.04f * (float)k;
        l.bounce_top = k % 2 == 0 ? 2560.0f : 3060.0f;
        l.progress = 0.0f;
    }
}

void menu_wheel_step(float dt, int wheel_letter) {
    for (int k = 0; k < MENU_WHEEL_LETTERS; k++) {
        MenuLetter &l = g_menu3d.letters[k];
        l.not_selected = k != wheel_letter;
        if (l.delay - dt >= 0.0f) {
            l.delay -= dt;
            // A waiting letter skips the flip below as well as the fall.
            continue;
        }
        l.delay = 0.0f;
        float t = l.progress;
        // With t squared the fall speeds up like gravity: t 0 is the top of the bounce, t 1 the
        // home height. A fall takes 0.4 s and a rise 0.5 s.
        l.height = l.bounce_top + (l.home_height - l.bounce_top) * t * t;
        if (l.bounce_state >= 1) {
            t += 2.5f * dt;
            if (t > 1.0f) {
                l.bounce_state = 0;
                // Each landing cuts the top to 0.4 of its height: 2560 becomes 1024, then about
                // 410, then about 164. The fourth landing gives about 65, below the home height of
                // 160, so the letter comes to rest there.
                l.bounce_top = (float)f2i(l.bounce_top * 0.4f);
                t = 1.0f;
                if (l.bounce_top < l.home_height) {
                    l.bounce_state = -1;
                    l.bounce_top = l.home_height;
                }
            }
        } else if (l.bounce_state == 0) {
            t -= 2.0f * dt;
            if (t < 0.0f) {
                t = 0.0f;
                l.bounce_state = 1;
            }
        }
        l.progress = t;
        l.pitch = toward(l.pitch, k == wheel_letter ? kWheelFacing : kWheelPitch, kFlipSpeed * dt);
    }
    menu_camera_step(dt);
}

// Also puts back the first scatter row and layout_page -1, so a new run begins with the same
// flight and a fresh layout.
void menu3d_reset_run() { g_menu3d = Menu3D{}; }
