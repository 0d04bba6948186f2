// Stand-in until the race rules are built: the state is kept, and a start
// only puts the opponents on their grid.
#include <cmath>

#include "platform/arith.h"
#include "race/opponents.h"
#include "race/rules.h"
#include "world/spline.h"

RaceState g_race_state;

void race_start(const LapPath *path) { opp_race_start(path); }

float race_progress(int marker, int lap, float x, float y) {
    int n = g_marks.marker_count;
    if (n <= 0) return 0.0f;
    int m = ((marker % n) + n) % n;
    const Marker &a = g_marks.marker[m], &b = g_marks.marker[(m + 1) % n];
    int seg = f2i(std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)) * 0.05f);
    int part = f2i(std::sqrt((x - a.x) * (x - a.x) + (y - a.y) * (y - a.y)) * 0.05f);
    float f = seg == 0 ? 0.0f : (float)part / (float)seg;
    return (float)lap * 100.0f + (float)m + f;
}

void race_rules_reset_run() { g_race_state = RaceState{}; }
