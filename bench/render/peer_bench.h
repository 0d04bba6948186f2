// The llvmpipe comparison's server mode (see peer_bench.cpp).
#pragma once

// When this program was started as an llvmpipe server: serves until its
// pipe closes and returns the exit status; otherwise -1.
int peer_server_main(int argc, char **argv);
