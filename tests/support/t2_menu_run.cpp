/*
 * Starts the sequel's menu in a child process and measures what it leaves behind. Settings and key
 * presses travel to the run as environment switches; the results come back as the choices file,
 * the output text and the pictures. Both share functions go through share_drawn and differ in the
 * background test they hand it, which compares pixels with colours of the generated data.
 */
#include "t2_menu_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "mk_sequel_menu.h"
#include "sequel/menu/choices.h"
#include "sequel/runtime/guest_map.h"

RunResult t2_menu_run(const std::string &data, const std::string &cwd, const std::string &home,
                      std::map<std::string, std::string> env, int timeout_s) {
    RunOptions opt;
    opt.cwd = cwd;
    mk_make_dirs(cwd);
    // emplace leaves a key that is already there, so a value the test put in env wins over these
    // three.
    env.emplace("GV_T2MENU3D", "1");
    env.emplace("GV_NOSOUND", "1");
    env.emplace("GV_T2MLOG", "1");
    opt.env = std::move(env);
    opt.timeout_s = timeout_s;
    return run_gravlin({"-data", data, "-game", "2"}, home, opt);
}

std::string t2_key_script(const std::vector<std::pair<int, int>> &frame_codes) {
    std::string s;
    char buf[32];
    for (auto [frame, code] : frame_codes) {
        // Frames 10 and 25 with codes 0x1C and 0x01 give "10:1c,25:1": the frame is decimal, the
        // code hexadecimal without a prefix.
        std::snprintf(buf, sizeof buf, "%s%d:%x", s.empty() ? "" : ",", frame, code);
        s += buf;
    }
    return s;
}

int32_t choice_word(const Bytes &file, uint32_t offset) {
    // The offset counts bytes and is rounded down to a whole word: 10 gives i = 2, which is bytes
    // 8 to 11, low byte first.
    const uint32_t i = offset / 4;
    if (file.size() < 4 * (size_t)i + 4) return INT32_MIN;
    const uint32_t stored = file[4 * i] | file[4 * i + 1] << 8 | file[4 * i + 2] << 16 | (uint32_t)file[4 * i + 3] << 24;
    // Undoes the storing in reverse order, the XOR before the subtractions. The unsigned
    // arithmetic wraps, so negative choices come out right after the cast.
    return (int32_t)((stored ^ i) - T2M_CHOICE_START - i * T2M_CHOICE_ADDEND);
}

std::vector<uint32_t> choice_words(const Bytes &file) {
    std::vector<uint32_t> words;
    for (uint32_t i = 0; 4 * (size_t)i + 4 <= file.size(); i++) words.push_back((uint32_t)choice_word(file, 4 * i));
    return words;
}

int count_of(const std::string &text, const std::string &part) {
    int n = 0;
    // Going on at + 1 rather than past the match counts overlapping matches too: "aa" stands twice
    // in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

PictureStats picture_stats(const Ppm &p) {
    PictureStats s;
    s.width = p.width;
    std::set<uint32_t> colours;
    size_t lit = 0;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            colours.insert(p.rgb(x, y));
            lit += p.rgb(x, y) != 0;
        }
    s.colours = (int)colours.size();
    s.lit = p.width ? (double)lit / ((double)p.width * p.height) : 0;
    return s;
}

int differing_pixels(const Ppm &a, const Ppm &b) {
    int n = 0;
    // Compares just the area both pictures have; a difference in size adds nothing to the count.
    for (int y = 0; y < a.height && y < b.height; y++)
        for (int x = 0; x < a.width && x < b.width; x++) n += a.rgb(x, y) != b.rgb(x, y);
    return n;
}

namespace {

template <class Background> double share_drawn(const Ppm &p, PictureBox box, Background background) {
    // Whole-number scale: in a picture 640 wide s is 2, and the box {10, 20, 30, 40} covers x 20
    // to 59 and y 40 to 79, so 1600 pixels. The box's far edges are not part of it.
    const int s = p.width / 320;
    if (s < 1) return 0;
    long drawn = 0, all = 0;
    for (int y = box.y0 * s; y < box.y1 * s && y < p.height; y++)
        for (int x = box.x0 * s; x < box.x1 * s && x < p.width; x++) {
            all++;
            drawn += !background(p.rgb(x, y), y);
        }
    // A box wholly outside the picture has no pixels and gives 0 instead of a division by zero.
    return all ? (double)drawn / (double)all : 0;
}

}  // namespace

double share_over_page_picture(const Ppm &p, const std::string &name, PictureBox box) {
    const std::vector<std::string> &names = mk_t2_page_pictures();
    int picture = -1;
    for (size_t k = 0; k < names.size(); k++)
        if (names[k] == name) picture = (int)k;
    EXPECT_GE(picture, 0) << name << " is no page picture";
    return share_drawn(p, box, [&](uint32_t c, int y) {
        return c == t2_menu_palette_rgb(mk_t2_page_picture_colour(picture, y, p.height));
    });
}

double share_over_marked_room(const Ppm &p, PictureBox box) {
    // The generated room's floor is a box of one colour, its sides of the next.
    const uint32_t top = t2_menu_palette_rgb(MK_T2_ROOM_FLOOR_COLOUR);
    const uint32_t side = t2_menu_palette_rgb(MK_T2_ROOM_FLOOR_COLOUR + 1);
    return share_drawn(p, box, [&](uint32_t c, int) { return c == 0xFF00FFu || c == top || c == side; });
}
