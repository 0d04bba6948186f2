#include "loading_lines.h"

#include <sstream>

std::string screen_lines(const std::string &err) {
    static const char *const k_loading[] = {"materials: ", "scene: ", "note: ", "walls: ", "unr: ", "mesh: ", "markers: "};
    std::istringstream in(err);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        bool loading = false;
        for (const char *p : k_loading) loading = loading || line.rfind(p, 0) == 0;
        if (!loading) out += line + "\n";
    }
    return out;
}
