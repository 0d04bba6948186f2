// The audio device.  No device is opened yet, so there is nothing to close.
#include "audio/device.h"

void snd_shutdown() {}
