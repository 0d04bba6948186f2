// Car-to-car collisions of the first game: the player car and the opponents
// kept apart by pairs of circles, with knocks, speed exchange and giving way.
// Opponents are moved only through their sideways offset.
#pragma once

#include <cstdint>

struct CollisionRun {
    float contact_level = 0;     // smoothed 0..1, read by the race sounds
    int32_t contact = 0;         // a contact in the last step
    float last_bump = -1.0f;     // race clock of the last bump sound
};
extern CollisionRun g_collide;

// One 0.02 s step; nothing while the player car has no render object.
void race_car_collisions();

void collisions_reset_run();
