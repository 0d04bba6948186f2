// A .DAT container: the data check's test of the file read whole, then every
// member of its directory opened by name as the game opens it (through the
// container cache and a temporary file) and read to its end.
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "platform/pak.h"
#include "platform/paths.h"

namespace {

void read_member(const std::string &name) {
    FILE *f = path_fopen(name.c_str(), "rb");
    if (!f) return;
    char chunk[4096];
    while (std::fread(chunk, 1, sizeof chunk, f) == sizeof chunk) {
    }
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1, true);
    int files = 0;
    pak_container_sound(data, (int64_t)size, &files);
    fuzz_put("DATA/GEN.DAT", data, size);
    int32_t dir_offset = 0, entries = 0;
    if (pak_directory_test(data, (int64_t)size, &dir_offset, &entries)) {
        for (int i = 0; i < entries && i < 64; i++) {
            PakEntry e = pak_entry(data, dir_offset, i);
            if (e.name[0]) read_member(std::string("build/dec/GEN/") + e.name);
        }
    }
    read_member("build/dec/GEN/README.TXT");
    return 0;
}
