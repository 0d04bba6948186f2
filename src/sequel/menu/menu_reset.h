// Every module of the sequel menu back to the start of a run, in the order
// of the table.
#pragma once

void t2m_menu_reset_all();
