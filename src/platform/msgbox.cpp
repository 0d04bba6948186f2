// The message box of start-up failures.
#include <SDL.h>

#include <cstdlib>

#include "platform/app.h"
#include "platform/gamedir.h"

void app_show_error(const char *text) {
    // A console shows the message already; a video driver named in the
    // environment means a test or a headless run.
    if (app_console_in_use() || std::getenv("SDL_VIDEODRIVER")) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Gravlin", text, nullptr);
}
