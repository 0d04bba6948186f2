// A race run after its start (the driver's state is set): the race loading,
// the frame loop and the end of the race with the hand-over back.
#pragma once

// 0 in every ordinary case; 1 when the race cannot start.
int drv_race_run();
