// lzw_unpack, as the container reader calls it: the first three bytes give
// the member's unpacked size (at most 16 MB), the rest is the packed stream.
// The data check's count without the bytes must give the same answer.
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "platform/pak.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 3) return 0;
    int32_t unpacked = data[0] | data[1] << 8 | data[2] << 16;
    std::vector<uint8_t> out((size_t)unpacked + 1);
    const int32_t got = lzw_unpack(data + 3, (int32_t)(size - 3), out.data(), unpacked);
    if (lzw_unpacked_size(data + 3, (int32_t)(size - 3), unpacked) != got) std::abort();
    return 0;
}
