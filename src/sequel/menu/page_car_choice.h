// The car choice page: the player's team's cars on their stands in the
// team's 3D room, the camera circling the chosen one, a panel with its
// picture, drive and top speed.  Three stages: the car, the set-up to race
// with (the default or one of the car's four saved set-ups), the race
// option (league: race or edit the set-up; track-choice game: time attack,
// free run or edit the set-up).  It leaves by starting the race, by opening
// the car set-up view, or back to the page it came from.  Main thread only,
// inside the menu's page loop.
#pragma once

// Page 248760.
void t2m_page_car_choice();
