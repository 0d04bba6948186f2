// The sequel race's trackside cameras: the bytes as MAP1/CAMERAS1.MCM read
// into a camera, then the camera put into a trackside mode and back.
#include "fuzz_support.h"
#include "sequel/race/race_files.h"
#include "sequel/race/t2r.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/guest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put("MAP1/CAMERAS1.MCM", data, size);
    t2_guest_reset();
    t2_guest_patch_init();
    GuestAddr camera = t2_block_alloc(T2_CAMERA_SIZE);
    t2_wr_u32(T2_MAIN_CAMERA_WORD, camera);
    t2_set(camera, T2CAM_LAST_MODE, -1);
    int points = t2r_read_camera_points("build/dec/MAP1/CAMERAS1.MCM", camera);
    uint32_t sum = 0;
    for (int i = 0; i < points; i++) sum += (uint32_t)t2_get(t2_camera_point(camera, i), T2CAMPT_KIND);
    t2r_camera_reset(T2CAM_MODE_TRACKSIDE);
    t2r_camera_reset(T2CAM_MODE_CAR);
    volatile uint32_t keep = sum;
    (void)keep;
    return 0;
}
