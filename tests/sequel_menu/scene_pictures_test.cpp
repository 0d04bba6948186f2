// Pictures of the fly-through and of a league scene as a fresh menu run
// shows them: GV_T2MGOTO opens the page at once, GV_T2MSHOT takes the
// picture at a frame and closes the window; checked by pixel statistics.
#include <set>

#include "menu_fixture.h"
#include "sequel/menu/choices.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/menu_main.h"
#include "sequel/menu/menu_reset.h"

namespace {

struct ScenePictures : MenuTest {
    void TearDown() override {
        env_unset("GV_T2MGOTO");
        MenuTest::TearDown();
    }
    struct Stats {
        int width = 0, colours = 0;
        double lit = 0;
        Ppm picture;
    };
    // page: the page code GV_T2MGOTO opens (243316 the fly-through, 244676 a league scene)
    Stats shot(const char *page, int frame, const std::string &name) {
        const std::string path = tmp / name;
        ScopedEnv go("GV_T2MGOTO", page);
        ScopedEnv keys("GV_T2MKEYS", "900:1c");
        ScopedEnv music("GV_NOMUSIC", "1");
        ScopedEnv s("GV_T2MSHOT", (std::to_string(frame) + "," + path).c_str());
        t2m_menu_reset_all();  // each picture is a run of its own (the frame count starts again)
        t2m_draw_reset_run();
        t2m_menu_main();
        EXPECT_EQ(env_get("GV_T2MGOTO"), nullptr);
        Stats st;
        st.picture = read_ppm(path);
        st.width = st.picture.width;
        std::set<uint32_t> colours;
        size_t lit = 0;
        for (int y = 0; y < st.picture.height; y++)
            for (int x = 0; x < st.picture.width; x++) {
                const uint32_t c = st.picture.rgb(x, y);
                colours.insert(c);
                lit += c != 0;
            }
        st.colours = (int)colours.size();
        st.lit = st.width ? (double)lit / ((double)st.width * st.picture.height) : 0;
        return st;
    }
    static int differing(const Ppm &a, const Ppm &b) {
        int n = 0;
        for (int y = 0; y < a.height && y < b.height; y++)
            for (int x = 0; x < a.width && x < b.width; x++) n += a.rgb(x, y) != b.rgb(x, y);
        return n;
    }
};

TEST_F(ScenePictures, TheFlythroughsCarsPassBeforeItsBackground) {
    const Stats early = shot("243316", 20, "fly20.ppm"), later = shot("243316", 60, "fly60.ppm");
    ASSERT_EQ(early.width, 320);
    EXPECT_GT(early.lit, 0.9);  // the page's picture behind the cars
    EXPECT_GT(early.colours, 20);
    // The cars moved between the two pictures.
    EXPECT_GT(differing(early.picture, later.picture), 200);
}

TEST_F(ScenePictures, ALeagueSceneInTheTeamsRoom) {
    const Stats early = shot("244676", 20, "scene20.ppm"), later = shot("244676", 70, "scene70.ppm");
    ASSERT_EQ(early.width, 320);
    EXPECT_GT(early.lit, 0.3);
    EXPECT_GT(early.colours, 10);
    // The camera and the car moved.
    EXPECT_GT(differing(early.picture, later.picture), 1000);
}

}  // namespace
