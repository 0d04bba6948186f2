// Menu music and palette fades.
#include "sequel/menu/fades.h"

#include <cstdint>

#include "audio/cdstream.h"
#include "audio/device.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "sequel/menu/draw.h"

namespace {

constexpr int kMenuTrack = 2;

// Each component moved from the menu palette toward its target by x,
// truncated toward zero.
void fade(float x, const int target[3]) {
    uint8_t pal[T2_PALETTE_SIZE], out[T2_PALETTE_SIZE];
    t2_guest_read(T2_MENU_PALETTE_ADDR, pal, sizeof pal);
    float f = 1.0f - x;
    if (!(f >= 0.0f)) f = 0.0f;  // NaN too
    if (f > 1.0f) f = 1.0f;
    for (uint32_t i = 0; i < T2_PALETTE_SIZE; i++) {
        const double t = target[i % 3];
        out[i] = (uint8_t)f2i(t + (double)f * ((double)pal[i] - t));
    }
    t2m_set_screen_palette(out);
}

}  // namespace

void t2_music_menu() {
    if (env_get("GV_NOMUSIC") || env_get("GV_NOSOUND")) return;
    if (!snd_is_open()) snd_init("build/dec/SOUND", "build/dec/SOUND/none");
    if (cd_current_track() != kMenuTrack) cd_play(kMenuTrack, 1);
}

void t2_palette_fade_black(float x) {
    const int black[3] = {0, 0, 0};
    fade(x, black);
}

void t2_palette_fade_to(float x, int r, int g, int b) {
    const int target[3] = {r >> 2, g >> 2, b >> 2};
    fade(x, target);
}
