// The sequel race's path files: the bytes as MAP1/MAP1OPP.SPL read as the
// computer cars' paths (with the walk that measures their points), then as
// the bend points and the obstacle places.
#include "fuzz_support.h"
#include "sequel/race/race_files.h"
#include "sequel/race/setup.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/guest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put("MAP1/MAP1OPP.SPL", data, size);
    t2_guest_reset();
    t2_guest_patch_init();
    T2FpuScope fpu;
    const char *name = "build/dec/MAP1/MAP1OPP.SPL";
    GuestAddr table = t2_block_alloc(T2_OPP_SPLINES * T2_SPLINE_SIZE);
    int paths = t2r_read_paths(name, table, T2_OPP_SPLINES, true);
    for (int i = 0; i < paths; i++) t2r_path_distances(t2_spline(table, i));
    t2r_read_one_path(name, T2_SPLINE_MAX_NODES);
    t2r_read_one_path(name, T2_OST_MAX_POINTS);
    return 0;
}
