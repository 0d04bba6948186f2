// A race run's standard error holds the loading's own lines (the world's
// summaries and the notes of missing optional files) before the lines of
// the screens; tests of the dispatch look at the screens' lines alone.
#pragma once

#include <string>

std::string screen_lines(const std::string &err);
