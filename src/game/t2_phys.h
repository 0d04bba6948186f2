// The sequel's physics test (GV_T2PHYS): a race set up on the memory image
// without the host's set-up or a window, driven by a script file or a key
// plan, printing the cars' state tick by tick.  Its entry is
// drv_t2_physics_test (game/t2_tests.h); the parts here are for the tests.
#pragma once

#include <cstdio>

// A key plan (GV_T2PLAN): pieces "KEYS:seconds" one after the other, a ','
// between them, each starting when the ones before it have run.
constexpr int T2_PLAN_PIECES = 64;
struct T2KeyPiece {
    char keys[16];  // up to 15 key letters: A accelerate, B brake, L left, R right
    double start;   // seconds from the start of the run
};
struct T2KeyPlan {
    T2KeyPiece pieces[T2_PLAN_PIECES];
    int count = 0;
    int stopped_at = -1;  // where the reading stopped before the text's end, else -1
};
// Reads pieces until the text ends or a piece does not fit the form (or the
// plan is full).
T2KeyPlan t2_key_plan_parse(const char *text);
// The keys in force at `time`: those of the last piece that has started,
// also after its time has run out; "" before the first or without pieces.
const char *t2_key_plan_keys(const T2KeyPlan &plan, double time);

// The four driving keys of a key text.
struct T2Keys {
    int accelerate, brake, left, right;
};
T2Keys t2_keys_of(const char *text);

// The car numbers of the physics test's four cars: {1, 2, 3, 0}, or with
// GV_CAR = c, a = c mod 5 (made 0..4) and {a, (a+1)&3, (a+2)&3, (a+3)&3}.
void t2_phys_car_numbers(const char *car_switch, int out[4]);

// One step of a script (GV_T2SCRIPT): "step-time fixed-step accelerate
// brake left right" on a line.
struct T2ScriptStep {
    float dt, fixed;
    int accelerate, brake, left, right;
};
// The next step of a script file, blank lines skipped: 1 with the step in
// `out`, 0 at the end of the file, -1 at a line that is no step (cut off,
// not of the form, or a step time not above 0 up to 1 s, a fixed step
// beyond -1..1).  *line_number counts the lines read.
int t2_script_next(FILE *f, int *line_number, T2ScriptStep *out);
