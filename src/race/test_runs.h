// The driver's test runs that work without a person at the keys.
#pragma once

// The memory cycle test's step of a first-game front-end run (GV_CYCLETEST):
// prints the memory held; 1 when the test is over and the program ends.
int drv_cycle_test_step();
// The resident size of the process in 4 kB pages from a statm file; 0 when
// it is missing or unreadable.
long drv_resident_pages(const char *statm_path);
