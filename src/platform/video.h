// The window, its renderer and the frame texture, made once for the whole
// process and kept in the record's slots 0, 1 and 2; the frame's buffers,
// which the renderer draws into; the presentation of the frame; and the
// frame as a PPM picture.
#pragma once

#include <cstdint>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

constexpr int VID_LOGICAL_WIDTH = 960;
constexpr int VID_LOGICAL_HEIGHT = 720;

constexpr int FRAME_MAX_WIDTH = 640;
constexpr int FRAME_MAX_HEIGHT = 440;
constexpr int FRAME_MAX_PIXELS = FRAME_MAX_WIDTH * FRAME_MAX_HEIGHT;

// The frame: four buffers, all with the frame width as their row stride.
struct FrameBuffers {
    uint32_t *colour = nullptr;       // 0xAARRGGBB, alpha 0xFF
    float *depth = nullptr;           // 1/z of the nearest surface; 0 = nothing drawn
    int16_t *object_id = nullptr;     // -1 = sky or nothing
    int16_t *palette_index = nullptr; // -1 = not a palette colour
};

// Per-run: allocated through the tracked allocator (vid_alloc_frame_buffers),
// gone with the run.  The pointers are this folder's; the pixels they point
// to are drawn by every folder that draws.
extern FrameBuffers g_fb;

// Allocates whichever of the four buffers the run has not got yet (zeroed).
void vid_alloc_frame_buffers();
// The colour buffer alone, for a page that draws no 3D (not zeroed).
void vid_alloc_colour_buffer();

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
// to a logical name, whole or not at all (paths.h); 1 when written, else 0
// with "gravlin: cannot write PATH (REASON)".
int vid_save_ppm(const char *name);
// The same to a file of the disk named as it is (not a logical name: a
// name of the home or the game folder's form is not mapped there).
int vid_save_ppm_file(const char *path);
// vid_save_ppm of other pixels of the frame's size (a copy of an earlier
// frame), the frame's own left as they are.
int vid_save_ppm_of(uint32_t *colour, const char *name);
// Lets the media layer take in the window system's events, leaving them queued.
void vid_pump_events();
// The media layer's current video driver ("" before video was started).
const char *vid_current_driver();
// 1 when a display shows the frames and so paces them; 0 under a video
// driver that shows nothing (dummy, offscreen: tests and headless runs) or
// before video was started.  The frame loops then take a fixed step a
// frame instead of the time that passed, and wait for nothing.
int vid_frames_paced();
// Tests: 1 presents every frame as if a display paced them (the dummy
// driver's window then gets the picture), -1 goes back to the driver's say.
void vid_pace_frames_for_test(int paced);

void vid_reset_run();

// Tests: destroys the window, renderer and texture and empties their slots.
void vid_close_for_test();
