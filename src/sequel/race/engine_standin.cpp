// Stand-in until the car's engine is built: the car's engine does nothing.
#include "sequel/race/engine.h"

void t2r_car_engine(GuestAddr) {}
