// The sequel's race camera: one step of a T2Camera for its mode (the
// trackside points, on the car, the chase, the driver's view, the rear view
// and the cockpit), its lens, and the cuts that make the sound start afresh.
#pragma once

#include "sequel/runtime/guest.h"

// One step of the camera at `camera`: its eye, angles and lens for its mode
// and target car; a cut (another mode, another trackside point in mode 1,
// another target) sets every sound slot's last distance to -1.
void t2r_camera_update(GuestAddr camera);

// Sets the camera's mode and, unless it is the rear view (5), the far
// distances by the race's condition (the race progress and the camera reset
// use it too).
void t2r_cam_set_mode(GuestAddr camera, int mode);

// The eye and angles on the target car: at the driver's place looking
// ahead, or (rear != 0) looking back with the rear view's lens.
void t2r_cam_on_car(GuestAddr camera, int rear);
