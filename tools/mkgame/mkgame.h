// mkgame: writes a small synthetic game folder in the game's own formats,
// for the tests and for `make run`.  No real game data is needed anywhere.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// --- Little-endian byte building ---
void mk_put_u8(Bytes &b, uint32_t v);
void mk_put_u16(Bytes &b, uint32_t v);
void mk_put_u32(Bytes &b, uint32_t v);
void mk_put_i32(Bytes &b, int32_t v);
void mk_put_f32(Bytes &b, float v);
void mk_put_text(Bytes &b, const std::string &s);
Bytes mk_bytes(const std::string &s);

// --- LZW, the counterpart of the game's unpacker ---
struct MkLzwOptions {
    bool stop_code = true;        // end with code 257
    bool clear_when_full = true;  // code 256 once the table is full (else go on at 12 bits)
    int clear_every = 0;          // a clear code after this many codes (0 = never)
};
Bytes mk_lzw_encode(const Bytes &data, const MkLzwOptions &opt = {});
// Packs a list of codes at the widths the unpacker reads them (for tests
// that need a stream no encoder would write).
Bytes mk_lzw_pack_codes(const std::vector<int> &codes);

// --- Containers ---
struct MkMember {
    std::string name;  // at most 16 characters
    Bytes data;
    bool lzw = false;
};
Bytes mk_container_bytes(const std::vector<MkMember> &members);

// --- The game folder ---
enum MkList { MK_DATA, MK_GFX, MK_HIRES };

struct MkContainer {
    MkList list = MK_DATA;
    std::vector<MkMember> members;
    bool checked = true;  // one of the data check's containers (the sequel's night cars and ENVP ones are not)
};

struct MkGame {
    int game = 1;
    std::map<std::string, MkContainer> containers;
    // Loose files relative to the game folder (CONFIG/CONTROLS.CFG and such).
    std::map<std::string, Bytes> loose;

    // Adds (or replaces) a member; the container must exist.
    void put(const std::string &container, const std::string &member, Bytes data, bool lzw = false);
    const Bytes *get(const std::string &container, const std::string &member) const;
};

// A GFX container the data check does not test, made when missing.
void mk_extra_container(MkGame &g, const std::string &name);

// Adds text at the end of a member (made when missing).
void mk_append_text(MkGame &g, const std::string &container, const std::string &member, const std::string &text);

// The smallest folder of the game that passes the data check, with the
// contents that the later parts of the program read.
MkGame mk_build_game(int game, bool hires = true);

// Writes the folder: packed (.DAT containers in DATA and GFX) or unpacked
// (one folder per container).  Empty error text on success.
bool mk_write_game(const MkGame &g, const std::string &out, bool packed, std::string *error);
bool mk_write_file(const std::string &path, const Bytes &bytes);
bool mk_make_dirs(const std::string &path);

// --- Damage, each way the data check tests for ---
enum MkDamage {
    MK_DAMAGE_TRUNCATE_35,       // a file of 35 bytes
    MK_DAMAGE_DIR_SIZE_33,       // directory size not a multiple of 32
    MK_DAMAGE_DIR_SIZE_ZERO,     // last word 0
    MK_DAMAGE_DIR_SIZE_HUGE,     // directory bigger than the file
    MK_DAMAGE_NEGATIVE_OFFSET,   // first member's offset < 0
    MK_DAMAGE_NEGATIVE_STORED,   // first member's stored size < 0
    MK_DAMAGE_PAST_DIRECTORY,    // first member runs into the directory
    MK_DAMAGE_UNPACKED_HUGE,     // first member above 64 MiB unpacked
    MK_DAMAGE_LZW_SHORT,         // first LZW member claims more than it unpacks to
    MK_DAMAGE_PLAIN_SIZE,        // first plain member: stored != unpacked
};
// Damages a container file in place; false when it cannot.
bool mk_damage_container(const std::string &path, MkDamage how);
Bytes mk_damage_bytes(const Bytes &container, MkDamage how);
