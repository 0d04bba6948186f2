// The palette fades and the menu music.
#include "audio/cdstream.h"
#include "audio/device.h"
#include "menu_fixture.h"
#include "mk_audio.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/fades.h"

namespace {

// Checks how the fades work out the screen palette and when the menu music starts. A fade reads
// the menu palette from guest memory and writes its result to the separate screen palette, which
// the tests read back as colours. The music tests put a track file in the temporary home folder
// and ask the CD stream which track is playing and what samples it mixes.
struct Fades : MenuTest {
    // Colour 0 = (63, 10, 0), colour 1 = (1, 2, 3).
    void menu_palette() {
        const uint8_t c[6] = {63, 10, 0, 1, 2, 3};
        for (GuestAddr i = 0; i < 6; i++) t2_wr_u8(T2_MENU_PALETTE_ADDR + i, c[i]);
    }
    uint32_t rgb(int r, int g, int b) {
        const uint8_t c[3] = {(uint8_t)r, (uint8_t)g, (uint8_t)b};
        return t2m_vga_colour(c);
    }
};

TEST_F(Fades, TowardBlack) {
    menu_palette();
    // Each component is multiplied by 1 - x and truncated: at 0.25, 63 becomes 47.25, so 47, and
    // 10 becomes 7.5, so 7. Amounts outside 0..1 are held at the ends.
    struct Case {
        float x;
        uint32_t colour0;
    } cases[] = {{0.0f, rgb(63, 10, 0)}, {1.0f, rgb(0, 0, 0)},      {2.0f, rgb(0, 0, 0)},
                 {-0.5f, rgb(63, 10, 0)}, {0.5f, rgb(31, 5, 0)},    {0.25f, rgb(47, 7, 0)}};
    for (const Case &c : cases) {
        t2_palette_fade_black(c.x);
        EXPECT_EQ(t2m_screen_colour(0), c.colour0) << c.x;
    }
    // If a fade wrote back to its source, the steps of a fade would darken each other's results.
    EXPECT_EQ(t2_rd_u8(T2_MENU_PALETTE_ADDR), 63) << "the menu palette itself stays";
}

TEST_F(Fades, TowardAColour) {
    menu_palette();
    // The target is given in 8 bits and the palette holds 6, so 255 becomes 63.
    t2_palette_fade_to(1.0f, 255, 255, 255);
    for (int i = 0; i < 256; i++) ASSERT_EQ(t2m_screen_colour(i), rgb(63, 63, 63)) << i;
    // A quarter of the way from (1, 2, 3) toward (63, 0, 32): truncated toward zero.
    t2_palette_fade_to(0.25f, 255, 0, 128);
    // The sums are 1 + 15.5, 2 - 0.5 and 3 + 7.25, cut to 16, 1 and 10. The sum is truncated, not
    // the difference: cutting -0.5 first would leave green at 2.
    EXPECT_EQ(t2m_screen_colour(1), rgb(16, 1, 10));
}

TEST_F(Fades, TheMenuMusicIsNotStartedAgain) {
    // The capture file is named before the sound device is opened.
    ScopedEnv wav("GV_SNDWAV", (tmp / "capture.wav").c_str());
    snd_init("build/dec/SOUND", "build/dec/SOUND/none");
    ASSERT_EQ(snd_is_open(), 1);
    std::vector<int16_t> ramp;
    for (int i = 0; i < 44100; i++) ramp.push_back((int16_t)(i % 20000));
    ASSERT_TRUE(mk_write_file(tmp / "home/music/track_02.wav", mk_wav_bytes(1, 44100, ramp)));
    t2_music_menu();
    ASSERT_EQ(cd_current_track(), 2);
    // The ramp rises by one a source frame: a new start would begin near 0.
    float l = 0, r = 0;
    for (int i = 0; i < 100; i++) {
        // The left value is cleared before each mix, so it ends up holding the last sample alone
        // and not a running total.
        l = 0;
        cd_mix(&l, &r, 1.0f);
    }
    const float before = l;
    ASSERT_GT(before, 90.0f);
    t2_music_menu();
    l = 0;
    // One more sample tells the cases apart: a stream playing on has climbed further up the ramp,
    // while a restarted one would be back near 0.
    cd_mix(&l, &r, 1.0f);
    EXPECT_GT(l, before) << "playing on from where it was";
    snd_shutdown();
}

TEST_F(Fades, NoMusicWithTheSoundOrTheMusicOff) {
    // The track file does exist, so the silence below can come only from the switches.
    ASSERT_TRUE(mk_write_file(tmp / "home/music/track_02.wav", mk_wav_bytes(1, 44100, std::vector<int16_t>(100, 5))));
    for (const char *off : {"GV_NOMUSIC", "GV_NOSOUND"}) {
        // The scoped variable ends with each round, so the two switches are tried one at a time.
        ScopedEnv s(off, "1");
        t2_music_menu();
        EXPECT_EQ(cd_current_track(), 0) << off;
        EXPECT_EQ(snd_is_open(), 0) << off;
    }
}

}  // namespace
