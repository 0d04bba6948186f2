// The sequel runtime's edges: the test that tells the game driver whether the
// sequel is part of this build.
#pragma once

// 1 when the sequel's routines are built in.
int t2_is_built_in();
