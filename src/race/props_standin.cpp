// Stand-in until the props are built: a track without props.
#include "race/props.h"

void prop_load(const LapPath *path, const char *track_folder, const char *view_folder, int track) {
    (void)path;
    (void)track_folder;
    (void)view_folder;
    (void)track;
}
