/*
 * Fills the static tables the pages read and runs a test's code inside t2_menu_run, so that an
 * exit taken deep in that code comes back to the test as a result word.
 */
#include "menu_fixture.h"

#include "sequel/menu/resources.h"

void MenuTest::write_tables() {
    t2m_write_resource_lists();
    const int32_t order[T2_MENU_TRACKS] = {0, 2, 3, 4, 5, 1, 6};
    for (int k = 0; k < T2_MENU_TRACKS; k++) t2_wr_i32(T2_TRACK_ORDER_ADDR + 4 * (GuestAddr)k, order[k]);
}

namespace {

struct MenuCall {
    const std::function<void()> *f;
    int returned;
};

void call(void *ctx) {
    MenuCall *c = (MenuCall *)ctx;
    (*c->f)();
    // Not reached when an exit cuts f short, so returned stays 0 and in_menu sets *left to 1.
    c->returned = 1;
}

}  // namespace

int MenuTest::in_menu(const std::function<void()> &f, int *left, int *quit) {
    MenuCall c{&f, 0};
    int q = 0;
    const int word = t2_menu_run(call, &c, &q);
    t2_menu_set_live(1);  // the entry leaves the menu as it found it; the tests go on in it
    if (left) *left = !c.returned;
    if (quit) *quit = q;
    return word;
}

GuestAddr MenuTest::picture(const std::string &name) {
    const GuestAddr pic = t2_pool_alloc(32);
    t2_wr_u32(T2_MENU_PICTURE_WORD, pic);
    str(T2_PICTURE_NAME_ADDR, name);
    return pic;
}
