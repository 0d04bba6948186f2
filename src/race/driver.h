// The game driver: the function every run of the program enters.
#pragma once

int drv_main(int argc, char **argv);
