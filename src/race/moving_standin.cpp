// Stand-in until the moving scenery is built: the scenery stands still.
#include "race/moving.h"

void trk_moving_load(const char *track_folder, const char *view_folder, int track) {
    (void)track_folder;
    (void)view_folder;
    (void)track;
}
