// The seed corpus of the fuzz entry points (tests/fuzz/fuzz_<reader>.cpp).
#pragma once

#include <string>
#include <vector>

#include "mkgame.h"

struct MkFuzzSeed {
    std::string reader;  // the entry point's name: fuzz_<reader>
    std::string name;    // the seed's file name
    Bytes bytes;
};

// Every reader's seeds: files as the generated folders hold them, and a few
// small ones of the same format (small seeds fuzz faster).
std::vector<MkFuzzSeed> mk_fuzz_seed_list();

// Writes them as out/<reader>/<name>.  Empty error text on success.
bool mk_fuzz_seeds(const std::string &out, std::string *error);
