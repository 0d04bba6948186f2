// The message box of start-up failures.
#include <SDL.h>

#include <cstdlib>

#include "platform/app.h"
#include "platform/gamedir.h"

void app_show_error(const char *text) {
    // A console shows the message already; a video driver named in the
    // environment means a test or a headless run.
    if (app_console_in_use() || std::getenv("SDL_VIDEODRIVER")) return;
    // The box waits for its button and handles no quit (the media layer
    // shows it from a process of its own that inherits the handlers, and
    // waits for that one): a signal ends the program there, as the program
    // ends once the box is closed.
    if (app_quit_signals_end_it()) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Gravlin", text, nullptr);
}
