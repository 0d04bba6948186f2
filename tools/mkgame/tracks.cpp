/*
 * Fills the empty containers of tracks 2 to 6 in game 1 with track 1's members, suffix by suffix,
 * swapping a leading MAP1 in each member name for the track's own. Missing containers are not
 * created, and filled ones stay untouched.
 */
#include <string>

#include "mk_tracks.h"

void mk_copy_track1(MkGame &g) {
    if (g.game != 1) return;
    for (int t = 2; t <= 6; t++) {
        for (const char *suffix : {"", "I", "L", "H"}) {
            auto from = g.containers.find(std::string("MAP1") + suffix);
            auto to = g.containers.find("MAP" + std::to_string(t) + suffix);
            if (from == g.containers.end() || to == g.containers.end() || !to->second.members.empty()) continue;
            for (const MkMember &m : from->second.members) {
                MkMember copy = m;
                if (copy.name.rfind("MAP1", 0) == 0) copy.name = "MAP" + std::to_string(t) + copy.name.substr(4);
                to->second.members.push_back(copy);
            }
        }
    }
}
