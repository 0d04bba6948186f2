// The game driver.  The front-end and race dispatch grow here; until then a
// run ends at once, so that a start on a sound game folder ends cleanly.
#include "race/driver.h"

int drv_main(int argc, char **argv) {
    (void)argc;
    (void)argv;
    return 0;
}
