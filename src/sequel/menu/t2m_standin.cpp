// Stand-ins until the sequel's menus are built: the two front ends say that
// they are not built yet.
#include <cstdio>

#include "sequel/menu/t2m.h"

void t2m_run_menu3d() { std::fprintf(stderr, "menu: the 3D menu of Tarvok 2 is not built yet\n"); }

int t2m_plain_menu() {
    std::fprintf(stderr, "menu: the plain menu of Tarvok 2 is not built yet\n");
    return 0;
}

T2League *t2m_league_get() { return nullptr; }
int t2m_menu_main() { return 0; }
