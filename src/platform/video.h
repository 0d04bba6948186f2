// The window, its renderer and the frame texture, made once for the whole
// process and kept in the record's slots 0, 1 and 2; the presentation of the
// frame; and the frame as a PPM picture.
#pragma once

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

constexpr int VID_LOGICAL_WIDTH = 960;
constexpr int VID_LOGICAL_HEIGHT = 720;

// The window ("Gravlin", 960 x 720) and its renderer; made on the first call
// of the process, taken from the slots later.  Null when there is none.
SDL_Window *vid_open_window(SDL_Renderer **renderer);
// The streaming 0xAARRGGBB texture of the frame's size; made again when the
// size asked differs.  Null without a renderer.
SDL_Texture *vid_frame_texture(int width, int height);
// The overlay, the upload of the frame, and the presentation.
void vid_present(SDL_Renderer *renderer, SDL_Texture *texture);
// The two halves of the presentation: the frame's upload to the texture,
// then clear, copy over the whole window and present.
void vid_upload_frame(SDL_Texture *texture);
void vid_show_frame(SDL_Renderer *renderer, SDL_Texture *texture);
void vid_set_title(const char *title);
// Writes the frame (the geometry's width x height) as a binary PPM picture
// to a logical name; 1 when the whole picture was written, else 0 with
// "cannot write NAME".
int vid_save_ppm(const char *name);
// Lets the media layer take in the window system's events, leaving them queued.
void vid_pump_events();
// The media layer's current video driver ("" before video was started).
const char *vid_current_driver();

// Tests: destroys the window, renderer and texture and empties their slots.
void vid_close_for_test();
