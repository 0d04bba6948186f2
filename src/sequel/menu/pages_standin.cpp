// Stand-ins for the menu pages that are not built yet: each says so in one
// line and ends the menu (as leaving the game from the title page does), so
// that the page loop never spins on a page that does nothing.
#include <cstdio>

#include "sequel/menu/pages.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"

namespace {
void not_built(const char *page) {
    std::fprintf(stderr, "menu: the %s page is not built yet; the menu ends\n", page);
    t2_wr_i32(T2_MENU_ON_ADDR, 0);
    t2_wr_i32(T2_PAGE_NEXT_ADDR, 0);
}
}  // namespace

void t2m_page_league_next_race() { not_built("league next race"); }
void t2m_page_records() { not_built("records and replays"); }
void t2m_page_league_choice() { not_built("league choice"); }
void t2m_page_standings() { not_built("standings"); }
