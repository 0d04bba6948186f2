// Stand-in for the loading screen until it is built: nothing is shown.
#include <cstdio>

#include "frontend/loading.h"

int menu_loading_screen(int track) {
    std::fprintf(stderr, "loading: the loading screen of track %d is not built yet\n", track);
    return 1;
}
