// Stand-in until the intro is built: the record the race loading fills.
#include "frontend/intro.h"

IntroState g_intro;

void intro_reset_run() { g_intro = IntroState{}; }

void intro_tick() { g_intro.state = INTRO_OVER; }

void intro_draw() {}
