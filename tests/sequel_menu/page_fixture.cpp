/*
 * Measures a saved shot in one pass over its pixels, so page tests can check a picture without a
 * reference image.
 */
#include "page_fixture.h"

#include <set>

PageTest::ShotStats PageTest::shot_stats(const std::string &path) {
    const Ppm p = read_ppm(path);
    ShotStats s;
    s.width = p.width;
    // Keeps the zero defaults for an empty picture, where the share below would be 0 / 0.
    if (p.width == 0) return s;
    std::set<uint32_t> colours;
    size_t lit = 0;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            const uint32_t c = p.rgb(x, y);
            colours.insert(c);
            if (c != 0) lit++;
        }
    s.colours = (int)colours.size();
    s.lit = (double)lit / ((double)p.width * p.height);
    return s;
}
