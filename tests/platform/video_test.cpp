// The window, the frame texture, presentation and PPM pictures.
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/settings.h"
#include "platform/video.h"
#include "record_fixture.h"
#include "render/frame.h"

namespace {

// Gives the tests a window system without a screen, and closes the window before the base fixture
// cleans up.
struct VideoTest : RecordTest {
    void SetUp() override {
        RecordTest::SetUp();
        // The last argument keeps a driver that is already set in the environment; the dummy one
        // is just the default.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    }
    void TearDown() override {
        vid_close_for_test();
        RecordTest::TearDown();
    }
    // Sets the size first because the allocation takes no arguments and reads it from g_geom. A
    // failed assertion here leaves this helper but not the calling test.
    void frame(int w, int h) {
        g_geom.width = w;
        g_geom.height = h;
        ASSERT_TRUE(r_alloc_frame_buffers());
    }
};

}  // namespace

TEST_F(VideoTest, APictureIsItsHeaderAndThreeBytesAPixel) {
    frame(3, 2);
    // Pixels are 0xAARRGGBB. The alpha values differ on purpose: 0x80445566 must give 44 55 66
    // just as a full alpha would.
    const uint32_t pixels[6] = {0xFF112233, 0x80445566, 0x00778899, 0xFFFFFFFF, 0xFF000000, 0x12ABCDEF};
    for (int i = 0; i < 6; i++) g_fb.colour[i] = pixels[i];
    std::string name = tmp / "small.ppm";
    EXPECT_EQ(vid_save_ppm(name.c_str()), 1);
    std::string expected = "P6\n3 2\n255\n";
    // The length is spelled out because the black pixel is three zero bytes, at which a plain C
    // string would end.
    expected += std::string("\x11\x22\x33\x44\x55\x66\x77\x88\x99\xFF\xFF\xFF\x00\x00\x00\xAB\xCD\xEF", 18);
    EXPECT_EQ(read_text(name), expected) << "red, green, blue; alpha dropped";
}

// A name without a folder lands in the home folder. The header takes 15 bytes and the pixels 320 x
// 200 x 3 = 192000. The last pixel, 0xFF010203, must end the file as 1, 2, 3, which catches a
// picture that is cut short or shifted.
TEST_F(VideoTest, ALowResolutionPictureAndALogicalName) {
    frame(320, 200);
    g_fb.colour[320 * 200 - 1] = 0xFF010203;
    ASSERT_EQ(vid_save_ppm("gravlin.shot.ppm"), 1);
    Bytes b = read_bytes(tmp / "home/gravlin.shot.ppm");
    ASSERT_EQ(b.size(), 15u + 192000u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 15), "P6\n320 200\n255\n");
    EXPECT_EQ(b[b.size() - 3], 1);
    EXPECT_EQ(b[b.size() - 1], 3);
}

// Goes through the failures in order: no frame, no folder, not a plain file. Each returns 0 and
// prints its reason. The first must come before frame() is called.
TEST_F(VideoTest, NoFrameOrNoFileIsAFailure) {
    std::string name = tmp / "none.ppm";
    testing::internal::CaptureStderr();
    EXPECT_EQ(vid_save_ppm(name.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "gravlin: cannot write " + name + " (there is no picture yet)\n");
    EXPECT_FALSE(file_exists(name)) << "no frame yet: no file either";

    frame(320, 200);
    std::string bad = tmp / "no/such/folder/x.ppm";
    testing::internal::CaptureStderr();
    EXPECT_EQ(vid_save_ppm(bad.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "gravlin: cannot write " + bad + " (no such file or directory)\n");

    // A device under the picture's name is left what it is, never replaced.
    if (file_exists("/dev/full")) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(vid_save_ppm("/dev/full"), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "gravlin: cannot write /dev/full (it is not a plain file)\n");
        struct stat st;
        ASSERT_EQ(stat("/dev/full", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }

    // A picture over an old one: a link in its place is replaced, the file
    // it points to stays.
    const std::string outside = tmp / "outside.ppm", shot = tmp / "shot.ppm";
    write_text(outside, "not a picture of ours");
    // The new picture must take the link's place. Writing through the link would overwrite the
    // file outside, whose text is checked below.
    ASSERT_EQ(symlink(outside.c_str(), shot.c_str()), 0);
    EXPECT_EQ(vid_save_ppm_file(shot.c_str()), 1);
    EXPECT_EQ(read_text(outside), "not a picture of ours");
    EXPECT_EQ(read_bytes(shot).size(), 15u + 192000u);
}

// The window, renderer and texture live in process-wide slots, which outlast a reset between runs.
// A second opening must return the same pointers.
TEST_F(VideoTest, OneWindowForTheProcess) {
    EXPECT_EQ(vid_frame_texture(320, 200), nullptr) << "no renderer yet";
    SDL_Renderer *r = nullptr;
    testing::internal::CaptureStdout();
    SDL_Window *w = vid_open_window(&r);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(r, nullptr) << "the software renderer stands in for an accelerated one";
    // A find that starts backwards from position 0 can match only at the beginning, so this checks
    // that the line starts with "display: ".
    EXPECT_EQ(out.rfind("display: ", 0), 0u) << out;
    EXPECT_NE(out.find(", vsync "), std::string::npos) << out;
    EXPECT_STREQ(SDL_GetWindowTitle(w), "Gravlin");
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(r, &lw, &lh);
    EXPECT_EQ(lw, 960);
    EXPECT_EQ(lh, 720);
    EXPECT_STREQ(vid_current_driver(), "dummy");

    // A later run finds them in the slots.
    run_reset_all();
    SDL_Renderer *r2 = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(vid_open_window(&r2), w);
    // An empty output shows that no second window was set up: the display line belongs to the
    // first opening.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(r2, r);
    EXPECT_EQ(app_slot_get(SLOT_WINDOW), w);

    SDL_Texture *t = vid_frame_texture(320, 200);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(vid_frame_texture(320, 200), t) << "the same size keeps it";
    // Another size needs a new texture, and the slot must then hold the new one.
    SDL_Texture *big = vid_frame_texture(640, 400);
    ASSERT_NE(big, nullptr);
    int tw = 0, th = 0;
    Uint32 format = 0;
    SDL_QueryTexture(big, &format, nullptr, &tw, &th);
    EXPECT_EQ(tw, 640);
    EXPECT_EQ(th, 400);
    // The same packed order as the frame's 0xAARRGGBB pixels, so they need no conversion on
    // upload.
    EXPECT_EQ(format, (Uint32)SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(app_slot_get(SLOT_FRAME_TEXTURE), big);
}

// Presents two different colours and reads the window back after each, so the second check cannot
// pass on what the first left there.
TEST_F(VideoTest, PresentingShowsTheFrame) {
    SDL_Renderer *r = nullptr;
    testing::internal::CaptureStdout();
    vid_open_window(&r);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(r, nullptr);
    vid_present(r, nullptr);  // nothing to show: nothing happens
    frame(320, 200);
    SDL_Texture *t = vid_frame_texture(320, 200);
    // The software renderer keeps what it showed in the window's surface.
    auto shown = [] {
        SDL_Surface *s = SDL_GetWindowSurface((SDL_Window *)app_slot_get(SLOT_WINDOW));
        if (!s || SDL_LockSurface(s) != 0) return 0xDEADu;
        // The pixel in the middle of the window. The pitch counts bytes, so it is divided by 4 to
        // step in 32-bit pixels.
        Uint32 px = ((Uint32 *)s->pixels)[(s->h / 2) * (s->pitch / 4) + s->w / 2];
        Uint8 red, green, blue;
        SDL_GetRGB(px, s->format, &red, &green, &blue);
        SDL_UnlockSurface(s);
        return (uint32_t)red << 16 | (uint32_t)green << 8 | blue;
    };
    // The dummy driver shows nothing: its frames are not paced, and the
    // frame is not copied to its window.
    EXPECT_EQ(vid_frames_paced(), 0);
    for (int i = 0; i < 320 * 200; i++) g_fb.colour[i] = 0xFF112233;
    vid_present(r, t);
    EXPECT_NE(shown(), 0x112233u);
    // With a display the frame reaches the window.
    vid_pace_frames_for_test(1);
    EXPECT_EQ(vid_frames_paced(), 1);
    for (int i = 0; i < 320 * 200; i++) g_fb.colour[i] = 0xFF336699;
    vid_present(r, t);
    vid_pace_frames_for_test(-1);
    EXPECT_EQ(shown(), 0x336699u);
}
