// The driver's tests of the sequel's race: the physics test (GV_T2PHYS) and
// the picture tests (GV_T2RUN with "--shot").
#pragma once

struct CameraPose;

// Runs the physics test instead of the race; the run's exit status.
int drv_t2_physics_test();
// Runs the picture test's ticks and sets the camera for the picture.
void drv_t2_picture_test(CameraPose *pose);
// The HUD or the sprite sheet over the drawn picture.
void drv_t2_picture_overlay();
// The formats the sprite sheet's picture hands the text drawers (the faces
// must draw them).
const char *const *drv_t2_drawn_texts(int *count);
