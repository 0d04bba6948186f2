// Until the renderer's 2D primitives land: the one pixel writer the text needs.
#pragma once

void r_put_pixel_index(int x, int y, int index);
