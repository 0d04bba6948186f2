// The menu's 3D items: the menu camera and its easing, the flying letters of
// the letter screen, the turning car and track rows, the initials wheel and
// the sliding title sprites.
#pragma once

#include <cstdint>

#include "render/object.h"
#include "render/render.h"
#include "world/text.h"

struct Mesh;

constexpr int MENU_LETTERS = 96;
constexpr int MENU_TEXT_SLOTS = 68;  // MENU.TXT's 60 lines and the program's own 8
constexpr int MENU_FILE_LINES = 60;
constexpr int MENU_WHEEL_LETTERS = 26;
constexpr int MENU_SIGNATURE_MAX = 12 * TXT_SLOT_SIZE;

using MenuTexts = char[MENU_TEXT_SLOTS][TXT_SLOT_SIZE];

// One menu entry.
struct MenuItem {
    int32_t line;      // the MENU.TXT line shown; with a value, line + value
    int32_t enabled;   // 0: shown but cannot be chosen
    int32_t *value;    // the setting the item changes, or null
    int32_t max;       // the value runs 0..max
};

struct MenuCamera {
    float pitch, roll;
    float start_yaw, target_yaw;
    float start_x, start_height, start_y;
    float target_x, target_height, target_y;
    float blend;  // 1 at the start of a move, 0 at its end
    float speed;  // blend lost per second
    int32_t ease; // 1: the blend goes in to the 4th power
    float x, height, y, yaw;
};

struct MenuLetter {
    int32_t active;
    int32_t item;
    int32_t glyph;  // character code - 32
    int32_t not_selected;
    int32_t delay_flag;
    int32_t bounce_state;  // wheel: 1 falling, 0 rising, -1 at rest
    float pitch;
    float heading;
    float start_x, start_height, start_y;
    float home_x, home_height, home_y;
    float spin_x, spin_height;
    float progress;
    float progress_speed;
    float delay;
    float bounce_top;
    float x, height, y;
};

struct Menu3D {
    MenuCamera cam{};
    MenuLetter letters[MENU_LETTERS]{};
    int32_t scatter_row = 0;
    float phase = 0;
    float car_turn = 1.5707964f;
    float track_turn = 1.5707964f;
    int32_t layout_page = -1;
    char signature[MENU_SIGNATURE_MAX] = {};
    int32_t relayout_pending = 0;
    float title_x14 = 0, title_x15 = 0;
    PartMotion motion{};  // shared by every car of the row
};

extern Menu3D g_menu3d;

// The item's text: line + value, empty outside the table.
const char *menu_item_text(const MenuItem &item, const MenuTexts &texts);

// --- Camera ---
void menu_camera_step(float dt);
CameraPose menu_camera_pose();
void menu_camera_letter_screen();
void menu_camera_car_row(int car_index);
void menu_camera_track_row(int track_index);
void menu_camera_wheel(int wheel_letter);
// A Left/Right move along a row to x, and the wheel's turn to a letter.
void menu_camera_row_move(float target_x);
void menu_camera_wheel_move(int wheel_letter);
// The start of the letter screen's fade-out, and one frame of it.
void menu_camera_leave_letters();
void menu_camera_leave_frame(float dt);

// --- Letter screen ---
// The home height of item i of a page of `count` items.
float menu_letter_home_height(int i, int count);
void menu_layout_letters(const MenuItem *items, int count, int selected, int fresh, const MenuTexts &texts);
// The page's signature (its item texts joined by '|').
void menu_page_signature(const MenuItem *items, int count, const MenuTexts &texts, char *out, int size);
// Per frame before the steps: lays the page out on a new signature (at once
// on the screen's first frame or in a scripted picture, else after the flip).
void menu_letters_prepare(int page, const MenuItem *items, int count, int selected, int at_once,
                          const MenuTexts &texts);
void menu_letters_step(float dt, int page, const MenuItem *items, int count, int selected, const MenuTexts &texts);
void menu_draw_letters(const CameraPose *pose, Mesh *letter_mesh);
void menu_letters_enter();

// --- Titles ---
void menu_title_enter(int w14, int w15, int scale);
void menu_title_slide(float dt, int w14, int w15, int scale);
void menu_title_draw(int sprite_count, int scale);

// --- Rows ---
void menu_rows_step(float dt);
struct MenuRowModels {
    Mesh *car_mesh[16];    // per car, null when its model is not loaded
    int32_t car_word[16];  // per car, the animation word
    int32_t car_count;
    Mesh *map_mesh[6];     // AMAP1..6, null when not loaded
};
void menu_draw_car_row(const CameraPose *pose, const MenuRowModels &m, int car_index);
void menu_draw_track_row(const CameraPose *pose, const MenuRowModels &m, int track_index);

// --- Initials wheel ---
void menu_wheel_enter(int wheel_letter);
void menu_wheel_step(float dt, int wheel_letter);

void menu3d_reset_run();
