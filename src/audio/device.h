// The audio device.
#pragma once

// Closes the audio device and stops its thread; the run loop calls it
// between runs.
void snd_shutdown();
