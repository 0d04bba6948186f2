// Until the world's picture readers land: the two operations the HUD loader needs.
#pragma once

#include <cstdint>

const char *pic_hires_name(const char *name);
int pic_load_pkc(const char *path, int16_t *buffer);
