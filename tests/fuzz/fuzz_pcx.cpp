// PCX pictures and the track backdrop (.BCK, a PCX): MAP1L/MAP1.BCK as the
// race loads it and draws it as the sky behind one small frame, and the
// same bytes as a full-screen 8-bit picture (GRAF/MENU1L.PCX, the menus'
// reader) blitted to the frame.
#include <vector>

#include "fuzz_support.h"
#include "render/draw2d.h"
#include "world/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("MAP1L/MAP1.BCK", data, size);
    fuzz_use_track(fuzz_load_track());
    fuzz_put("GRAF/FUZZL.PCX", data, size);
    std::vector<uint8_t> pixels(320 * 200);
    uint32_t palette[256] = {};
    if (pic_load_pcx_indexed("build/dec/GRAF/FUZZL.PCX", pixels.data(), palette) == 0 && fuzz_frame())
        r_blit_screen_picture(pixels.data(), 1);
    return 0;
}
