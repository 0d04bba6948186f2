// Stand-in for the records pages until they are built: an empty page and no
// replay to choose.
#include "frontend/records_pages.h"

void menu_records_draw(int records_track, int records_row) {
    (void)records_track;
    (void)records_row;
}

int menu_records_replay(int records_track, int records_row, MenuReplayChoice *out) {
    (void)records_track;
    (void)records_row;
    (void)out;
    return 0;
}
