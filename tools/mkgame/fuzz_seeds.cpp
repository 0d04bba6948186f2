// The fuzz seed corpus: one folder per reader.  A reader's seeds are added
// by its own function below; each takes the two generated games.
#include <stdexcept>

#include "mk_fuzz.h"
#include "mk_hud.h"

namespace {

struct Seeds {
    const MkGame &g1, &g2;
    std::vector<MkFuzzSeed> list;

    void add(const std::string &reader, const std::string &name, Bytes bytes) {
        list.push_back({reader, name, std::move(bytes)});
    }
    // A member of a generated game, by container and member name.
    void member(const std::string &reader, int game, const std::string &container, const std::string &name) {
        const Bytes *b = (game == 2 ? g2 : g1).get(container, name);
        if (!b) throw std::runtime_error("mkgame: no seed member " + container + "/" + name);
        add(reader, std::to_string(game) + "_" + container + "_" + name, *b);
    }
};

void fonts_and_sprites(Seeds &s) {
    s.member("fnt", 1, "GAME", "GAMEL.FNT");
    s.member("fnt", 1, "GRAF", "ATTRL.FNT");
    MkFontSet small;
    small.height = 2;
    small.first = 'A';
    small.glyphs = {MkGlyph{3, {1, 2, 3, 4, 5, 6}}, MkGlyph{1, {0, 15}}};
    s.add("fnt", "small_1", mk_fnt_bytes({small}, 1));
    s.add("fnt", "small_2", mk_fnt_bytes({small, small}, 2));

    s.member("spr", 1, "GAME", "GAMEL.SPR");
    s.member("spr", 1, "GRAF", "LOGOL.SPR");
    MkSprite a;
    a.width = 2;
    a.height = 2;
    a.x_offset = -1;
    a.y_offset = 3;
    a.pixels = {5, 0, 7, 8};
    s.add("spr", "small", mk_spr_bytes({a, a}));
}

void containers(Seeds &s) {
    s.add("pak", "gen", mk_container_bytes(s.g1.containers.at("GEN").members));
    s.add("pak", "small", mk_container_bytes({{"README.TXT", mk_bytes("plain\r\n")},
                                              {"PACKED.BIN", mk_bytes("abababababababababab"), true}}));
}

}  // namespace

std::vector<MkFuzzSeed> mk_fuzz_seed_list() {
    MkGame g1 = mk_build_game(1, false), g2 = mk_build_game(2, false);
    Seeds s{g1, g2, {}};
    fonts_and_sprites(s);
    containers(s);
    return std::move(s.list);
}

bool mk_fuzz_seeds(const std::string &out, std::string *error) {
    if (error) error->clear();
    std::vector<MkFuzzSeed> list;
    try {
        list = mk_fuzz_seed_list();
    } catch (const std::exception &e) {
        if (error) *error = e.what();
        return false;
    }
    for (const MkFuzzSeed &seed : list) {
        std::string path = out + "/" + seed.reader + "/" + seed.name;
        if (!mk_write_file(path, seed.bytes)) {
            if (error) *error = "mkgame: cannot write " + path;
            return false;
        }
    }
    return true;
}
