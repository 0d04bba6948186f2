// Stand-in until the sequel's picture tests are built: they run nothing.
#include "game/t2_tests.h"

void drv_t2_picture_test(CameraPose *pose) { (void)pose; }
void drv_t2_picture_overlay() {}
