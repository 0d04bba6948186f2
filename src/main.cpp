// Gravlin: plays Tarvok and Tarvok 2 from the user's own copy of the game.
#include "game/driver.h"
#include "platform/app.h"
#include "platform/mem.h"

int main(int argc, char **argv) {
    app_startup(argc, argv);
    mem_snapshot_globals();
    return app_run_loop(drv_main);
}
