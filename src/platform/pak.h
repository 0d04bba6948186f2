// The game's .DAT containers and their LZW-packed members.
//
// A container is member data, then a directory of 32-byte entries, then the
// directory's size as the file's last four bytes.  Names are stored XOR 0x3A.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int PAK_SLOTS = 6;
constexpr uint8_t PAK_NAME_XOR = 0x3A;
constexpr int PAK_ENTRY_SIZE = 32;
constexpr int PAK_MIN_SIZE = 36;
constexpr uint32_t PAK_MAX_UNPACKED = 64u * 1024u * 1024u;

struct PakSlot {
    char name[16];
    uint8_t *buffer;  // the whole file; null = slot free
    int32_t size;
    int32_t dir_offset;
    int32_t entries;
    uint32_t stamp;
};

// One directory entry, decoded.
struct PakEntry {
    char name[17];
    int32_t offset;
    int32_t stored;
    uint32_t unpacked;
    uint32_t lzw;
};

// The directory test of a container held in memory: fills the directory's
// offset and entry count; 0 when the file is no container.
int pak_directory_test(const uint8_t *buf, int64_t size, int32_t *dir_offset, int32_t *entries);
// Entry i of a tested container (its name decoded; empty name = no member).
PakEntry pak_entry(const uint8_t *buf, int32_t dir_offset, int i);
// The data check's stricter test: every member unpacks to its size; counts
// the members.  1 when sound.
int pak_container_sound(const uint8_t *buf, int64_t size, int *files);

// A member ("CONTAINER/MEMBER") unpacked and handed out as a read-only
// stream over its bytes in memory, at its start; closing it frees them.
// No file is made for it (the stream has no descriptor: fileno gives -1).
// A member whose bytes overlap another member's (a damaged directory), or
// that does not unpack to its size, is not handed out: one line a run says
// which and why.
FILE *pak_open_member(const char *name);
// 1 when that line has said in this run that the member `name` ("C/M", or
// the logical "build/dec/C/M") is damaged: a reader that finds it missing
// need not say so again.
int pak_member_said(const char *name);
void pak_reset_run();
int32_t lzw_unpack(const uint8_t *packed, int32_t packed_size, uint8_t *out, int32_t out_size);
// What lzw_unpack would return for the same stream and size (the bytes it
// would write, or -1), without making the bytes.
int32_t lzw_unpacked_size(const uint8_t *packed, int32_t packed_size, int32_t out_size);

// Empties the container cache (a game switch).
void pak_cache_clear();
// Number of container files read from disk since start (tests of the cache).
int pak_disk_reads();
