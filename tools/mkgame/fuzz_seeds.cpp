// The fuzz seed corpus: one folder per reader.  A reader's seeds are added
// by its own function below; each takes the two generated games.
#include <stdexcept>

#include "mk_fuzz.h"
#include "mk_audio.h"
#include "mk_cars.h"
#include "mk_hud.h"
#include "mk_sequel.h"
#include "mk_world.h"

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

void records_and_props(Seeds &s) {
    std::string rec = "ABC 2 1 0 4\n";
    for (int i = 0; i < 30; i++) rec += "61.2500 ABC 180.5000 XY " + std::to_string(i % 3) + "\n";
    s.add("records", "whole", mk_bytes(rec));
    s.add("records", "cut", mk_bytes("PYD 0 0 0 -1\n12.0000 A 34.5000 B\n13.0"));
    s.member("props", 1, "MAP1", "MAP1OST.SPL");
    s.member("props", 1, "MAP1", "MAP1CNG.SPL");
}

void opponents_and_scenery(Seeds &s) {
    s.member("oppspl", 1, "MAP1", "MAP1OPP.SPL");
    s.member("oppspl", 1, "MAP1I", "MAP1OPP.SPL");
    s.member("oppdtr", 1, "MAP1", "MAP1B.DTR");
    s.add("oppdtr", "small", mk_bytes("OPPONENTS\r\n f1.0 f2.0 f3.0 f4.0 f5.0\r\nf1 f2\r\nEND_LIST\r\n"));
    s.member("anm", 1, "MAP1", "MAP1ANM.SPL");
}

void sequel_runtime(Seeds &s) {
    s.member("t2dtr", 2, "GAME", "MISC.DTR");
    s.member("t2dtr", 2, "MAP1", "MAP1DAT.DTR");
    s.add("t2dtr", "small", mk_bytes("DAMAGES\r\n d1 f2.5 x1F sname END_LIST\r\n"));
    s.member("t2file", 2, "LOCAL", "STRINGS.TXT");
    s.add("t2file", "v652", mk_v652_bytes(4, 2, Bytes(8, 5), Bytes(768, 1)));
}

void sequel_sounds_and_cars(Seeds &s) {
    s.member("t2sound", 2, "SOUND", "GAME.DTR");
    s.member("t2sound", 2, "SOUND", "AMBIENT0.DTR");
    s.add("t2sound", "small", mk_bytes(mk_t2_sound_list_text({{"ENGINE.RAW", 1, -1, true, 22050}, {"X.RAW", 0x7f, 5}})));
    s.member("t2car", 2, "CARS101", "AUTO1.3DX");
    s.add("t2car", "two_blocks", mk_3dx_bytes(mk_named_blocks({"fauto", "flx"})));
}

}  // namespace

std::vector<MkFuzzSeed> mk_fuzz_seed_list() {
    MkGame g1 = mk_build_game(1, false), g2 = mk_build_game(2, false);
    Seeds s{g1, g2, {}};
    fonts_and_sprites(s);
    containers(s);
    records_and_props(s);
    opponents_and_scenery(s);
    sequel_runtime(s);
    sequel_sounds_and_cars(s);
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
