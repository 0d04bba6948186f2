// The .DAT container writer.
#include <cstring>

#include "mkgame.h"

// Lays out member data back to back, then a 32-byte directory entry for each member, then the
// directory's size in the last four bytes, so that a reader can find the directory from the end.
// The first loop records in placed where each member landed; the second pairs entries with members
// by index, so both must keep the same order.
Bytes mk_container_bytes(const std::vector<MkMember> &members) {
    Bytes file;
    struct Placed {
        int32_t offset, stored;
        uint32_t unpacked, lzw;
    };
    std::vector<Placed> placed;
    for (const MkMember &m : members) {
        Placed p{(int32_t)file.size(), 0, (uint32_t)m.data.size(), m.lzw ? 1u : 0u};
        if (m.lzw) {
            Bytes packed = mk_lzw_encode(m.data);
            file.insert(file.end(), packed.begin(), packed.end());
            p.stored = (int32_t)packed.size();
        } else {
            file.insert(file.end(), m.data.begin(), m.data.end());
            p.stored = (int32_t)m.data.size();
        }
        placed.push_back(p);
    }
    size_t dir_start = file.size();
    for (size_t i = 0; i < members.size(); i++) {
        uint8_t name[16];
        std::memset(name, 0x3A, sizeof name);  // 0x3A is a name byte 0
        const std::string &n = members[i].name;
        // Names are cut at 16 characters; one of exactly 16 leaves no padding.
        for (size_t j = 0; j < n.size() && j < 16; j++) name[j] = (uint8_t)(n[j] ^ 0x3A);
        file.insert(file.end(), name, name + 16);
        mk_put_i32(file, placed[i].offset);
        mk_put_i32(file, placed[i].stored);
        mk_put_u32(file, placed[i].unpacked);
        mk_put_u32(file, placed[i].lzw);
    }
    if (members.empty()) {
        // One empty entry: a directory must not be empty.
        file.push_back(0x3A);
        file.insert(file.end(), 31, 0);
    }
    // Taken before the word itself is added: two members give 64, not 68.
    mk_put_i32(file, (int32_t)(file.size() - dir_start));
    return file;
}
