// Stand-in for the cheat words until they are built: typed letters are
// dropped.
#include "frontend/cheats.h"

int menu_cheat_key(MenuCheatInput *input, int letter, const MenuCheatTargets *targets) {
    (void)letter;
    (void)targets;
    input->count = 0;
    input->buffer[0] = 0;
    return 0;
}
