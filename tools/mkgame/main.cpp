// mkgame OUT [--game 1|2] [--layout packed|unpacked] [--no-hires]
// mkgame --fuzz-seeds DIR   the fuzz entry points' seed corpus
#include <cstdio>
#include <cstring>
#include <string>

#include "mk_fuzz.h"
#include "mkgame.h"

// Returns 2 so that main can end with "return usage()"; a failed write or seed run returns 1
// instead.
static int usage() {
    std::fprintf(stderr,
                 "usage: mkgame OUT [--game 1|2] [--layout packed|unpacked] [--no-hires]\n"
                 "       mkgame --fuzz-seeds DIR\n");
    return 2;
}

int main(int argc, char **argv) {
    const char *out = nullptr;
    int game = 1;
    bool packed = true, hires = true;
    // Needs exactly this one option and its directory: with any other count the loop below meets
    // "--fuzz-seeds" as an unknown option and prints the usage.
    if (argc == 3 && std::strcmp(argv[1], "--fuzz-seeds") == 0) {
        std::string error;
        if (!mk_fuzz_seeds(argv[2], &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    for (int i = 1; i < argc; i++) {
        // An option that lacks its value, as in "mkgame out --game", fails the i + 1 test and
        // falls through to the '-' branch.
        if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) {
            game = std::atoi(argv[++i]);
            // atoi gives 0 for a word, so that is refused here too.
            if (game != 1 && game != 2) return usage();
        } else if (std::strcmp(argv[i], "--layout") == 0 && i + 1 < argc) {
            const char *l = argv[++i];
            if (std::strcmp(l, "packed") == 0) packed = true;
            else if (std::strcmp(l, "unpacked") == 0) packed = false;
            else return usage();
        } else if (std::strcmp(argv[i], "--no-hires") == 0) {
            // A second output name is refused as well, since out is already set.
            hires = false;
        } else if (argv[i][0] == '-' || out) {
            return usage();
        } else {
            out = argv[i];
        }
    }
    if (!out) return usage();
    std::string error;
    if (!mk_write_game(mk_build_game(game, hires), out, packed, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
