#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "mkgame.h"
#include "platform/app.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "platform/pak.h"
#include "render/frame.h"

namespace {

struct FuzzFolders {
    std::string root;  // removed at exit
    std::map<int, std::string> made;  // by game * 2 + packed
    std::map<int, MkGame> games;
    std::string current, home;
    int current_key = -1;
};

FuzzFolders &folders() {
    static FuzzFolders f;
    return f;
}

void remove_root() {
    if (!folders().root.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folders().root, ec);
    }
}

void fail(const std::string &what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

void make_root() {
    FuzzFolders &f = folders();
    if (!f.root.empty()) return;
    // Headless, silent: no window and no sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/gravlin-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) fail("no temporary folder");
    f.root = pattern;
    std::atexit(remove_root);
    f.home = f.root + "/home";
    if (!mk_make_dirs(f.home)) fail("cannot make " + f.home);
}

void write_file(const std::string &path, const uint8_t *data, size_t size) {
    FILE *out = std::fopen(path.c_str(), "wb");
    if (!out) fail("cannot write " + path);
    if (size && std::fwrite(data, 1, size, out) != size) fail("cannot write " + path);
    std::fclose(out);
}

}  // namespace

void fuzz_begin(int game, bool packed) {
    make_root();
    FuzzFolders &f = folders();
    game = game == 2 ? 2 : 1;
    int key = game * 2 + (packed ? 1 : 0);
    if (!f.made.count(key)) {
        if (!f.games.count(game)) f.games.emplace(game, mk_build_game(game, false));
        std::string dir = f.root + "/g" + std::to_string(key);
        std::string error;
        if (!mk_write_game(f.games.at(game), dir, packed, &error)) fail(error);
        f.made[key] = dir;
    }
    AppRecord *a = app_record();
    if (!a) a = app_make_record_for_test();
    mem_reset_globals();
    if (key != f.current_key) {
        f.current = f.made[key];
        f.current_key = key;
        std::snprintf(a->data_dir, sizeof a->data_dir, "%s", f.current.c_str());
        std::snprintf(a->home_dir, sizeof a->home_dir, "%s", f.home.c_str());
        a->game = game;
        app_set_data_folders();
    }
    // Every input reads its containers afresh.
    pak_cache_clear();
}

const std::string &fuzz_folder() { return folders().current; }
const std::string &fuzz_home() { return folders().home; }

void fuzz_put(const char *rel, const uint8_t *data, size_t size) {
    write_file(folders().current + "/" + rel, data, size);
}

void fuzz_put_home(const char *rel, const uint8_t *data, size_t size) {
    write_file(folders().home + "/" + rel, data, size);
}

void fuzz_restore(const char *rel) {
    FuzzFolders &f = folders();
    std::string name = rel;
    size_t slash = name.find('/');
    const MkGame &g = f.games.at(f.current_key / 2);
    const Bytes *b = slash == std::string::npos ? nullptr : g.get(name.substr(0, slash), name.substr(slash + 1));
    if (!b) fail(std::string("no generated member ") + rel);
    write_file(f.current + "/" + rel, b->data(), b->size());
}

bool fuzz_frame() {
    // One set of buffers for the whole process: a fresh 3 MB per input
    // would cost more than most readers.
    static FrameBuffers kept;
    if (!kept.colour) {
        kept.colour = (uint32_t *)std::calloc(FRAME_MAX_PIXELS, sizeof(uint32_t));
        kept.depth = (float *)std::calloc(FRAME_MAX_PIXELS, sizeof(float));
        kept.object_id = (int16_t *)std::calloc(FRAME_MAX_PIXELS, sizeof(int16_t));
        kept.palette_index = (int16_t *)std::calloc(FRAME_MAX_PIXELS, sizeof(int16_t));
    }
    g_fb = kept;
    return r_frame_complete() != 0;
}
