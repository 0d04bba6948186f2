// The menu's drawing services, the presentation with its shots and scripted
// keys, the key table by DOS scan code and the frame clock.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "menu_fixture.h"
#include "mk_menu.h"
#include "mk_sequel_menu.h"
#include "platform/input.h"
#include "render/tables.h"
#include "render/text.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/fades.h"
#include "sequel/menu/resources.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/key_table.h"
#include "world/font.h"
#include "world/material.h"

namespace {

// Checks the menu's drawing, presentation, key and clock services through the frame buffer and the
// guest memory they share. The helpers fill the frame's two planes, colours and palette indices,
// with known values, and a test then makes a drawing call and reads the planes back to see which
// pixels changed. Index -1 stands for a pixel without a palette entry, so it serves as the mark of
// an untouched pixel. The input tests push SDL events or set a key script in the environment,
// present a frame and read the key table afterwards.
struct Draw : MenuTest {
    // A palette of distinct colours: entry i = (i / 4, (i * 3) / 4, 63 - i / 4) in 6 bits.
    void menu_palette() {
        for (int i = 0; i < 256; i++) {
            t2_wr_u8(T2_MENU_PALETTE_ADDR + 3 * (GuestAddr)i, (uint8_t)(i / 4));
            // The product passes 63 from entry 86 on, so it wraps to stay a 6-bit component: entry
            // 100 is (25, 75 % 64 = 11, 38).
            t2_wr_u8(T2_MENU_PALETTE_ADDR + 3 * (GuestAddr)i + 1, (uint8_t)((i * 3) / 4 % 64));
            t2_wr_u8(T2_MENU_PALETTE_ADDR + 3 * (GuestAddr)i + 2, (uint8_t)(63 - i / 4));
        }
    }
    size_t frame_pixels() { return (size_t)g_geom.width * (size_t)g_geom.height; }
    // Sets both planes together, because drawing writes an index beside the colour and a
    // presentation later turns indices into colours again.
    void fill_frame(uint32_t argb, int16_t index) {
        for (size_t i = 0; i < frame_pixels(); i++) {
            g_fb.colour[i] = argb;
            g_fb.palette_index[i] = index;
        }
    }
    uint32_t at(int x, int y) { return g_fb.colour[(size_t)y * (size_t)g_geom.width + (size_t)x]; }
    int16_t index_at(int x, int y) { return g_fb.palette_index[(size_t)y * (size_t)g_geom.width + (size_t)x]; }
};

TEST_F(Draw, SixBitComponentsBecomeEightBits) {
    // The expected values are v * 4 + v / 16, which spreads 0..63 over the whole of 0..255: 32
    // gives 128 + 2 = 130 and 63 gives 252 + 3 = 255. A plain shift by two would stop at 252.
    struct Case {
        uint8_t v, expect;
    } cases[] = {{0, 0}, {1, 4}, {16, 65}, {32, 130}, {62, 251}, {63, 255}};
    for (const Case &c : cases) EXPECT_EQ(t2m_vga8(c.v), c.expect) << (int)c.v;
    const uint8_t rgb[3] = {63, 32, 1};
    // Red, green and blue go in that order below an opaque alpha: 63 is FF, 32 is 82 and 1 is 04.
    EXPECT_EQ(t2m_vga_colour(rgb), 0xFFFF8204u);
}

TEST_F(Draw, TheRenderPaletteIsAppliedOnlyWhenItChanges) {
    uint8_t pal[T2_PALETTE_SIZE] = {};
    pal[3 * 7] = 63;
    t2m_set_render_palette(pal);
    EXPECT_EQ(trk_palette.colour[7], 0xFFFF0000u);
    // Setting the palette alone leaves the dimming tables unbuilt.
    EXPECT_EQ(g_dim.built, 0);
    // The mark is a value the palette could not give, so whether it survives tells if the next
    // call wrote the colours.
    trk_palette.colour[7] = 0x12345678u;  // as if something else had drawn with it
    t2m_set_render_palette(pal);
    EXPECT_EQ(trk_palette.colour[7], 0x12345678u) << "the same palette is not applied again";
    // One changed byte is enough to have the palette applied, which also wipes out the mark.
    pal[3 * 7 + 1] = 63;
    t2m_set_render_palette(pal);
    EXPECT_EQ(trk_palette.colour[7], 0xFFFFFF00u);
}

TEST_F(Draw, ShadingTakesWholeGroupsOfFourColumns) {
    // The menu palette must be in guest memory before the render palette is taken from it, or the
    // dimmed colours compared below would come from other data.
    menu_palette();
    t2m_render_palette_from_menu();
    struct Case {
        int x, w, first, end;  // the shaded columns [first, end)
    } cases[] = {{8, 3, 0, 0}, {8, 4, 8, 12}, {8, 7, 8, 12}, {9, 8, 8, 16}, {-4, 8, 0, 4}, {316, 12, 316, 320}};
    // The start is rounded down to a multiple of four and the width is cut to whole fours: x 9
    // with width 8 shades 8..15, while width 7 from 8 shades 8..11. Clipping comes on top of that,
    // so -4 with width 8 leaves 0..3, and 316 with width 12 leaves 316..319.
    for (const Case &c : cases) {
        fill_frame(0xFF000000u, 200);
        t2m_shade_rect(c.x, 10, c.w, 2);
        for (int x = 0; x < 320; x++) {
            const bool shaded = x >= c.first && x < c.end;
            // A shaded pixel is known by its index having moved off 200, so this relies on the
            // dimming table mapping 200 to another entry.
            EXPECT_EQ(index_at(x, 10) != 200, shaded) << c.x << " " << c.w << " column " << x;
        }
        EXPECT_EQ(index_at(c.first, 12), 200) << "two rows only";
        if (c.end > c.first) {
            // Row 11 is the second and last row of the rectangle. Its colour must agree with its
            // new index, looked up through the first dimming row.
            EXPECT_EQ(at(c.first, 11), trk_palette.colour[g_dim.rows[0][200]]);
        }
    }
    fill_frame(0xFF000000u, 200);
    t2m_shade_rect(0, 0, 64, 0);
    EXPECT_EQ(index_at(0, 0), 200) << "no rows";
}

TEST_F(Draw, APictureIsDrawnOnlyWithinItsSizeWord) {
    menu_palette();
    // A 320 x 200 header whose size word holds 10 rows.
    const GuestAddr pic = 0x300000, pixels = t2_pool_alloc(320 * 10);
    // Width, height and size sit 8, 12 and 16 bytes into the header. The size of 3,200 bytes at
    // 320 a row allows 10 rows, although the height says 200.
    t2_wr_i32(pic + T2PIC_HEADER.off + 8, 320);
    t2_wr_i32(pic + T2PIC_HEADER.off + 12, 200);
    t2_wr_u32(pic + T2PIC_HEADER.off + 16, 320 * 10);
    t2_guest_fill(pixels, 320 * 10, 33);
    fill_frame(0xFF000000u, -1);
    t2m_draw_picture(pic + T2PIC_HEADER.off, pixels);
    EXPECT_EQ(index_at(319, 9), 33);
    EXPECT_EQ(at(0, 9), trk_palette.colour[33]);
    EXPECT_EQ(index_at(0, 10), -1) << "row 10 is past the size word";
    // Wider than the frame: cut at its edge; no width, no rows.
    t2_wr_i32(pic + T2PIC_HEADER.off + 8, 0);
    fill_frame(0xFF000000u, -1);
    t2m_draw_picture(pic + T2PIC_HEADER.off, pixels);
    EXPECT_EQ(index_at(0, 0), -1);
}

TEST_F(Draw, MissingSpritesAndFontsDrawNothing) {
    fill_frame(0xFF000000u, -1);
    // The last valid sprite is drawn first, to show that this position and this sheet do give
    // pixels; otherwise the empty frame further down would prove nothing.
    t2m_draw_sprite(10, 10, MK_T2_MENU_SPRITES - 1);
    bool any = false;
    for (size_t i = 0; i < frame_pixels(); i++) any = any || g_fb.palette_index[i] != -1;
    EXPECT_TRUE(any) << "the last sprite of the generated sheet is drawn";
    // With this count confirmed, the sprite number used next is exactly one past the end.
    ASSERT_EQ(g_font.sprites_loaded, MK_T2_MENU_SPRITES);
    fill_frame(0xFF000000u, -1);
    t2m_draw_sprite(10, 10, MK_T2_MENU_SPRITES);
    t2m_draw_sprite(10, 10, -1);
    // Sets count from 0, so the number of loaded sets is itself the first missing one. A missing
    // set gives width 0 instead of a failure.
    EXPECT_EQ(t2m_draw_text(10, 10, "ABC", g_font.sets_loaded, 1, 2), 0);
    EXPECT_EQ(t2m_text_width("ABC", 99, 2), 0);
    for (size_t i = 0; i < frame_pixels(); i++) ASSERT_EQ(g_fb.palette_index[i], -1) << i;
    // The same text has a width in set 0, so the zeros above come from the missing sets and not
    // from the text.
    EXPECT_GT(t2m_text_width("ABC", 0, 2), 0);
}

TEST_F(Draw, TextKeepsToItsClipSlotAndTheClipComesBack) {
    // Slot 1 ends at column 20, exclusive. Text starting at column 10 can therefore show in ten
    // columns at most.
    t2m_set_clip_rect(1, 0, 0, 20, 200);
    fill_frame(0xFF000000u, -1);
    const int w = t2m_draw_text(10, 20, "MMMMMMMM", 0, 1, 2);
    // The returned width is that of the whole text, not of the part left by the clip. Being over
    // 20, it also proves that the text would have run past the edge.
    ASSERT_GT(w, 20);
    for (int y = 0; y < 200; y++)
        for (int x = 20; x < 320; x++) ASSERT_EQ(index_at(x, y), -1) << x << "," << y;
    // The clip is global state, so a narrow one left behind would cut whatever is drawn next.
    EXPECT_EQ(g_geom.clip_x1, 320) << "the whole screen again";
    EXPECT_EQ(g_text.font_spacing, -99);
}

TEST_F(Draw, CentredTextSitsInTheMiddle) {
    const GuestAddr text = str(0x300000, "WIDE TEXT");
    const int w = t2m_text_width("WIDE TEXT", 1, 2);
    // The width and the height come back through two guest addresses, four bytes apart, rather
    // than as a return value.
    t2m_guest_text_size(0x300100, 0x300104, text, 1, 2);
    EXPECT_EQ(t2_rd_i32(0x300100), w);
    EXPECT_EQ(t2_rd_i32(0x300104), 8);
    // The same text drawn at the centred place, by hand, fills the same pixels.
    fill_frame(0xFF000000u, -1);
    t2m_text_centred(text, 50);
    // The frame is copied before it is filled again, since both drawings go to the same buffer.
    std::vector<int16_t> centred(g_fb.palette_index, g_fb.palette_index + frame_pixels());
    fill_frame(0xFF000000u, -1);
    // The left edge is half of what the text leaves of 320 columns; a text 60 wide would start at
    // 130.
    t2m_draw_text((320 - w) >> 1, 50, "WIDE TEXT", 1, 1, 2);
    EXPECT_TRUE(std::equal(centred.begin(), centred.end(), g_fb.palette_index));
    // In a box of 100 from 200.
    fill_frame(0xFF000000u, -1);
    // After the row come the box's width and then its left edge. A text 60 wide in this box would
    // start at 200 + 20 = 220.
    t2m_text_in_box(text, 60, 100, 200, 1, 1);
    std::vector<int16_t> boxed(g_fb.palette_index, g_fb.palette_index + frame_pixels());
    fill_frame(0xFF000000u, -1);
    t2m_draw_text(200 + ((100 - w) >> 1), 60, "WIDE TEXT", 1, 1, 2);
    EXPECT_TRUE(std::equal(boxed.begin(), boxed.end(), g_fb.palette_index));
}

TEST_F(Draw, ThePresentationShowsIndexPixelsThroughTheScreenPalette) {
    menu_palette();
    uint8_t pal[T2_PALETTE_SIZE];
    t2_guest_read(T2_MENU_PALETTE_ADDR, pal, sizeof pal);
    t2m_set_screen_palette(pal);
    // The fill colour deliberately disagrees with index 40, whose entry is (10, 30, 53), so a
    // pixel shows whether its colour was derived again from the index.
    fill_frame(0xFF123456u, 40);
    g_fb.palette_index[5] = -1;
    // A result of 1 means that the menu goes on; a closed window or a finished shot gives 0.
    ASSERT_EQ(t2m_present_and_poll(), 1);
    EXPECT_EQ(g_fb.colour[0], t2m_vga_colour(pal + 3 * 40));
    EXPECT_EQ(g_fb.colour[5], 0xFF123456u) << "a pixel without an index stays";
}

TEST_F(Draw, ScriptedKeysAreDownOnTheirFrameOnly) {
    // A script is a list of frame:key pairs, with the key in hexadecimal and the frames counted
    // from 1 by presentations. This one presses Enter (1c) on the first frame and Escape (1) on
    // the third.
    ScopedEnv keys("GV_T2MKEYS", "1:1c,3:1");
    // Events can be pushed only while SDL's event subsystem is running.
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    struct Expect {
        int enter, escape;
    } frames[] = {{1, 0}, {0, 0}, {0, 1}, {0, 0}};
    for (const Expect &f : frames) {
        // A real key meanwhile does not count.
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_UP;
        SDL_PushEvent(&e);
        ASSERT_EQ(t2m_present_and_poll(), 1);
        EXPECT_EQ(t2_key_table()[0x1C], f.enter);
        EXPECT_EQ(t2_key_table()[0x01], f.escape);
        // 72 is Up. The event pushed before the presentation must not reach the table while a
        // script is set.
        EXPECT_EQ(t2_key_table()[72], 0);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(Draw, AScriptPairThatIsNoPairIsSkippedWithANote) {
    // Besides the plain junk, 4:100 is above the highest code 7f and 5:0 is below the lowest, 1.
    // The pairs 1:1c and 2:39 are good ones.
    ScopedEnv keys("GV_T2MKEYS", "1:1c,x,2:zz,2:39,4:100,5:0");
    testing::internal::CaptureStderr();
    t2m_present_and_poll();
    t2m_present_and_poll();
    // Three presentations are made so that a note repeated on each frame would show. The pairs for
    // frames 4 and 5 are noted although those frames are not reached.
    t2m_present_and_poll();
    const std::string err = testing::internal::GetCapturedStderr();
    // Key 39 belongs to frame 2, so by the third presentation it must be up again.
    EXPECT_EQ(t2_key_table()[0x39], 0);
    // The quotes are part of the search, which keeps a short text such as x from matching inside
    // other words.
    for (const char *bad : {"\"x\"", "\"2:zz\"", "\"4:100\"", "\"5:0\""}) {
        const size_t first = err.find(bad);
        EXPECT_NE(first, std::string::npos) << bad << "\n" << err;
        EXPECT_EQ(err.find(bad, first + 1), std::string::npos) << "noted once: " << bad;
    }
    EXPECT_EQ(err.find("1:1c"), std::string::npos);
}

TEST_F(Draw, ALongScriptPairIsEchoedCut) {
    const std::string junk(10000, 'q');
    // The joined string is a temporary that lives until the end of this declaration, so its
    // pointer must not be used later.
    ScopedEnv keys("GV_T2MKEYS", ("1:1c," + junk).c_str());
    testing::internal::CaptureStderr();
    t2m_present_and_poll();
    // The whole of the output is compared, so a second note or a mention of the good pair would
    // fail too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "menu: GV_T2MKEYS: \"" + junk.substr(0, 60) + "...\" is not a frame and a key code 1..7f, skipped\n");
}

TEST_F(Draw, RealKeysByTheirPlaceOnTheKeyboard) {
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    struct Case {
        SDL_Scancode s;
        // Different keys may share a code: Return and the keypad's Enter both give 28. The codes
        // follow the key's place and not its letter, hence the scancodes and not the keycodes.
        int dos;
    } cases[] = {{SDL_SCANCODE_ESCAPE, 1},  {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_KP_ENTER, 28},
                 {SDL_SCANCODE_UP, 72},     {SDL_SCANCODE_LEFT, 75},   {SDL_SCANCODE_Q, 16},
                 {SDL_SCANCODE_P, 25},      {SDL_SCANCODE_A, 30},      {SDL_SCANCODE_M, 50},
                 {SDL_SCANCODE_1, 2},       {SDL_SCANCODE_0, 11},      {SDL_SCANCODE_F1, 59},
                 {SDL_SCANCODE_F11, 87},    {SDL_SCANCODE_RCTRL, 29},  {SDL_SCANCODE_RSHIFT, 54}};
    for (const Case &c : cases) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = c.s;
        SDL_PushEvent(&e);
        t2m_present_and_poll();
        EXPECT_EQ(t2_key_table()[c.dos], 1) << SDL_GetScancodeName(c.s);
        // The release goes into a poll of its own. In the same poll as the press it would still
        // leave the key down for that frame.
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
        t2m_present_and_poll();
        EXPECT_EQ(t2_key_table()[c.dos], 0) << SDL_GetScancodeName(c.s);
    }
    // A closed window.
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    EXPECT_EQ(t2m_present_and_poll(), 0);
    EXPECT_EQ(t2m_quit_requested(), 1);
    // No new quit event is pushed here, so the closed state must be remembered between
    // presentations.
    EXPECT_EQ(t2m_present_and_poll(), 0) << "and it stays closed";
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// A tap quicker than a frame: its press and its release reach the same
// poll, and the key is down for that one frame, as the pages need to see it.
TEST_F(Draw, APressAndItsReleaseInOnePollAreOnePress) {
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    auto push = [](SDL_EventType type, SDL_Scancode s) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = s;
        SDL_PushEvent(&e);
    };
    // The events before each poll, and Enter's and Up's state after it.
    struct Poll {
        std::vector<std::pair<SDL_EventType, SDL_Scancode>> events;
        int enter, up;
    };
    const Poll polls[] = {
        {{{SDL_KEYDOWN, SDL_SCANCODE_RETURN}, {SDL_KEYUP, SDL_SCANCODE_RETURN}}, 1, 0},
        {{}, 0, 0},
        // Tapped twice within one poll: still one frame down.
        {{{SDL_KEYDOWN, SDL_SCANCODE_RETURN},
          {SDL_KEYUP, SDL_SCANCODE_RETURN},
          {SDL_KEYDOWN, SDL_SCANCODE_RETURN},
          {SDL_KEYUP, SDL_SCANCODE_RETURN}},
         1,
         0},
        // Tapped and pressed again: held from then on.
        {{{SDL_KEYDOWN, SDL_SCANCODE_RETURN}, {SDL_KEYUP, SDL_SCANCODE_RETURN}, {SDL_KEYDOWN, SDL_SCANCODE_RETURN}},
         1,
         0},
        {{{SDL_KEYDOWN, SDL_SCANCODE_UP}}, 1, 1},
        // A held key let go is up at once; the tap of another beside it is down.
        {{{SDL_KEYUP, SDL_SCANCODE_RETURN}, {SDL_KEYUP, SDL_SCANCODE_UP}, {SDL_KEYDOWN, SDL_SCANCODE_UP},
          {SDL_KEYUP, SDL_SCANCODE_UP}},
         0,
         1},
        {{}, 0, 0},
    };
    int n = 0;
    for (const Poll &p : polls) {
        SCOPED_TRACE(n++);
        // The events are queued in the listed order, which decides the outcome: down, up, down
        // ends held, while down, up, down, up is a tap.
        for (const auto &[type, s] : p.events) push(type, s);
        ASSERT_EQ(t2m_present_and_poll(), 1);
        EXPECT_EQ(t2_key_table()[28], p.enter);
        // In the sixth poll Up is already held, then released and tapped again. It reads as down
        // for that frame and is up in the next poll, which has no events.
        EXPECT_EQ(t2_key_table()[72], p.up);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(Draw, AControllersPressIsDownForOneFrame) {
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    // The menu mode is switched on before the button event is pushed, so that the press is read as
    // a menu key.
    inp_set_menu_mode(1);
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    SDL_PushEvent(&e);
    t2m_present_and_poll();
    EXPECT_EQ(t2_key_table()[28], 1) << "Enter from the controller";
    // A keyboard key would stay down here until its release event. A controller's press has to end
    // by itself, or Enter would remain held.
    t2m_present_and_poll();
    EXPECT_EQ(t2_key_table()[28], 0) << "no release comes: it was down for one frame";
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(Draw, TheFifthFrameIsTheShotAndTheMenuThenLeaves) {
    ScopedEnv shot("GV_T2MSHOT", "5");
    const std::string cwd = tmp / "cwd";
    mk_make_dirs(cwd);
    char old[1024];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The shot is written to the current directory, so the test moves into its temporary folder
    // first.
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    picture("bkg_6l.bkk");
    int frames = 0, quit = 0;
    // A small page: the frame of every page, until the window closes.
    auto page = [&] {
        // Loading the page blanks the screen, and that presents a frame before the loop has begun.
        t2m_load_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR);
        for (;;) {
            t2_menu_frame_tick();
            const GuestAddr pic = t2_rd_u32(T2_MENU_PICTURE_WORD);
            t2m_draw_picture(pic + T2PIC_HEADER.off, t2_get(pic, T2PIC_PIXELS_WORD));
            frames++;
            // The loop has no exit of its own: quitting has to leave the page from within this
            // call and return control to whoever entered the menu.
            if (!t2m_present_and_poll()) t2_menu_quit();
        }
    };
    in_menu(page, nullptr, &quit);
    // The old directory is restored before the results are checked, so a failed check does not
    // leave later tests in the temporary folder.
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(quit, 1);
    // Blanking takes frame 1 and the loop takes 2 to 5. The fifth presentation writes the shot and
    // returns 0, after four rounds of the loop.
    EXPECT_EQ(frames, 4) << "the picture's blanking is the first frame presented";
    const Ppm p = read_ppm(cwd + "/menu.ppm");
    ASSERT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 200);
    const MkPalette6 pal = mk_menu_palette();
    // The shot's pixels have no alpha, so the top byte is masked off before comparing.
    EXPECT_EQ(p.rgb(0, 0), t2m_vga_colour(&pal[3 * 9]) & 0xFFFFFFu) << "the picture's frame, colour 9";
}

// A step that is no step above 0 is 1/30 s; the start-up notes it (the
// switch table), the frames say nothing.
TEST_F(Draw, TheScriptedStepAndItsRefusal) {
    struct Case {
        const char *step;
        // A number above the limit is held at 0.25, whereas text that is not wholly a number, such
        // as 0.05x or nan, falls back to 1/30 like zero and negative values.
        float expect;
    } cases[] = {{nullptr, 1.0f / 30.0f}, {"0.05", 0.05f},       {"0", 1.0f / 30.0f},   {"-1", 1.0f / 30.0f},
                 {"9", 0.25f},            {"0.05x", 1.0f / 30.0f}, {"nan", 1.0f / 30.0f}, {"", 1.0f / 30.0f}};
    for (const Case &c : cases) {
        // The run's state is reset for each case, so no step or script position carries over from
        // the one before.
        t2m_draw_reset_run();
        ScopedEnv keys("GV_T2MKEYS", "1:1");
        if (c.step) env_set("GV_T2MSTEP", c.step);
        testing::internal::CaptureStderr();
        EXPECT_EQ(t2m_frame_step(), c.expect) << (c.step ? c.step : "none");
        EXPECT_EQ(t2m_frame_step(), c.expect);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // The step was set directly and not through a scoped variable, so it has to be removed by
        // hand before the next case.
        env_unset("GV_T2MSTEP");
    }
    // The clock of the scripted thirtieths, as the frame tick hands it on.
    t2m_draw_reset_run();
    ScopedEnv keys("GV_T2MKEYS", "1:1");
    t2_menu_frame_tick();
    // The clock word counts hundredths of a second: 1/30 s is 3.33 of them, stored as 3.
    EXPECT_EQ(t2_rd_i32(T2_MENU_CLOCK_ADDR), 3);
    for (int i = 0; i < 29; i++) t2_menu_frame_tick();
    // The fractions are carried from frame to frame. Adding the truncated 3 each time would give
    // 90 after thirty frames instead of 100.
    EXPECT_EQ(t2_rd_i32(T2_MENU_CLOCK_ADDR), 100) << "30 x 3.3333335";
}

uint32_t g_ms = 0;
uint32_t test_ms() { return g_ms; }

TEST_F(Draw, TheFrameStepFromTheClock) {
    // The fake clock returns whatever the test last stored, so the steps do not depend on real
    // time.
    t2m_use_clock(test_ms);
    g_ms = 1000;
    EXPECT_EQ(t2m_frame_step(), 0.02f) << "the first of a run";
    g_ms = 1040;
    EXPECT_EQ(t2m_frame_step(), 0.04f);
    // 1,960 ms have passed since the last frame. The cap keeps a long stall from becoming one huge
    // step.
    g_ms = 3000;
    EXPECT_EQ(t2m_frame_step(), 0.25f) << "held at a quarter second";
    // The clock adds up the steps as held, not the time that really passed: 0.02, 0.04 and 0.25 s
    // make 31 hundredths.
    EXPECT_EQ(t2m_clock_ticks(), 2 + 4 + 25);
    // A page that sets the clock word sets the clock.
    t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
    g_ms = 3010;
    t2m_frame_step();
    EXPECT_EQ(t2m_clock_ticks(), 1);
    // The clock setting is global, so it is cleared for the tests that follow.
    t2m_use_clock(nullptr);
}

TEST_F(Draw, BlankingClearsTheFrameAndTheScreenPalette) {
    menu_palette();
    // 64,000 bytes are one 320 x 200 screen at one byte a pixel.
    const GuestAddr area = t2_block_alloc(64000);
    t2_wr_u32(T2_MENU_SCREEN_WORD, area);
    t2_guest_fill(area, 64000, 5);
    fill_frame(0xFF00FF00u, 77);
    ASSERT_EQ(in_menu([] { t2m_blank_screen(); }), 0);
    // The last byte is checked because a clear that stopped short would miss it first.
    EXPECT_EQ(t2_rd_u8(area + 63999), 0);
    EXPECT_EQ(index_at(100, 100), 0);
    EXPECT_EQ(t2m_screen_colour(77), 0xFF000000u);
}

TEST_F(Draw, TheCentredSpriteTakesItsWidthFromTheGuestHeaders) {
    const GuestAddr headers = t2_pool_alloc(20 * 3);
    t2_wr_u32(T2_MSPR_HEADERS_WORD, headers);
    t2_wr_i32(T2_MSPR_COUNT_ADDR, 3);
    // Guest sprite headers are 20 bytes apart, so this is sprite 2. Its width is set by hand to
    // 40, and that number must decide the position whatever the host's sheet holds.
    t2_set(headers + 20 * 2, T2MSPR_WIDTH, 40);
    fill_frame(0xFF000000u, -1);
    std::vector<int16_t> centred;
    t2m_draw_sprite_centred(2);
    centred.assign(g_fb.palette_index, g_fb.palette_index + frame_pixels());
    fill_frame(0xFF000000u, -1);
    // The sprite is centred on column 240, so a width of 40 puts its left edge at 220.
    t2m_draw_sprite(240 - 20, 44, 2);
    EXPECT_TRUE(std::equal(centred.begin(), centred.end(), g_fb.palette_index));
    fill_frame(0xFF000000u, -1);
    t2m_draw_sprite_centred(3);  // past the guest's count
    for (size_t i = 0; i < frame_pixels(); i++) ASSERT_EQ(g_fb.palette_index[i], -1);
}

TEST_F(Draw, KeysAfterARestart) {
    {
        ScopedEnv keys("GV_T2MKEYS", "1:1");
        // The second script is the one to be played after a restart. It takes the first one's
        // place and its own variable is removed, so a further restart does not play it again.
        ScopedEnv after("GV_T2MKEYSAFTER", "2:1c");
        t2m_keys_after_restart();
        EXPECT_STREQ(env_get("GV_T2MKEYS"), "2:1c");
        EXPECT_EQ(env_get("GV_T2MKEYSAFTER"), nullptr);
    }
    ScopedEnv keys("GV_T2MKEYS", "1:1");
    // Without a follow-up script the old one is dropped, or its keys would be pressed all over
    // again.
    t2m_keys_after_restart();
    EXPECT_EQ(env_get("GV_T2MKEYS"), nullptr);
}

}  // namespace
