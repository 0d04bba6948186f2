// The menu's music (CD track 2) and its two palette fades, which darken (or
// tint) the palette the frame is presented with, never the pixels.
#pragma once

// Starts the menu music unless it plays already; nothing with GV_NOMUSIC or
// GV_NOSOUND.
void t2_music_menu();
// The screen palette from the menu palette faded by x toward black (0 = the
// menu palette, 1 or more = black; below 0 as 0).
void t2_palette_fade_black(float x);
// The same toward the colour (r, g, b), each 0..255.
void t2_palette_fade_to(float x, int r, int g, int b);
