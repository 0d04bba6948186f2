// Replays a fuzz entry point on files, with the normal compiler: every file
// of the folders (or the files) given, in name order.  The first folder (the
// seeds) must hold at least one file; the others (kept crash inputs) may be
// missing or empty.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fs = std::filesystem;

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEEDS [MORE...]\n", argv[0]);
        return 2;
    }
    int seeds = 0, total = 0;
    for (int i = 1; i < argc; i++) {
        std::vector<fs::path> files;
        std::error_code ec;
        if (fs::is_regular_file(argv[i], ec)) {
            files.push_back(argv[i]);
        } else if (fs::is_directory(argv[i], ec)) {
            for (const auto &e : fs::recursive_directory_iterator(argv[i], ec))
                if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path &p : files) {
            std::ifstream in(p, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::fprintf(stderr, "replay: %s (%zu bytes)\n", p.c_str(), bytes.size());
            // A null pointer for an empty input, as libFuzzer may pass.
            LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
            total++;
            if (i == 1) seeds++;
        }
    }
    std::fprintf(stderr, "replay: %d inputs\n", total);
    if (seeds == 0) {
        std::fprintf(stderr, "replay: no seeds in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
