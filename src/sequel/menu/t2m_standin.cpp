// Stand-ins until the plain menu is built: it says that it is not built yet.
#include <cstdio>

#include "sequel/menu/t2m.h"

int t2m_plain_menu() {
    std::fprintf(stderr, "menu: the plain menu of Tarvok 2 is not built yet\n");
    return 0;
}

T2League *t2m_league_get() { return nullptr; }
