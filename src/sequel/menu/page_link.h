// The multi-player page: the split-screen game of two players on this
// machine, the first link kind's waiting lobby (served on this machine: no
// other player ever joins) and the second link kind's five-second message.
// Main thread only, inside the menu's page loop.
#pragma once

// Page 245510.  Next page: 235661 (split-screen names, with both players'
// configured bindings installed) or 232845 (main room).
void t2m_page_link();
