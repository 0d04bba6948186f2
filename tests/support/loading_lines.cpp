/*
 * Sorts a run's captured output by fixed texts: one function drops the lines that start with a
 * listed prefix, one keeps only such lines, and one counts a marker wherever it stands.
 */
#include "loading_lines.h"

#include <sstream>

std::string screen_lines(const std::string &err) {
    static const char *const k_loading[] = {"materials: ", "scene: ", "note: ", "walls: ", "unr: ", "mesh: ", "markers: "};
    std::istringstream in(err);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        bool loading = false;
        // A search backwards from position 0 can match only at the line's start, so "a scene: " is
        // kept.
        for (const char *p : k_loading) loading = loading || line.rfind(p, 0) == 0;
        if (!loading) out += line + "\n";
    }
    return out;
}

std::string race_setup_lines(const std::string &out) {
    static const char *const k_setup[] = {"opponents: ", "  grid ", "  player "};
    std::istringstream in(out);
    std::string lines;
    for (std::string line; std::getline(in, line);) {
        bool setup = false;
        for (const char *p : k_setup) setup = setup || line.rfind(p, 0) == 0;
        if (setup) lines += line + "\n";
    }
    return lines;
}

int race_runs(const std::string &out) {
    int n = 0;
    for (size_t at = out.find("camera path: "); at != std::string::npos; at = out.find("camera path: ", at + 1)) n++;
    return n;
}
