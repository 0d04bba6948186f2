// Damaged track files of both games through the real binary on generated
// folders that each case damages: every file that cannot be used whole gets
// one line that names it and says what is wrong, and the race goes on
// without what was lost (or, without a camera path, ends as it does).
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "mk_world.h"
#include "platform/pak.h"
#include "t2_menu_run.h"
#include "test_util.h"

namespace {

// Shared by every test below: a temporary folder, the home folder in it and one way to run a race.
// A test makes a game folder under tmp, damages something in it, calls race() and reads the run's
// status and error output.
struct DamagedTrackFilesTest : ::testing::Test {
    TempDir tmp;
    // Built from tmp in its initializer, so tmp has to stay declared above it: members are
    // initialized in the order of their declaration.
    std::string home = tmp / "home";
    // The home is made once per test, so the runs of one test share it. What differs between them
    // is the game folder's contents and the working folder.
    void SetUp() override { mk_make_dirs(home); }

    // A race on track 1 that takes one picture and ends (with `high`, at
    // the high resolution, from the high-detail folders).
    RunResult race(const std::string &data, int game, const std::string &cwd, bool high = false) {
        // The picture's name is relative, so it is looked for in the working folder. Callers give
        // each run a folder of its own, and one run's output cannot be taken for another's.
        mk_make_dirs(cwd);
        RunOptions opt;
        opt.cwd = cwd;
        opt.env["GV_NOSOUND"] = "1";
        std::vector<std::string> args = {"-data", data, "-game", std::to_string(game)};
        // The resolution switch is put in before the map, the track number and the picture, so the
        // tail of the command line is the same for both resolutions.
        if (high) args.insert(args.end(), {"-res", "high"});
        args.insert(args.end(), {"build/dec/MAP1", "1", "--shot", "x.ppm"});
        return run_gravlin(args, home, opt);
    }
};

// One row of a damage table: which file, what to put in its place, and what the run must and must
// not say. Both lists are looked up in the error output only; the standard output is not searched.
struct Damage {
    const char *what, *file;      // below the game's folder
    // In the tables a plain {} makes this an optional without a value, so the file is removed,
    // while Bytes{} is a value that holds no bytes, so an empty file is written. The two lead to
    // different messages, and swapping them changes what a case tests.
    std::optional<Bytes> bytes;   // none: the file is taken away
    int status;
    // Matched as parts of the output, not as anchored lines. The closing newline in a string is
    // what ties the match to the end of a line.
    std::vector<std::string> lines;  // each stands once in what the run says
    // Parts that must not appear at all, mostly a second message about the same damage, such as
    // "has no TRACK_DATA row" after the table was already called cut short.
    std::vector<std::string> absent;
    // Last and with a default, so that a row may leave it off; only a case that needs the
    // high-detail folders sets it.
    bool high = false;  // the race at the high resolution
};

// Runs each case on the folder, the file damaged for that run alone.
void run_cases(DamagedTrackFilesTest &t, const std::string &data, int game, const std::vector<Damage> &cases) {
    // Numbers the working folders run0, run1 and so on, one for each case.
    int n = 0;
    for (const Damage &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = data + "/" + c.file;
        const bool had = file_exists(path);
        // Taken before the damage, because the same game folder serves all the cases and has to be
        // whole again for the next one.
        const Bytes kept = had ? read_bytes(path) : Bytes{};
        if (!c.bytes) {
            std::remove(path.c_str());
        } else {
            // A failed ASSERT leaves this helper alone, not the test that called it, and the macro
            // compiles only in a function that returns void.
            ASSERT_TRUE(mk_write_file(path, *c.bytes));
        }
        // Runs while the damage is in place. Nothing is checked until the file has been put back,
        // so the folder's state does not hang on the results.
        RunResult r = t.race(data, game, t.tmp / numbered("run", n++), c.high);
        if (had) {
            ASSERT_TRUE(mk_write_file(path, kept));
        }
        // The checks from here on are EXPECTs: a case that fails is reported under its
        // SCOPED_TRACE name and the remaining cases still run.
        EXPECT_EQ(r.status, c.status) << r.err;
        // Exactly one: a message that is missing fails, and so does one repeated by a second
        // reader of the same file.
        for (const std::string &line : c.lines) EXPECT_EQ(count_of(r.err, line), 1) << line << r.err;
        for (const std::string &part : c.absent) EXPECT_EQ(count_of(r.err, part), 0) << part << r.err;
    }
}

// Overwrites the first four bytes, lowest byte first: 0x7FFFFFFF becomes FF FF FF 7F. The buffer
// must hold at least four bytes; its size does not change, so messages that quote the file size
// still match the undamaged file.
Bytes with_first_word(Bytes b, uint32_t w) {
    for (int k = 0; k < 4; k++) b[(size_t)k] = (uint8_t)(w >> (8 * k));
    return b;
}

// Drops the last n bytes of its own copy, so the caller's bytes stay whole for later cases. n must
// not exceed the size, or the unsigned subtraction wraps to a huge length. A palette of 768 bytes
// cut by 1 leaves 767.
Bytes cut_by(Bytes b, size_t n) {
    b.resize(b.size() - n);
    return b;
}

// Where a UNR's blob starts: its size word, its count and a word per object.
size_t unr_header_size(const Bytes &b) {
    // The count is the second word, lowest byte first, so the file must have at least eight bytes.
    // Each byte is widened to unsigned before its shift, which keeps a high top byte out of an
    // int's sign bit.
    const uint32_t n = (uint32_t)b[4] | (uint32_t)b[5] << 8 | (uint32_t)b[6] << 16 | (uint32_t)b[7] << 24;
    // With three objects, for example, the blob starts at 8 + 4 * 3 = 20. The expected message for
    // the scene's objects quotes this offset.
    return 8 + 4 * (size_t)n;
}

Bytes first_half(Bytes b) {
    // Integer division: an odd size loses the larger part, 767 bytes leaving 383.
    b.resize(b.size() / 2);
    return b;
}

// Keeps the start of the file, for cuts that fall before a reader's first section or word. n must
// be within the size, since resize would otherwise fill up with zero bytes and lengthen the file.
Bytes first_bytes(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

// A text file cut where the first `word` after `after` begins.
Bytes cut_before(const Bytes &b, const std::string &after, const std::string &word) {
    // Built from the range, not from a C string, so a zero byte in the file would not end the text
    // early.
    const std::string text(b.begin(), b.end());
    // The inner search gives the starting point, so an earlier `word` that closes another section
    // is passed over. If `after` is absent the inner search gives npos, the outer one then finds
    // nothing either, and the check below reports it.
    const size_t at = text.find(word, text.find(after));
    // EXPECT, since ASSERT cannot be used in a function that returns a value. The file then comes
    // back uncut and the test has already failed.
    EXPECT_NE(at, std::string::npos) << word;
    return Bytes(b.begin(), b.begin() + (long)(at == std::string::npos ? b.size() : at));
}

// The byte of a container's directory where a member's entry begins.
size_t entry_at(const Bytes &dat, const std::string &member) {
    // Filled in by the directory test: where the directory begins in the container and how many
    // entries it has. An entry takes 32 bytes, so entry 2 of a directory at 1000 begins at 1064.
    int32_t dir = 0, entries = 0;
    if (!pak_directory_test(dat.data(), (int64_t)dat.size(), &dir, &entries)) return 0;
    for (int i = 0; i < entries; i++)
        if (member == pak_entry(dat.data(), dir, i).name) return (size_t)dir + 32 * (size_t)i;
    // 0 stands for both a directory that does not read and a member that is not there; callers
    // check for it before they use the offset.
    return 0;
}

}  // namespace

// Two members of MAP1L whose bytes overlap (a car's entry moved onto the
// track's material library): both are refused, each in one line, and
// nothing then says that they are missing.
TEST_F(DamagedTrackFilesTest, OverlappingContainerMembersAreNamed) {
    // A packed folder, whose track files are members of containers under GFX. The two tests after
    // this one use the unpacked layout and damage single files instead.
    const std::string data = make_game_folder(tmp, 1, true, false, "g1");
    const std::string dat = data + "/GFX/MAP1L.DAT";
    Bytes b = read_bytes(dat);
    const size_t car = entry_at(b, "AUTO01.3DX"), library = entry_at(b, "MAP1.MLB");
    // An offset of 0 means the member was not found; going on would write into the container's
    // beginning instead of an entry.
    ASSERT_GT(car, 0u);
    ASSERT_GT(library, 0u);
    // The four bytes at 16 in an entry say where the member's data begins. Only they are copied,
    // so the car keeps the rest of its entry, its name included, and now starts on the library's
    // first byte.
    std::memcpy(&b[car + 16], &b[library + 16], 4);
    ASSERT_TRUE(mk_write_file(dat, b));
    RunResult r = race(data, 1, tmp / "run");
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string line :
         {"gravlin: MAP1L/AUTO01.3DX is damaged in the game's files (its bytes overlap those of MAP1L/MAP1.MLB)\n",
          "gravlin: MAP1L/MAP1.MLB is damaged in the game's files (its bytes overlap those of MAP1L/AUTO01.3DX)\n"})
        EXPECT_EQ(count_of(r.err, line), 1) << line << r.err;
    // The expected lines end in a bracket, so a name straight before a newline can only come from
    // a further message, such as one for a missing mesh. AUTO02 stands for the neighbouring
    // members, which must not be drawn into the refusal.
    for (const std::string part : {"AUTO01.3DX\n", "MAP1.MLB\n", "MAP1L/AUTO02", "mesh: "})
        EXPECT_EQ(count_of(r.err, part), 0) << part << r.err;
    EXPECT_NE(r.out.find("car 0: AUTO00"), std::string::npos) << "the race goes on";
}

TEST_F(DamagedTrackFilesTest, TheFirstGamesTrackFilesAreNamed) {
    const std::string data = make_game_folder(tmp, 1, false, true, "g1");
    // Reads from the unpacked folder. The table's arguments are all evaluated before run_cases
    // starts, so each case is cut from undamaged bytes.
    auto file = [&](const char *name) { return read_bytes(data + "/" + name); };
    const Bytes library = file("MAP1L/MAP1.MLB"), map = file("MAP1L/MAP1.MMP");
    // A car whose blocks after the first each need more room than a mesh has.
    using V3 = std::array<int16_t, 3>;
    // A triangle on vertices 0, 1 and 2, valid in both kinds of block below, so the number of
    // vertices is the only thing wrong with the car.
    MkFace face;
    face.sides = 3;
    face.refs[0] = 0, face.refs[1] = 1, face.refs[2] = 2;
    MkBlock small, big;
    small.vertices = {V3{0, 0, 0}, V3{100, 0, 0}, V3{0, 0, 100}};
    small.faces = {face};
    // Only the count matters, so every vertex may sit at the origin.
    big.vertices.assign(3100, V3{0, 0, 0});
    big.faces = {face};
    Mk3dx overfull;
    // Block 0 is small and fits; the eight after it do not. Hence the expected line names block 1
    // with its 3100 vertices and 1 face and counts 8 of 9. The absent part checks that the blocks
    // do not get a line each.
    overfull.blocks = {small, big, big, big, big, big, big, big, big};
    // The message quotes the size of the generated map, so it is taken from the file and not
    // written as a number.
    const std::string mmp_size = std::to_string(map.size());
    // Other numbers in the lines follow from the generated files and must change with them. A path
    // of 44 points at 56 bytes each is 2464 bytes, and 100 fewer is 2364; 6 markers at 32 bytes
    // are 192, and 4 fewer is 188. All these cases end with status 0, for the race goes on.
    run_cases(*this, data, 1,
              {
                  {"a car whose blocks are past the limits", "MAP1L/AUTO01.3DX", mk_3dx_bytes(overfull), 0,
                   {"mesh: build/dec/MAP1L/AUTO01.3DX is damaged: block 1 needs 3100/1 verts/faces, array full; 8 of "
                    "its 9 blocks are left out or cut short\n"},
                   {"array full\nmesh: "}},
                  {"a missing car", "MAP1L/AUTO03.3DX", {}, 0, {"note: no mesh at build/dec/MAP1L/AUTO03.3DX\n"}, {}},
                  {"the moving scenery's model missing", "MAP1L/VAN.3DX", {}, 0,
                   {"note: no mesh at build/dec/MAP1L/VAN.3DX\n"}, {}},
                  {"the shadow cut in half", "MAP1L/SHADOW.3DX", cut_by(read_bytes(data + "/MAP1L/SHADOW.3DX"), 106), 0,
                   {"mesh: build/dec/MAP1L/SHADOW.3DX is damaged: "}, {}},
                  {"the material library cut to 1,000 bytes", "MAP1L/MAP1.MLB",
                   Bytes(library.begin(), library.begin() + 1000), 0,
                   {"materials: build/dec/MAP1L/MAP1.MLB is cut short: 6 of its materials run past its end (1000 "
                    "bytes)\n"},
                   {}},
                  {"the map's first row far past its end", "MAP1L/MAP1.MMP", with_first_word(map, 0x7FFFFFFF), 0,
                   {"scene: build/dec/MAP1L/MAP1.MMP is damaged: 1 of its tables and records run past its end (" +
                    mmp_size + " bytes), the first the cell table of row y 0 at x 0; what they hold is left out\n"},
                   {}},
                  {"the lap path and the computer cars' paths cut short", "MAP1/MAP1OPP.SPL",
                   cut_by(file("MAP1/MAP1OPP.SPL"), 100), 0,
                   {"note: build/dec/MAP1/MAP1OPP.SPL is cut short in path 3 (2364 of the 2464 bytes of its 44 "
                    "points); the paths from there are dropped\n"},
                   {}},
                  {"the checkpoints cut short", "MAP1/MAP1.MRK", cut_by(file("MAP1/MAP1.MRK"), 4), 0,
                   {"note: build/dec/MAP1/MAP1.MRK is cut short (188 of the 192 bytes of its 6 markers); the markers "
                    "from there are dropped\n"},
                   {}},
                  {"the sky cut in half", "MAP1L/MAP1.BCK", first_half(file("MAP1L/MAP1.BCK")), 0,
                   {"note: build/dec/MAP1L/MAP1.BCK is cut short: 52 of its 128 rows; the rest stays black\n"},
                   {"no backdrop"}},
                  {"the palette a byte short", "MAP1L/MAP1.COL", cut_by(file("MAP1L/MAP1.COL"), 1), 0,
                   {"materials: build/dec/MAP1L/MAP1.COL is cut short (767 of its 768 bytes); the colours stay "
                    "black\n"},
                   {}},
                  {"the track's table cut in its props", "MAP1/MAP1DAT.DTR",
                   cut_before(file("MAP1/MAP1DAT.DTR"), "OSTACLES", "END_LIST"), 0,
                   {"note: build/dec/MAP1/MAP1DAT.DTR is cut short in its section OSTACLES (no END_LIST); 3 rows are "
                    "read\n"},
                   {}},
                  // Empty, or cut before anything is read: named as the files cut further on are.
                  {"the material library empty", "MAP1L/MAP1.MLB", Bytes{}, 0,
                   {"materials: build/dec/MAP1L/MAP1.MLB is empty (0 bytes); no material is read\n"}, {}},
                  {"the high-detail material library empty", "MAP1H/MAP1.MLB", Bytes{}, 0,
                   {"materials: build/dec/MAP1H/MAP1.MLB is empty (0 bytes); no material is read\n"}, {}, true},
                  {"the track's and opponents' table empty", "MAP1/MAP1B.DTR", Bytes{}, 0,
                   {"note: build/dec/MAP1/MAP1B.DTR is empty (0 bytes); none of its sections is read\n"}, {}},
                  {"the track's and opponents' table cut to 7 bytes", "MAP1/MAP1B.DTR",
                   first_bytes(file("MAP1/MAP1B.DTR"), 7), 0,
                   {"note: build/dec/MAP1/MAP1B.DTR is cut short before its section TRACK_DATA (7 bytes, no "
                    "END_LIST); 0 rows are read\n"},
                   {}},
                  {"the track's table empty", "MAP1/MAP1DAT.DTR", Bytes{}, 0,
                   {"note: build/dec/MAP1/MAP1DAT.DTR is empty (0 bytes); none of its sections is read\n"}, {}},
                  {"the track's table cut to 7 bytes", "MAP1/MAP1DAT.DTR",
                   first_bytes(file("MAP1/MAP1DAT.DTR"), 7), 0,
                   {"note: build/dec/MAP1/MAP1DAT.DTR is cut short before its section OSTACLES (7 bytes, no "
                    "END_LIST); 0 rows are read\n"},
                   {}},
                  {"the props' paths empty", "MAP1/MAP1OST.SPL", Bytes{}, 0,
                   {"note: build/dec/MAP1/MAP1OST.SPL is empty (0 bytes); no path is read\n"}, {}},
                  {"the moving scenery's paths empty", "MAP1/MAP1ANM.SPL", Bytes{}, 0,
                   {"note: build/dec/MAP1/MAP1ANM.SPL is empty (0 bytes); no path is read\n"}, {}},
              });
}

// Each of a sequel track's files with 0x7FFFFFFF in its first word, or cut
// short: those whose first word is read say so; the animation paths' first
// word is not read, and that file is still used whole.
TEST_F(DamagedTrackFilesTest, TheSequelsTrackFilesAreNamed) {
    const std::string data = make_game_folder(tmp, 2, false, false, "g2");
    auto file = [&](const char *name) { return read_bytes(data + "/" + name); };
    // Copies of the undamaged files, read once and then altered per case by the helpers, which
    // take or return bytes of their own.
    const Bytes opp = file("MAP1/MAP1OPP.SPL"), dir = file("MAP1/MAP1DIR.SPL"), ost = file("MAP1/MAP1OST.SPL");
    const Bytes pth = file("MAP1/MAP1.PTH"), mcm = file("MAP1/CAMERAS1.MCM"), mmp = file("MAP1L01/MAP1.MMP");
    const Bytes unr = file("MAP1L01/MAP1.UNR"), table = file("MAP1/MAP1DAT.DTR"), cone = file("MAP1L01/CONE.3DX");
    // The largest positive 32-bit signed value, 2147483647 in the messages. It is not negative, so
    // it takes an upper bound or a comparison with the file's size to catch it.
    const uint32_t far = 0x7FFFFFFF;
    // Only the first case expects status 1: with an impossible point count the computer cars'
    // paths are refused and the run ends. The same file merely cut short loses its later paths and
    // the race goes on. Here too sizes follow from the files: 4 points at 56 bytes are 224, less
    // 100 is 124; 20 cameras at 32 bytes are 640, less 100 is 540.
    run_cases(*this, data, 2,
              {
                  {"the computer cars' paths", "MAP1/MAP1OPP.SPL", with_first_word(opp, far), 1,
                   {"bad spline build/dec/MAP1/MAP1OPP.SPL\n"}, {}},
                  {"the computer cars' paths cut short", "MAP1/MAP1OPP.SPL", cut_by(opp, 100), 0,
                   {"tarvok 2: build/dec/MAP1/MAP1OPP.SPL is cut short in path 2 (7964 of the 8064 bytes of its 144 "
                    "points); the paths from there are dropped\n"},
                   {}},
                  {"the bend arrows", "MAP1/MAP1DIR.SPL", with_first_word(dir, far), 0,
                   {"tarvok 2: build/dec/MAP1/MAP1DIR.SPL: its path claims 2147483647 points, outside 1..1023; it is "
                    "not read\n"},
                   {}},
                  {"the bend arrows cut short", "MAP1/MAP1DIR.SPL", cut_by(dir, 100), 0,
                   {"tarvok 2: build/dec/MAP1/MAP1DIR.SPL is cut short (124 of the 224 bytes of its 4 points); it is "
                    "not read\n"},
                   {}},
                  {"the obstacles' places", "MAP1/MAP1OST.SPL", with_first_word(ost, far), 0,
                   {"tarvok 2: build/dec/MAP1/MAP1OST.SPL: its path claims 2147483647 points, outside 1..64; it is not "
                    "read\n"},
                   {}},
                  {"the trackside cameras", "MAP1/CAMERAS1.MCM", with_first_word(mcm, far), 0,
                   {"tarvok 2: build/dec/MAP1/CAMERAS1.MCM claims 2147483647 trackside cameras, outside 1..80; none is "
                    "used\n"},
                   {}},
                  {"the trackside cameras cut short", "MAP1/CAMERAS1.MCM", cut_by(mcm, 100), 0,
                   {"tarvok 2: build/dec/MAP1/CAMERAS1.MCM is cut short (540 of the 640 bytes of its 20 cameras); none "
                    "is used\n"},
                   {}},
                  {"the animation paths' unread first word", "MAP1/MAP1.PTH", with_first_word(pth, far), 0, {},
                   {"MAP1.PTH"}},
                  {"the animation paths cut short", "MAP1/MAP1.PTH", cut_by(pth, 100), 0,
                   {"tarvok 2: build/dec/MAP1/MAP1.PTH is cut short in its node 2; it and what follows are dropped\n"},
                   {}},
                  {"the map", "MAP1L01/MAP1.MMP", with_first_word(mmp, far), 0,
                   {"scene: build/dec/MAP1L01/MAP1.MMP is damaged: 1 of its tables and records run past its end (" +
                    std::to_string(mmp.size()) +
                    " bytes), the first the cell table of row y 0 at x 0; what they hold is left out\n"},
                   {}},
                  {"the scene's objects", "MAP1L01/MAP1.UNR", with_first_word(unr, far), 0,
                   {"unr: build/dec/MAP1L01/MAP1.UNR: blob " + std::to_string(unr_header_size(unr)) +
                    " + size 2147483647 > file " + std::to_string(unr.size()) + "\n"},
                   {"no UNR"}},
                  {"the track's table cut in half", "MAP1/MAP1DAT.DTR", first_half(table), 0,
                   {"tarvok 2: build/dec/MAP1/MAP1DAT.DTR is cut short in its section TRACK_DATA (no END_LIST); 0 "
                    "rows are read\n"},
                   {"has no TRACK_DATA row"}},
                  {"an obstacle cut in half", "MAP1L01/CONE.3DX", first_half(cone), 0,
                   {"mesh: build/dec/MAP1L01/CONE.3DX is damaged: the 40 vertices of block 0 lie past the end; none of "
                    "it can be drawn\n"},
                   {"no obstacle"}},
                  {"the track's material library empty", "MAP1L01/MAP1.MLB", Bytes{}, 0,
                   {"materials: build/dec/MAP1L01/MAP1.MLB is empty (0 bytes); no material is read\n"}, {}},
                  {"the scene's material library empty", "MAP1L01/MISC.MLB", Bytes{}, 0,
                   {"materials: build/dec/MAP1L01/MISC.MLB is empty (0 bytes); no material is read\n"}, {}},
                  // Empty: said as such, as the first game's files are, and
                  // apart from a file cut before its first word.
                  {"the bend arrows empty", "MAP1/MAP1DIR.SPL", Bytes{}, 0,
                   {"tarvok 2: build/dec/MAP1/MAP1DIR.SPL is empty (0 bytes); no path is read\n"}, {"cut short"}},
                  {"the bend arrows cut to 3 bytes", "MAP1/MAP1DIR.SPL", first_bytes(dir, 3), 0,
                   {"tarvok 2: build/dec/MAP1/MAP1DIR.SPL is cut short before its path's head; it is not read\n"}, {}},
                  {"the obstacles' places empty", "MAP1/MAP1OST.SPL", Bytes{}, 0,
                   {"tarvok 2: build/dec/MAP1/MAP1OST.SPL is empty (0 bytes); no path is read\n"}, {"cut short"}},
                  {"the track's table empty", "MAP1/MAP1DAT.DTR", Bytes{}, 0,
                   {"tarvok 2: build/dec/MAP1/MAP1DAT.DTR is empty (0 bytes); none of its sections is read\n"},
                   {"has no TRACK_DATA row", "cut short"}},
                  {"the animation paths empty", "MAP1/MAP1.PTH", Bytes{}, 0,
                   {"tarvok 2: build/dec/MAP1/MAP1.PTH is empty (0 bytes); no animation path is read\n"},
                   {"cut short"}},
                  {"the trackside cameras empty", "MAP1/CAMERAS1.MCM", Bytes{}, 0,
                   {"tarvok 2: build/dec/MAP1/CAMERAS1.MCM is empty (0 bytes); no trackside camera is used\n"},
                   {"cut short"}},
              });
}

// A member of 0 bytes in a packed game (stored plainly or LZW-packed) is
// named as the same file of 0 bytes in the unpacked layout is.
TEST_F(DamagedTrackFilesTest, EmptyMembersOfPackedGamesAreNamed) {
    // Which member of which container is emptied, whether it is stored LZW-packed, and the one
    // line expected for it.
    struct Case {
        int game;
        const char *container, *member;
        bool lzw;
        std::string line;
    };
    // The lines are the same strings as in the unpacked tests above: they name the path under
    // build/dec even though the bytes come from a container. A change of wording has to be made in
    // both places.
    const std::vector<Case> cases = {
        {1, "MAP1L", "MAP1.MLB", true, "materials: build/dec/MAP1L/MAP1.MLB is empty (0 bytes); no material is read\n"},
        {1, "MAP1", "MAP1B.DTR", false,
         "note: build/dec/MAP1/MAP1B.DTR is empty (0 bytes); none of its sections is read\n"},
        {1, "MAP1", "MAP1ANM.SPL", true, "note: build/dec/MAP1/MAP1ANM.SPL is empty (0 bytes); no path is read\n"},
        {2, "MAP1L01", "MISC.MLB", true,
         "materials: build/dec/MAP1L01/MISC.MLB is empty (0 bytes); no material is read\n"},
        {2, "MAP1", "MAP1DAT.DTR", false,
         "tarvok 2: build/dec/MAP1/MAP1DAT.DTR is empty (0 bytes); none of its sections is read\n"},
        {2, "MAP1", "MAP1OST.SPL", true, "tarvok 2: build/dec/MAP1/MAP1OST.SPL is empty (0 bytes); no path is read\n"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member);
        // Built anew for each case, so that one member alone is empty in it.
        MkGame g = mk_build_game(c.game, false);
        // Guards the table against a mistyped name: the member must be part of the game already,
        // or emptying it would prove nothing.
        ASSERT_NE(g.get(c.container, c.member), nullptr);
        g.put(c.container, c.member, {}, c.lzw);
        // n is read here and raised only in the call of race() below, so packed0 goes with run0.
        const std::string data = tmp / numbered("packed", n);
        std::string error;
        // Written as containers; if that fails, the text in `error` is shown with the failure.
        ASSERT_TRUE(mk_write_game(g, data, true, &error)) << error;
        RunResult r = race(data, c.game, tmp / numbered("run", n++));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(count_of(r.err, c.line), 1) << c.line << r.err;
    }
}
