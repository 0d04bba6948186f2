// Until the renderer's camera type lands: the six floats of a camera.
#pragma once

struct CameraPose {
    float x = 0, y = 0, height = 0;
    float yaw = 0, pitch = 0, roll = 0;
};
static_assert(sizeof(CameraPose) == 24, "six floats");
