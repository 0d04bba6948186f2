// The fuzz seed corpus: one folder per reader.  A reader's seeds are added
// by its own function below; each takes the two generated games.
#include <map>
#include <stdexcept>

#include "mk_audio.h"
#include "mk_fuzz.h"
#include "mk_audio.h"
#include "mk_cars.h"
#include "mk_hud.h"
#include "mk_replay.h"
#include "mk_sequel.h"
#include "mk_sequel_menu.h"
#include "mk_sequel_scenes.h"
#include "mk_settings.h"
#include "mk_t2records.h"
#include "mk_t2replays.h"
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
    // Damaged files: all 0xFF, and the game's own cut short.
    s.add("fnt", "all_ff", Bytes(64, 0xFF));
    s.add("spr", "all_ff", Bytes(64, 0xFF));
    Bytes font_cut = *s.g1.get("GAME", "GAMEL.FNT");
    font_cut.resize(font_cut.size() / 2);
    s.add("fnt", "cut_half", font_cut);
}

void containers(Seeds &s) {
    s.add("pak", "gen", mk_container_bytes(s.g1.containers.at("GEN").members));
    s.add("pak", "small", mk_container_bytes({{"README.TXT", mk_bytes("plain\r\n")},
                                              {"PACKED.BIN", mk_bytes("abababababababababab"), true}}));
    // The second member's bytes moved into the first's: a damaged directory.
    Bytes overlap = mk_container_bytes({{"A.TXT", mk_bytes("one two three four")}, {"B.TXT", mk_bytes("five six")}});
    const size_t dir = overlap.size() - 4 - 64;
    overlap[dir + 32 + 16] = 3;
    s.add("pak", "overlapping_members", overlap);
}

void records_and_props(Seeds &s) {
    std::string rec = "ABC 2 1 0 4\n";
    for (int i = 0; i < 30; i++) rec += "61.2500 ABC 180.5000 XY " + std::to_string(i % 3) + "\n";
    s.add("records", "whole", mk_bytes(rec));
    s.add("records", "cut", mk_bytes("PYD 0 0 0 -1\n12.0000 A 34.5000 B\n13.0"));
    // Kept aside: a first line that does not read; only noted: lines past
    // the 31st, and a file past what is read.
    s.add("records", "foreign", mk_bytes("<html>\n" + rec));
    s.add("records", "longer", mk_bytes(rec + "1.0 X 2.0 Y 0\n"));
    s.add("records", "past_the_bound", mk_bytes(rec + std::string(70000, '\n') + "1.0 X 2.0 Y 0\n"));
    s.member("props", 1, "MAP1", "MAP1OST.SPL");
    s.member("props", 1, "MAP1", "MAP1CNG.SPL");
}

void championship(Seeds &s) {
    s.add("champ", "whole", mk_bytes("14 13 3 0\n1 9 61.250000\n2 7 70.500000\n-1 0 0.000000\n-1 0 0.000000\n"
                                     "-1 0 0.000000\n-1 0 0.000000\n"));
    s.add("champ", "timed_out", mk_bytes("11 10 1 1\n1 9 60\n1 9 60\n1 9 60\n1 9 60\n1 9 60\n3 5 1e30\n"));
    s.add("champ", "cut", mk_bytes("52 39 99 2\n1 9 6"));
    s.add("champ", "longer", mk_bytes("14 13 3 0\n1 9 61.25\n2 7 70.5\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n9 9 9\n"));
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
    s.add("t2dtr", "no_rows", mk_bytes("CAR_PARAMS\r\nEND_LIST\r\nSKILLS\r\n"));
    s.add("t2dtr", "no_end", mk_bytes("DAMAGES\r\n d1 f2.5 x1F sna"));
    s.member("t2file", 2, "LOCAL", "STRINGS.TXT");
    s.add("t2file", "v652", mk_v652_bytes(4, 2, Bytes(8, 5), Bytes(768, 1)));
}

void sequel_records(Seeds &s) {
    Bytes block = mk_t2records_block();
    s.add("t2records", "defaults", mk_t2records_file(block));
    MkT2RecordRow row;
    row.time = 61.25f;
    row.replay = 2;
    row.team = 3;
    row.car = 4;
    mk_t2records_set(block, 20, 0, row);
    row.time = -1.0f;  // a time no race gives
    mk_t2records_set(block, 104, 14, row);
    Bytes file = mk_t2records_file(block);
    s.add("t2records", "set", file);
    s.add("t2records", "cut", Bytes(file.begin(), file.begin() + 1000));
    Bytes longer = file;
    longer.resize(longer.size() + 64, 0xEE);
    s.add("t2records", "longer", longer);
}

// The sequel's replay files ("t2replay") and time-attack ghosts ("t2ghost"):
// a race of four on track 1 and a ghost of track 1, whole and damaged.
void sequel_replays(Seeds &s) {
    const Bytes race = mk_t2_race_record({{0, 1}, {1, 2}, {2, 3}, {3, 0}}, 0, 1, 3);
    s.add("t2replay", "four_cars", mk_t2replay_bytes(60, 0, race, mk_t2_frames(60)));
    Bytes cut = mk_t2replay_bytes(60, 0, race, mk_t2_frames(60));
    cut.resize(cut.size() - 40);
    s.add("t2replay", "cut_frames", cut);
    s.add("t2replay", "one_car", mk_t2replay_bytes(3, 0, mk_t2_race_record({{0, 1}}, 0, 1, 3), mk_t2_frames(3)));
    MkT2Ghost g;
    s.add("t2ghost", "track1", mk_t2ghost_bytes(g));
    g.slot = 1;
    g.entry.team = 3;
    g.entry.car = 4;
    s.add("t2ghost", "slot1", mk_t2ghost_bytes(g));
    g.frames[5].fixed = 0.0f;
    s.add("t2ghost", "still_frame", mk_t2ghost_bytes(g));
}

// The race set-up's tables ("t2setup"): it reads them from four files, so
// one seed holds every section of the four.
void sequel_race_setup(Seeds &s) {
    Bytes tables;
    for (const char *member : {"GAME/CARS.DTR", "GAME/MISC.DTR", "GAME/CRUSC.DTR", "MAP1/MAP1DAT.DTR"}) {
        std::string m = member;
        const Bytes *b = s.g2.get(m.substr(0, m.find('/')), m.substr(m.find('/') + 1));
        if (!b) throw std::runtime_error(std::string("mkgame: no seed member ") + member);
        tables.insert(tables.end(), b->begin(), b->end());
    }
    s.add("t2setup", "tables", tables);
}

// The plain menu's league openings and car set-ups.
void plain_menu_files(Seeds &s) {
    const int none[4] = {0, 0, 0, 0}, some[4] = {1, 0, 1, 1};
    s.add("t2champ", "fresh", mk_t2_champ_bytes(0, 0, none));
    s.add("t2champ", "opened", mk_t2_champ_bytes(3, 2, some));
    s.add("t2champ", "out_of_range", mk_t2_champ_bytes(7, -1, some));
    s.add("t2champ", "short", mk_bytes("league 2 tracks 1 fifth 1\n"));
    std::vector<MkT2SetupRow> rows(3);
    rows[0].word[0] = 4;
    rows[1].word[2] = 5;   // a tyre type out of range
    rows[2].word[5] = -3;  // brakes below 0
    s.add("t2setups", "defaults", mk_t2_setup_bytes({}));
    s.add("t2setups", "some", mk_t2_setup_bytes(rows));
    s.add("t2setups", "cut_line", mk_bytes("1 2 1 3 4 0\n2 2 0\n4 4 2 4 4 4\n"));
    // Rows as numbers one after the other, whatever the line ends.
    s.add("t2setups", "rows_across_lines", mk_bytes("1 2 1 3 4 0 2 2\n0 2 2 2\r\n4\n4\n2 4 4 4 9\n"));
    // Larger than what is read: the rows at its start are read all the same.
    Bytes big = mk_t2_setup_bytes(rows);
    big.resize(big.size() + 70000, '7');
    s.add("t2setups", "past_the_bound", big);
    Bytes champ_big = mk_t2_champ_bytes(3, 2, some);
    champ_big.resize(champ_big.size() + 70000, ' ');
    champ_big.push_back('x');
    s.add("t2champ", "past_the_bound", champ_big);
}

void sequel_sounds_and_cars(Seeds &s) {
    s.member("t2sound", 2, "SOUND", "GAME.DTR");
    s.member("t2sound", 2, "SOUND", "AMBIENT0.DTR");
    s.add("t2sound", "small", mk_bytes(mk_t2_sound_list_text({{"ENGINE.RAW", 1, -1, true, 22050}, {"X.RAW", 0x7f, 5}})));
    s.member("t2car", 2, "CARS101", "AUTO1.3DX");
    s.add("t2car", "two_blocks", mk_3dx_bytes(mk_named_blocks({"fauto", "flx"})));
}

// The sequel menu's files: the choices, its pictures, fonts and sprites, its
// texts and the rooms' camera paths.
void sequel_menu(Seeds &s) {
    s.add("t2choice", "zeros", mk_t2_choice_bytes({}));
    std::vector<uint32_t> words(MK_T2_CHOICE_WORDS, 0);
    words[0] = 2;              // team
    words[17] = 3;             // laps index
    words[9] = 7;              // a league out of range
    words[44 + 0] = 5;         // team record 0's car: out of range
    s.add("t2choice", "some_words", mk_t2_choice_bytes(words));
    Bytes cut = mk_t2_choice_bytes({1, 2, 3});
    cut.resize(100);
    s.add("t2choice", "cut", cut);
    // Words outside their ranges that no index shows: points, special
    // races, initials, detail, view, a volume, a gearbox, a records time.
    std::vector<uint32_t> odd(MK_T2_CHOICE_WORDS, 0);
    odd[2] = 0x007F01FFu;         // initials FF 01 7F
    odd[14] = 0xFFFFFFFDu;        // special races -3
    odd[16] = 9;                  // detail
    odd[31] = 7;                  // view
    odd[28] = 0x10000;            // the CD volume
    odd[4] = 2;                   // the arcade gearbox
    odd[34] = 0x7FFFFFFFu;        // points of standings row 0
    odd[436] = 0x7FC00000u;       // a records time: NaN
    odd[451] = 0x007F01FFu;       // a records row's initials FF 01 7F
    s.add("t2choice", "out_of_range", mk_t2_choice_bytes(odd));
    Bytes longer = mk_t2_choice_bytes(words);
    longer.resize(longer.size() + 40, 0x5A);
    s.add("t2choice", "longer", longer);

    s.member("t2bkk", 2, "GRAF1", "BKG_6L.BKK");
    s.add("t2bkk", "small", mk_v652_bytes(4, 2, Bytes(8, 5), Bytes(768, 1)));
    Bytes short_size = mk_v652_bytes(320, 200, Bytes(640, 7), Bytes(768, 2));
    s.add("t2bkk", "size_word_short", short_size);
    // Damaged pictures: no V652 at all, a size word of 0xFFFFFFFF, one cut short.
    s.add("t2bkk", "all_ff", Bytes(64, 0xFF));
    Bytes size_ff = {'V', '6', '5', '2'};
    size_ff.resize(64, 0xFF);
    s.add("t2bkk", "size_ff", size_ff);
    Bytes picture_cut = *s.g2.get("GRAF1", "LOGOL.BKK");
    picture_cut.resize(2000);
    s.add("t2bkk", "cut_2000", picture_cut);

    s.member("t2menufont", 2, "GRAF1", "MENUL.FNT");
    s.member("t2menufont", 2, "GRAF1", "MENUL.SPR");
    MkFontSet one;
    one.height = 3;
    one.first = 'A';
    one.glyphs = {MkGlyph{2, {1, 2, 3, 4, 5, 6}}};
    s.add("t2menufont", "small_font", mk_fnt_bytes({one, one}, 2));
    s.add("t2menufont", "all_ff", Bytes(64, 0xFF));

    s.member("t2strings", 2, "LOCAL", "STRINGS.TXT");
    s.add("t2strings", "small", mk_bytes("* one\r\nfirst\r\n\r\nsecond"));

    s.member("t2roompaths", 2, "GEN", "P_1.MCM");
    MkRoomPath many, negative;
    for (int i = 0; i < 20; i++) {
        many.first.push_back({i, 2 * i, 3 * i});
        many.second.push_back({-i, 0, i});
    }
    negative.count_word = -3;
    s.add("t2roompaths", "held_counts", mk_room_paths_bytes({many, negative, many}));
    // One path, then the file ends before the second's count.
    s.add("t2roompaths", "cut_before_a_path", mk_room_paths_bytes({many}));
}

// The sequel race's path files, for the entry points of their readers:
// "t2spl" the OPP, DIR and OST paths ({count, W, count x 56-byte points}),
// "t2pth" the animation paths, "t2mcm" the trackside cameras.
void sequel_race_paths(Seeds &s) {
    s.member("t2spl", 2, "MAP1", "MAP1OPP.SPL");
    s.member("t2spl", 2, "MAP1", "MAP1DIR.SPL");
    s.member("t2spl", 2, "MAP1", "MAP1OST.SPL");
    MkSpline three = mk_closed_spline({{0, 0, 10}, {4000, 0, 20}, {2000, 3000, 30}});
    s.add("t2spl", "three_points", mk_spl_bytes({three}));
    std::vector<MkSpline> many(17, mk_closed_spline({{100, 200, 0}}));
    s.add("t2spl", "seventeen_paths", mk_spl_bytes(many));
    MkSpline too_long = three;
    too_long.count_word = 1024;
    s.add("t2spl", "count_1024", mk_spl_bytes({three, too_long}));
    Bytes path_cut = mk_spl_bytes({three, three});
    path_cut.resize(path_cut.size() - 30);
    s.add("t2spl", "cut_in_points", path_cut);
    // A way out to three points whose halves all start in one place, the
    // last leading back to the first of them, not to the start.
    MkSpline out_to_a_loop;
    out_to_a_loop.nodes.resize(4);
    out_to_a_loop.nodes[0].in_x = -10, out_to_a_loop.nodes[0].out_x = 10, out_to_a_loop.nodes[0].next = 1;
    for (int k = 1; k <= 3; k++) {
        MkSplineNode &n = out_to_a_loop.nodes[(size_t)k];
        n.x = n.out_x = 4000, n.in_x = 4002, n.out_y = 4, n.next = k == 3 ? 1 : k + 1;
    }
    s.add("t2spl", "out_to_a_loop_in_one_place", mk_spl_bytes({out_to_a_loop, three}));

    s.member("t2pth", 2, "MAP1", "MAP1.PTH");
    MkAnimNode dropped;
    dropped.path = '0';
    dropped.channel[0] = {{0, 1, 0, 0}};
    MkAnimNode kept;
    kept.path = 'z';
    for (int k = 0; k < 25; k++) kept.channel[2].push_back({k / 24.0f, (float)k, 1, 1});
    s.add("t2pth", "small", mk_pth_bytes(2, {dropped, kept}));
    Bytes cut = mk_pth_bytes(1, {kept});
    cut.resize(cut.size() - 30);
    s.add("t2pth", "cut_key", cut);

    s.member("t2mcm", 2, "MAP1", "CAMERAS1.MCM");
    MkCameraPoint a, b;
    a.x = 1000;
    a.height = 900;
    a.kind = 1;
    b.z = -3000;
    b.kind = 3;
    b.zoom = 0.5f;
    s.add("t2mcm", "two", mk_mcm_bytes({a, b}));
    s.add("t2mcm", "count_81", mk_mcm_bytes({a, b}, 81));
    Bytes cameras_cut = mk_mcm_bytes({a, b});
    cameras_cut.resize(cameras_cut.size() - 10);
    s.add("t2mcm", "cut", cameras_cut);
}

// The menu's animated scenes: "t2keyframes" a fly-through take (keyframe
// nodes with their channels and keys), "t2splines" a league scene's name
// list, "t2scene" its node file.
void sequel_menu_scenes(Seeds &s) {
    s.member("t2keyframes", 2, "GEN", "SCENE0.PTH");
    std::vector<MkKeyNode> take = mk_t2_take_nodes(2);
    take[2].name = "car   9";
    take[3].count_word[1] = 100000;
    s.add("t2keyframes", "bad_car_and_count", mk_t2_keyframe_bytes(take));
    MkKeyNode odd;
    odd.name = "car   1";
    odd.channel[0] = {{0.5f, 1, 0, 0}, {0.5f, 2, 0, 0}, {0.2f, 3, 0, 0}};
    odd.start = odd.end = 0.3f;
    odd.next_word = 0x7777;
    s.add("t2keyframes", "equal_times_empty_span", mk_t2_keyframe_bytes({odd}));
    // No whole node record; a take that ends inside its last one.
    s.add("t2keyframes", "no_whole_node", Bytes(64, 0xFF));
    Bytes cut_take = mk_t2_keyframe_bytes(mk_t2_take_nodes(1));
    cut_take.resize(cut_take.size() - 150);
    s.add("t2keyframes", "cut_in_a_node", cut_take);

    s.member("t2splines", 2, "SCENE011", "SPLINES.TXT");
    std::vector<MkSceneRow> rows(55, MkSceneRow{"a_first_name_longer_than_twenty", "second", "C7"});
    s.add("t2splines", "many_long_rows", mk_bytes(mk_t2_splines_text("3", "1", rows) + "cut row"));

    s.member("t2scene", 2, "SCENE011", "SPLINES.PTH");
    std::vector<MkKeyNode> scene = mk_t2_scene_nodes(1);
    scene[0].name = "eye   12";
    for (int c = 0; c < 42; c++) scene.push_back(scene[4]);
    s.add("t2scene", "bad_camera_many_objects", mk_t2_keyframe_bytes(scene));
}

// The sequel physics test's script file and key plan (one entry reads the
// bytes as both).
void sequel_physics_inputs(Seeds &s) {
    s.add("t2script", "steps", mk_bytes("0.06215 0.0565 1 0 0 0\n\n0.06215 0.0565 1 0 1 0\n0.05 -1 0 1 0 1\n"));
    s.add("t2script", "bad_line", mk_bytes("0.06215 0.0565 1 0 0 0\n0 0.05 1 0 0 0\n"));
    s.add("t2script", "plan", mk_bytes("A:1.5,AL:0.25,B:1,AR:2"));
    s.add("t2script", "plan_cut", mk_bytes("A:1,AL:x,B:1"));
}

// The sequel race's HUD texts and string list, as its host set-up reads them.
void sequel_race_texts(Seeds &s) {
    s.member("t2texts", 2, "LOCAL", "GAME.TXT");
    s.member("t2texts", 2, "LOCAL", "STRINGS.TXT");
    s.add("t2texts", "long_lines", mk_bytes("* comment\r\nCONDOR\r\n" + std::string(300, 'x') + "\nB\nC\nD\n\n*\n"));
}

// Home-folder replay and ghost files.
void replays_and_ghosts(Seeds &s) {
    s.add("replay", "three_steps", mk_replay_bytes(1, 3));
    s.add("replay", "long", mk_replay_bytes(6, 400, 2, 1));
    Bytes cut = mk_replay_bytes(2, 9);
    cut.resize(cut.size() - 30);  // the header's count is more than the body holds
    s.add("replay", "cut_body", cut);
    for (const MkDamagedReplay &d : mk_damaged_replays()) s.add("replay", d.name, d.bytes);
    s.add("ghost", "two_samples", mk_ghost_bytes(2, 0, 0, 6.02f));
    s.add("ghost", "curve", mk_ghost_bytes(60, 1, 1, 7.2f));
}

void lzw(Seeds &s) {
    // Three bytes of unpacked size, then the stream.
    auto with_size = [](const Bytes &data, const MkLzwOptions &opt) {
        Bytes b;
        for (int k = 0; k < 3; k++) b.push_back((uint8_t)(data.size() >> (8 * k)));
        Bytes packed = mk_lzw_encode(data, opt);
        b.insert(b.end(), packed.begin(), packed.end());
        return b;
    };
    s.add("lzw", "text", with_size(mk_bytes("abracadabra abracadabra abracadabra"), {}));
    Bytes ramp;
    for (int i = 0; i < 6000; i++) ramp.push_back((uint8_t)(i * 7 + i / 97));
    MkLzwOptions every;
    every.clear_every = 300;
    s.add("lzw", "ramp_cleared", with_size(ramp, every));
    MkLzwOptions no_stop;
    no_stop.stop_code = false;
    no_stop.clear_when_full = false;
    s.add("lzw", "ramp_full", with_size(ramp, no_stop));
    // One byte over and over: each code the one being defined (the previous
    // string and its first byte), the strings ever longer copies.
    s.add("lzw", "one_byte_run", with_size(Bytes(20000, 'q'), {}));
}

void track(Seeds &s) {
    for (const char *reader : {"unr", "mmp", "mlb", "col", "pcx"}) {
        static const std::map<std::string, std::string> k_file = {
            {"unr", "MAP1.UNR"}, {"mmp", "MAP1.MMP"}, {"mlb", "MAP1.MLB"}, {"col", "MAP1.COL"}, {"pcx", "MAP1.BCK"}};
        s.member(reader, 1, "MAP1L", k_file.at(reader));
    }
    s.member("3dx", 1, "MAP1L", "AUTO00.3DX");
    s.member("3dx", 1, "MAP1L", "SMOKE.3DX");
    s.member("3dx", 1, "MAP1L", "SHADOW.3DX");
    // Damaged track files: cut short, or a first word far past the end.
    Bytes object_cut = *s.g1.get("MAP1L", "AUTO00.3DX");
    object_cut.resize(object_cut.size() / 2);
    s.add("3dx", "cut_half", object_cut);
    Bytes library_cut = *s.g1.get("MAP1L", "MAP1.MLB");
    library_cut.resize(1000);
    s.add("mlb", "cut_1000", library_cut);
    Bytes map_far_row = *s.g1.get("MAP1L", "MAP1.MMP");
    map_far_row[0] = map_far_row[1] = map_far_row[2] = 0xFF, map_far_row[3] = 0x7F;
    s.add("mmp", "far_row", map_far_row);
    MkPalette8 grey{};
    for (size_t i = 0; i < grey.size(); i++) grey[i] = (uint8_t)(i / 3);
    s.add("pcx", "small", mk_pcx_bytes(4, 2, {1, 2, 3, 4, 200, 200, 200, 5}, grey));
    s.member("pkc", 1, "GAME", "IMPLET_L.PKC");
    std::vector<int16_t> panel(320 * 200, -1);
    for (int x = 10; x < 30; x++) panel[(size_t)5 * 320 + x] = (int16_t)x;
    s.add("pkc", "strip", mk_pkc_bytes(panel));
    s.member("spl", 1, "MAP1", "MAP1OPP.SPL");
    s.member("spl", 1, "MAP1", "MAP1CAM.SPL");
    s.member("mrk", 1, "MAP1", "MAP1.MRK");
    s.member("mrk", 1, "MAP1", "MAP1SLA.MRK");
    Bytes lap_cut = *s.g1.get("MAP1", "MAP1OPP.SPL");
    lap_cut.resize(lap_cut.size() - 100);
    s.add("spl", "cut_in_a_path", lap_cut);
    Bytes marks_cut = *s.g1.get("MAP1", "MAP1.MRK");
    marks_cut.resize(marks_cut.size() - 4);
    s.add("mrk", "cut", marks_cut);
    Bytes sky_cut = *s.g1.get("MAP1L", "MAP1.BCK");
    sky_cut.resize(sky_cut.size() / 2);
    s.add("pcx", "cut_half", sky_cut);
    Bytes colours_cut = *s.g1.get("MAP1L", "MAP1.COL");
    colours_cut.resize(767);
    s.add("col", "cut", colours_cut);
    s.member("dtr", 1, "MAP1", "MAP1A.DTR");
    s.add("dtr", "no_end", mk_bytes("OPPONENTS\r\nf1 f2 f3 f4 f5\r\nf6 f7"));
    s.add("dtr", "props", mk_bytes(mk_dtr_section("PROPS", {"d1 d2 f3.5 sCONE x1F", "d-4 d5"}) +
                                   mk_dtr_section("TRACK_DATA", {"d72 d300 d50 d20"})));
    s.member("cars", 1, "GEN", "CARS.DTR");
    s.member("txt", 1, "LOCAL", "GAME.TXT");
    s.member("txt", 1, "LOCAL", "ATTR.TXT");
    s.add("txt", "pages", mk_txt_bytes({"FIRST PAGE", "* a comment", "#", "SECOND", std::string(60, 'x')}));
}

void settings(Seeds &s) {
    s.add("cfg", "defaults",
          mk_bytes("detail=hi\nresolution=low\ndifficulty=1\nlaps=0\nspeech=1\nmusic=1\n"
                   "volume_cd=24576\nvolume_fx=24576\nvolume_mu=24576\nkey_brake=Space\r\n"
                   "key_left=Left Shift\ngame=2\n"));
    auto loose = s.g1.loose.find("CONFIG/CONTROLS.CFG");
    if (loose == s.g1.loose.end()) throw std::runtime_error("mkgame: no CONFIG/CONTROLS.CFG seed");
    s.add("controls", "default", loose->second);
    // Kept aside: zero bytes (a crash's cut write), no settings line at all,
    // and a file past what is read.
    Bytes zeros = mk_bytes("difficulty=3\nlaps=2\n");
    zeros.resize(zeros.size() + 32, 0);
    s.add("cfg", "zero_bytes", zeros);
    s.add("cfg", "foreign", mk_bytes("[display]\nwidth: 640\n"));
    s.add("cfg", "past_the_bound", mk_bytes("difficulty=2\n" + std::string(70000, ' ') + "\ndifficulty=3\n"));
    MkControlRecord records[6] = {mk_key_record(72), mk_joystick_record(2), mk_key_record(75),
                                  mk_key_record(77), mk_key_record(0x38), mk_key_record(0x1D)};
    s.add("controls", "joystick", mk_controls_cfg(records));
    s.add("controls", "cut", Bytes(loose->second.begin(), loose->second.begin() + 100));
}

void audio(Seeds &s) {
    s.member("sfx", 1, "GEN", "MENU.DTR");
    s.add("sfx", "looped", mk_bytes(mk_sfx_list_text({{"MENU1", 0x7fff, 1, 100, 300}, {"NONE", 0x10, 0, 0, 0}})));
    s.member("bnk", 1, "MUSIC", "MELODIC.BNK");
    s.member("bnk", 1, "MUSIC", "DRUM.BNK");
    s.member("hmp", 1, "MUSIC", "MUSIC1.HMP");
    s.member("hmp", 1, "MUSIC", "MUSIC4.HMP");
}

void song_and_cockpit_tables(Seeds &s) {
    s.member("cdtracks", 1, "GEN", "MENU.DTR");
    s.add("cdtracks", "short", mk_bytes("  CD_TRACKS\r\nd3\r\nnot a song\r\n\td-1\r\nd99\r\nEND_LIST\r\nd4\r\n"));
    s.member("cockpit", 1, "GEN", "CARS.DTR");
    std::string cock = "COCK00L\r\n";
    for (int i = 0; i < 29; i++) cock += "d" + std::to_string(i * 7) + (i % 8 == 7 ? "\r\n" : " ");
    cock += "\r\nEND_LIST\r\nCOCK01H\r\n d1 d2 * d3\r\nEND_LIST\r\n";
    s.add("cockpit", "small", mk_bytes(cock));
    // One seed of each of the three screens (the input's size picks it).
    s.member("menutxt", 1, "LOCAL", "MENU.TXT");
    s.member("menutxt", 1, "LOCAL", "CARDAT.TXT");
    s.member("menutxt", 1, "LOCAL", "TRACKDAT.TXT");
    const Bytes texts = mk_bytes("* a comment\r\nFAST ONE\r\n1\r\n-7\r\n99999\r\nx\r\n");
    for (const char *name : {"short_0", "short_1", "short_2"}) {
        Bytes b = texts;
        while (b.size() % 3 != (size_t)(name[6] - '0')) b.push_back('\n');
        s.add("menutxt", name, b);
    }
}

void race_sounds(Seeds &s) {
    s.member("sfxsbase", 1, "GEN", "SFXSBASE.DTR");
    s.add("sfxsbase", "short", mk_bytes(mk_sfx_list_text({{"SKID", 0x3000, -1, 0, 0}, {"ENGINE", 0xffff, 2, -4, 9}},
                                                         "* only two rows")));
    s.member("speechraw", 1, "SOUND", "THREE.RAW");
    s.add("speechraw", "one_byte", Bytes{200});
    s.member("trackfx", 1, "MAP1", "MAP1DAT.DTR");
    s.add("trackfx", "far_numbers",
          mk_bytes(mk_sfx_list_text({{"TRKVAN", 0x4000, -1, 0, 0}}) +
                   mk_dtr_section("ANIMATIONS", {"sVAN f1500.0 d0 d1", "sVAN f800.0 d1 d-7", "sVAN f900.0 d0 d2147483647"})));
}

}  // namespace

std::vector<MkFuzzSeed> mk_fuzz_seed_list() {
    MkGame g1 = mk_build_game(1, false), g2 = mk_build_game(2, false);
    Seeds s{g1, g2, {}};
    fonts_and_sprites(s);
    containers(s);
    records_and_props(s);
    championship(s);
    opponents_and_scenery(s);
    sequel_runtime(s);
    sequel_sounds_and_cars(s);
    sequel_menu(s);
    plain_menu_files(s);
    sequel_records(s);
    sequel_race_setup(s);
    sequel_replays(s);
    sequel_race_paths(s);
    sequel_menu_scenes(s);
    sequel_physics_inputs(s);
    sequel_race_texts(s);
    lzw(s);
    replays_and_ghosts(s);
    track(s);
    settings(s);
    audio(s);
    song_and_cockpit_tables(s);
    race_sounds(s);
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
