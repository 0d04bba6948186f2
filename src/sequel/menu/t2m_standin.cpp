// Stand-ins until the sequel's menus are built.  The two front ends say that
// they are not built yet; the services return at once with a neutral answer.
#include <cstdio>

#include "platform/settings.h"
#include "sequel/menu/t2m.h"

namespace {
uint8_t g_no_keys[128];  // never written: no key is down
}

void t2m_run_menu3d() { std::fprintf(stderr, "menu: the 3D menu of Tarvok 2 is not built yet\n"); }

int t2m_plain_menu() {
    std::fprintf(stderr, "menu: the plain menu of Tarvok 2 is not built yet\n");
    return 0;
}

T2League *t2m_league_get() { return nullptr; }
int t2m_menu_main() { return 0; }
uint8_t *t2m_key_table() { return g_no_keys; }
float t2m_frame_step() { return 0.02f; }
int t2m_clock_ticks() { return 0; }
void t2m_fill_screen(uint8_t) {}
void t2m_picture_release(GuestAddr) {}
void t2m_select_materials(GuestAddr, int) {}
void t2m_obj_show(GuestAddr) {}
int t2m_obj_hide(GuestAddr) { return 14; }
int t2m_is_high_res() { return g_geom.width == 640 && g_geom.height == 400; }
