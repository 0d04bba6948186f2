/*
 * Builds small container files in a temporary game folder and reads their members back through
 * pak_open_member, which gives a FILE stream or null. Each test writes its containers first, then
 * calls use_game, then opens names of the form CONTAINER/MEMBER. The open finds the container in
 * the game's folders, keeps it in a cache of six, looks the member up in its directory and unpacks
 * it if it was packed. pak_disk_reads shows from outside whether the cache or the disk answered,
 * and captured stderr shows what was said about damage. The cache, the read counter and the record
 * of what was said outlive a single open, so the tests compare differences or reset them.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/pak.h"
#include "platform/paths.h"
#include "record_fixture.h"

// Makes DATA and GFX for each test but not ANIMS; the one test that searches there makes it
// itself.
struct PakTest : RecordTest {
    std::string game;
    void SetUp() override {
        RecordTest::SetUp();
        game = tmp / "game";
        mk_make_dirs(game + "/DATA");
        mk_make_dirs(game + "/GFX");
    }
    // Writes one container under the game's folder, with file giving the subfolder and extension
    // too. An ASSERT in a helper returns from the helper alone: a failed write marks the test as
    // failed, but the caller still goes on.
    void container(const std::string &file, const std::vector<MkMember> &members) {
        ASSERT_TRUE(mk_write_file(game + "/" + file, mk_container_bytes(members)));
    }
};

// Case is ignored in both halves of the name: the file is map1.dat, the names asked for begin with
// MAP1 and Map1, and plain.txt finds PLAIN.TXT. The extension is not part of the name.
TEST_F(PakTest, MembersAreFoundIgnoringCaseAndUnpacked) {
    Bytes packed_data(7000);
    // The pattern repeats every 251 bytes, so the 7000 bytes hold long repeats for the packer
    // while a shifted or lost byte would still show.
    for (size_t i = 0; i < packed_data.size(); i++) packed_data[i] = (uint8_t)(i * 7 % 251);
    container("DATA/map1.dat", {{"PLAIN.TXT", mk_bytes("hello"), false},
                                {"Packed.Bin", packed_data, true},
                                {"SIXTEEN_CHARS_XY", mk_bytes("sixteen"), false}});
    use_game(game);
    FILE *f = pak_open_member("MAP1/plain.txt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_and_close(f), "hello");
    f = pak_open_member("Map1/PACKED.BIN");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_and_close(f), std::string(packed_data.begin(), packed_data.end()));
    f = pak_open_member("MAP1/SIXTEEN_CHARS_XY");
    ASSERT_NE(f, nullptr) << "a 16-character name has no end byte";
    EXPECT_EQ(read_and_close(f), "sixteen");
    // The container is there but the member is not: the answer is null, as for a missing
    // container.
    EXPECT_EQ(pak_open_member("MAP1/NOPE"), nullptr);
}

TEST_F(PakTest, MalformedNamesAreRefused) {
    container("DATA/MAP1.DAT", {{"A", mk_bytes("a"), false}});
    use_game(game);
    // In turn: no slash, an empty container name, an empty member name, a container name of 16
    // characters, and a well-formed name whose container does not exist.
    for (const char *n : {"MAP1", "/A", "MAP1/", "SIXTEEN_LETTERS_/A", "NOPE/A"})
        EXPECT_EQ(pak_open_member(n), nullptr) << n;
    // A good name must still open, which shows that the nulls above came from the names and not
    // from an unreadable container.
    FILE *f = pak_open_member("MAP1/A");
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);
}

// G is in both GFX and DATA, and DATA wins although its file was written last, so the order of
// writing does not decide. A is found in ANIMS alone, after the other folders had nothing.
TEST_F(PakTest, SearchesDataThenGfxThenAnims) {
    mk_make_dirs(game + "/ANIMS");
    container("GFX/G.DAT", {{"X", mk_bytes("gfx"), false}});
    container("ANIMS/A.DAT", {{"X", mk_bytes("anims"), false}});
    container("DATA/G.DAT", {{"X", mk_bytes("data"), false}});
    use_game(game);
    EXPECT_EQ(read_and_close(pak_open_member("G/X")), "data");
    EXPECT_EQ(read_and_close(pak_open_member("A/X")), "anims");
}

TEST_F(PakTest, TheSeventhContainerEvictsTheLeastRecentlyUsed) {
    for (int i = 0; i < 7; i++)
        container("DATA/C" + std::to_string(i) + ".DAT", {{"M", mk_bytes(std::to_string(i)), false}});
    use_game(game);
    // The counter is taken as a starting point because it may already be above zero; the checks
    // below look at the difference.
    int reads = pak_disk_reads();
    // C0 to C5 fill the six slots with six reads. Opening C0 again makes it the newest, so C6
    // pushes out C1 (read 7), C0 is still held, and C1 has to be read once more (read 8). Were the
    // oldest loaded evicted instead of the least recently used, C0 would go.
    for (int i = 0; i < 6; i++) std::fclose(pak_open_member((numbered("C", i) + "/M").c_str()));
    EXPECT_EQ(pak_disk_reads(), reads + 6);
    std::fclose(pak_open_member("C0/M"));  // C1 is now the oldest
    EXPECT_EQ(pak_disk_reads(), reads + 6) << "a cached container is not read again";
    std::fclose(pak_open_member("C6/M"));
    EXPECT_EQ(pak_disk_reads(), reads + 7);
    std::fclose(pak_open_member("C0/M"));
    EXPECT_EQ(pak_disk_reads(), reads + 7);
    std::fclose(pak_open_member("C1/M"));
    EXPECT_EQ(pak_disk_reads(), reads + 8) << "C1 was evicted";
}

TEST_F(PakTest, AFailedReadLeavesTheCacheAsItWas) {
    for (int i = 0; i < 6; i++)
        container("DATA/C" + std::to_string(i) + ".DAT", {{"M", mk_bytes("x"), false}});
    // Twenty bytes of value 1 make no valid container, so loading it fails after the file has been
    // found.
    ASSERT_TRUE(mk_write_file(game + "/DATA/BAD.DAT", Bytes(20, 1)));
    use_game(game);
    for (int i = 0; i < 6; i++) std::fclose(pak_open_member((numbered("C", i) + "/M").c_str()));
    int reads = pak_disk_reads();
    EXPECT_EQ(pak_open_member("BAD/M"), nullptr);
    // With six slots and six containers, a slot lost to BAD would force at least one new read
    // here. The equal count also means that the failed load itself is not counted.
    for (int i = 0; i < 6; i++) std::fclose(pak_open_member((numbered("C", i) + "/M").c_str()));
    EXPECT_EQ(pak_disk_reads(), reads) << "no slot was given up for the damaged file";
}

TEST_F(PakTest, PlainMemberLongerThanItsSizeGivesItsFirstBytes) {
    Bytes c = mk_container_bytes({{"M", mk_bytes("abcdefgh"), false}});
    // Eight bytes are stored but the directory now says seven, so the member ends after "abcdefg".
    Bytes damaged = mk_damage_bytes(c, MK_DAMAGE_PLAIN_SIZE);  // unpacked = stored - 1
    ASSERT_TRUE(mk_write_file(game + "/DATA/P.DAT", damaged));
    use_game(game);
    EXPECT_EQ(read_and_close(pak_open_member("P/M")), "abcdefg");
}

TEST_F(PakTest, AMemberThatUnpacksShortIsReportedDamaged) {
    Bytes c = mk_container_bytes({{"M", Bytes(3000, 'q'), true}});
    ASSERT_TRUE(mk_write_file(game + "/DATA/P.DAT", mk_damage_bytes(c, MK_DAMAGE_LZW_SHORT)));
    use_game(game);
    // The capture has to begin before the open, since the message is written during it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(pak_open_member("P/M"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: P/M is damaged in the game's files (3000 of 3001 bytes)\n");
}

// Member bytes shared by two entries: refused both, each said once a run
// however often it is asked for; two names for the very same bytes are no
// damage.
TEST_F(PakTest, MembersWhoseBytesOverlapAreRefusedAndSaidOnce) {
    // Gives the start of directory entry i inside c. Entries are 32 bytes apart; the name fills
    // the first 16, and the numbers that place the member follow, its offset first. The pointer
    // holds while c is not resized. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    auto entry = [](Bytes &c, int i) -> uint8_t * {
        int32_t dir = 0, entries = 0;
        EXPECT_TRUE(pak_directory_test(c.data(), (int64_t)c.size(), &dir, &entries));
        return &c[(size_t)dir + 32 * (size_t)i];
    };
    Bytes same = mk_container_bytes({{"A", mk_bytes("one two three"), false}, {"B", mk_bytes("four"), false}});
    // Copying the second 16 bytes gives B the place and sizes of A but leaves its own name, so
    // both names lead to the same 13 bytes.
    std::memcpy(entry(same, 1) + 16, entry(same, 0) + 16, 16);
    Bytes overlap = mk_container_bytes({{"A", mk_bytes("one two three"), false}, {"B", mk_bytes("four"), false}});
    // Just the offset of B changes: its four bytes now begin at offset 4, among those of A, while
    // its length stays 4. That is a partial overlap, unlike the identical ranges in SAME.
    int32_t into_a = 4;
    std::memcpy(entry(overlap, 1) + 16, &into_a, 4);
    ASSERT_TRUE(mk_write_file(game + "/DATA/SAME.DAT", same));
    ASSERT_TRUE(mk_write_file(game + "/DATA/P.DAT", overlap));
    use_game(game);
    testing::internal::CaptureStderr();
    for (const char *name : {"SAME/A", "SAME/B"}) {
        FILE *f = pak_open_member(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(read_and_close(f), "one two three") << name;
    }
    for (int twice = 0; twice < 2; twice++) {
        EXPECT_EQ(pak_open_member("P/A"), nullptr);
        EXPECT_EQ(pak_open_member("P/B"), nullptr);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: P/A is damaged in the game's files (its bytes overlap those of P/B)\n"
              "gravlin: P/B is damaged in the game's files (its bytes overlap those of P/A)\n");
    // The record is asked with the build/dec/ prefix and in another case, and still matches what
    // was said of P/A.
    EXPECT_TRUE(pak_member_said("build/dec/P/a"));
    EXPECT_FALSE(pak_member_said("build/dec/SAME/A"));
    pak_reset_run();
    EXPECT_FALSE(pak_member_said("P/A")) << "a new run says it again";
}

TEST_F(PakTest, MembersOutsideTheirContainerAreRefused) {
    for (MkDamage d : {MK_DAMAGE_NEGATIVE_OFFSET, MK_DAMAGE_NEGATIVE_STORED, MK_DAMAGE_PAST_DIRECTORY,
                       MK_DAMAGE_UNPACKED_HUGE}) {
        Bytes c = mk_container_bytes({{"M", mk_bytes("payload"), false}});
        ASSERT_TRUE(mk_write_file(game + "/DATA/P.DAT", mk_damage_bytes(c, d)));
        use_game(game);
        // Each round writes another P.DAT under the same name. Clearing the cache makes the open
        // read the new bytes, not a container kept from the round before.
        pak_cache_clear();
        EXPECT_EQ(pak_open_member("P/M"), nullptr) << d;
    }
}

TEST_F(PakTest, PackDumpWritesMembersAndRefusesEscapingNames) {
    container("DATA/D.DAT", {{"GOOD.TXT", mk_bytes("good"), false}, {"../EVIL.TXT", mk_bytes("evil"), false}});
    use_game(game);
    std::string dump = tmp / "dump";
    mk_make_dirs(dump);
    // While this variable names a folder, an opened member is also written there as
    // container/member. The file takes the name in the directory, GOOD.TXT, not the good.txt that
    // was asked for.
    env_set("GV_PACKDUMP", dump.c_str());
    std::fclose(pak_open_member("D/good.txt"));
    FILE *evil = pak_open_member("D/../EVIL.TXT");
    ASSERT_NE(evil, nullptr) << "the member still opens";
    std::fclose(evil);
    env_unset("GV_PACKDUMP");
    EXPECT_EQ(read_text(dump + "/D/GOOD.TXT"), "good");
    EXPECT_FALSE(file_exists(dump + "/EVIL.TXT"));
    // Once the folder D exists this is the same place as the line above, reached by the spelling
    // the member's name would give.
    EXPECT_FALSE(file_exists(dump + "/D/../EVIL.TXT"));
}

namespace {

// The descriptors this process holds open.
int open_descriptors() {
    // Errors end the count instead of throwing; where /proc/self/fd is missing each call gives 0.
    // The iterator's own descriptor is counted too, but equally in each call, so two results can
    // be compared.
    std::error_code ec;
    int n = 0;
    const std::filesystem::directory_iterator end;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != end; it.increment(ec)) n++;
    return n;
}

}  // namespace

// A member is handed out from memory: no file is made for it (no descriptor
// while it is open, none left after), and it reads, seeks and ends as a
// file of its bytes does; closing it frees them (the sanitizer build's leak
// check).
TEST_F(PakTest, AMemberIsReadFromMemoryWithNoFileMade) {
    Bytes data(300000);
    for (size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)(i * 13 % 253);
    container("DATA/M.DAT", {{"BIG.BIN", data, true}, {"EMPTY", {}, false}});
    use_game(game);
    std::fclose(pak_open_member("M/EMPTY"));  // the container read (its descriptor closed) before counting
    const int before = open_descriptors();
    FILE *f = pak_open_member("M/BIG.BIN");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fileno(f), -1) << "no file behind the member";
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(std::fgetc(f), data[0]);
    // The first byte of the data is 0, so a 'z' coming back can be nothing but the pushed-back
    // byte. It is read in place of byte 0, which is why the position is 1 afterwards and not 2.
    EXPECT_EQ(std::ungetc('z', f), 'z');
    EXPECT_EQ(std::fgetc(f), 'z');
    EXPECT_EQ(std::ftell(f), 1);
    ASSERT_EQ(std::fseek(f, -10, SEEK_END), 0);
    EXPECT_EQ(std::ftell(f), (long)data.size() - 10);
    uint8_t tail[16] = {};
    // Sixteen bytes are asked for with ten left: the read is short, sets the end flag, and puts
    // the member's last byte at tail[9].
    EXPECT_EQ(std::fread(tail, 1, sizeof tail, f), 10u);
    EXPECT_TRUE(std::feof(f));
    EXPECT_EQ(tail[9], data.back());
    EXPECT_NE(std::fseek(f, -1, SEEK_SET), 0) << "no place before the start";
    ASSERT_EQ(std::fseek(f, 100, SEEK_END), 0) << "past the end, as on a file";
    EXPECT_EQ(std::fgetc(f), EOF);
    EXPECT_EQ(std::fwrite("x", 1, 1, f), 0u) << "a member is read-only";
    // The refused write leaves the stream's error flag set, and fseek clears just the end flag.
    // Without this the old error could be taken for one of the read below.
    std::clearerr(f);
    ASSERT_EQ(std::fseek(f, 1000, SEEK_SET), 0);
    std::vector<uint8_t> out;
    ASSERT_TRUE(file_read_all(f, &out));
    EXPECT_TRUE(out == Bytes(data.begin() + 1000, data.end()));
    EXPECT_EQ(out.capacity(), out.size()) << "room made once for what is left";
    rewind(f);
    // The limit is 299999 and 300000 bytes are left after the rewind, so one byte too many is
    // enough to refuse.
    EXPECT_FALSE(file_read_all(f, &out, data.size() - 1)) << "too large, known before reading";
    std::fclose(f);
    EXPECT_EQ(open_descriptors(), before);
    f = pak_open_member("M/EMPTY");
    ASSERT_NE(f, nullptr) << "an empty member is there";
    EXPECT_EQ(std::fgetc(f), EOF);
    std::fclose(f);
}

// A whole read after a byte pushed back (ungetc) keeps that byte, on a
// member as on a file: a member's stream is measured by seeking, which
// drops what was pushed back.  The byte pushed back differs from the one
// read, so that reading the member again from there would show.
TEST_F(PakTest, AWholeReadKeepsAPushedBackByte) {
    Bytes data(100000);
    // The values run from 1 to 251, so the 0 pushed back below never equals a byte of the data.
    for (size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)(i * 7 % 251 + 1);
    container("DATA/M.DAT", {{"BIG.BIN", data, true}, {"TINY", mk_bytes("ab"), false}});
    ASSERT_TRUE(mk_write_file(tmp / "big.bin", data));
    use_game(game);
    struct Case {
        const char *what;
        // The streams are all opened before the loop, and each round closes its own.
        FILE *f;
        Bytes bytes;
    } cases[] = {
        {"file", std::fopen((tmp / "big.bin").c_str(), "rb"), data},
        {"member", pak_open_member("M/BIG.BIN"), data},
        {"short member", pak_open_member("M/TINY"), mk_bytes("ab")},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.f, nullptr);
        EXPECT_EQ(std::fgetc(c.f), c.bytes[0]);
        EXPECT_EQ(std::fgetc(c.f), c.bytes[1]);
        ASSERT_EQ(std::ungetc(0, c.f), 0);
        std::vector<uint8_t> out;
        ASSERT_TRUE(file_read_all(c.f, &out));
        // What is left is all but the first byte, with the pushed-back 0 in place of the second.
        // For "ab" that is the single byte 0: the pushed-back byte is then all there is to read.
        Bytes want(c.bytes.begin() + 1, c.bytes.end());
        want[0] = 0;
        // The conditional turns the byte into an int, so it is printed as a number and not as a
        // character.
        EXPECT_TRUE(out == want) << out.size() << " bytes, the first " << (out.empty() ? -1 : out[0]);
        std::fclose(c.f);
    }
}
