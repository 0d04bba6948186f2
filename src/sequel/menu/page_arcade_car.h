// The arcade car and gearbox page: the player's team's four cars (five
// with the fifth open) on a carousel over the page picture, the chosen one
// turning at the front with its panel; Enter goes on to the gearbox choice
// (automatic or manual), where the chosen car rises and comes nearer and
// the others sink away; Enter there starts the arcade race.  Main thread
// only, inside the menu's page loop.
#pragma once

// Page 264807.
void t2m_page_arcade_car();
