// Stand-in until the sequel's tests are built: they run nothing.
#include "game/t2_tests.h"

int drv_t2_physics_test() { return 0; }
void drv_t2_picture_test(CameraPose *pose) { (void)pose; }
void drv_t2_picture_overlay() {}
