// The synthetic game folder: every container of the data check, with the
// members the rest of the program reads.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "mk_audio.h"
#include "mk_cars.h"
#include "mk_hud.h"
#include "mk_sequel.h"
#include "mk_sequel_menu.h"
#include "mk_sequel_scenes.h"
#include "mk_menu.h"
#include "mk_settings.h"
#include "mk_tracks.h"
#include "mkgame.h"
#include "mk_track1.h"

namespace {

// Builds a synthetic game folder in memory and writes it to disk, either as packed .DAT containers
// or as one directory per container. mk_build_game first registers the container names for the
// chosen game, then passes the same MkGame through the mk_add_ steps, which fill it through put.
// The registration has to come first, because put throws on a container that does not exist.
// mk_write_game then walks the finished containers and the loose files and stops at the first
// failure.
const char *const k_g1_data[] = {"GEN",  "LOCAL", "MUSIC", "SOUND", "MAP1",  "MAP2",  "MAP3",  "MAP4",
                                 "MAP5", "MAP6",  "MAP1I", "MAP2I", "MAP3I", "MAP4I", "MAP5I", "MAP6I"};
const char *const k_g1_gfx[] = {"GAME", "GRAF", "MENU", "MAP1L", "MAP2L", "MAP3L", "MAP4L", "MAP5L", "MAP6L"};
const char *const k_g1_hires[] = {"MAP1H", "MAP2H", "MAP3H", "MAP4H", "MAP5H", "MAP6H"};
const char *const k_g2_data[] = {"GEN",  "GAME", "LOCAL", "SOUND", "MAP1", "MAP2",
                                 "MAP3", "MAP4", "MAP5",  "MAP6",  "MAP7"};
const char *const k_g2_gfx[] = {"GAME1",   "GRAF1",   "MAP1L01", "MAP2L01", "MAP3L01", "MAP4L01",
                                "MAP5L01", "MAP6L01", "MAP7L01", "MAP1L11", "MAP2L11", "MAP3L11",
                                "MAP4L11", "MAP6L11", "CARS101", "CARS201", "CARS301", "CARS401"};
const char *const k_g2_hires[] = {"MAP1H01", "MAP2H01", "MAP3H01", "MAP4H01", "MAP5H01", "MAP6H01", "MAP7H01"};

template <size_t N>
void add_list(MkGame &g, const char *const (&names)[N], MkList list) {
    // Indexing creates the container when it is missing, which is what lets put find it later.
    for (const char *n : names) g.containers[n].list = list;
}

// A member that packs into codes of every width: text with a slowly
// growing vocabulary, deterministic.
Bytes sample_text(size_t size) {
    Bytes b;
    // The fixed seed makes every run produce the same bytes.
    uint32_t s = 12345;
    while (b.size() < size) {
        s = s * 1103515245u + 12345u;
        // At most 97 different words come out, so the text repeats itself. Word 10, for example,
        // has length 2 + 10 % 7 = 5 and starts at letter 70 % 26 = 18, giving "svybe".
        uint32_t word = (s >> 16) % 97;
        int len = 2 + (int)(word % 7);
        for (int i = 0; i < len && b.size() < size; i++) b.push_back((uint8_t)('a' + (word * 7 + (uint32_t)i * 3) % 26));
        if (b.size() < size) b.push_back(' ');
    }
    return b;
}

}  // namespace

// Member names stay unique within a container: a second put under the same name replaces the data
// and the lzw flag but keeps the member's position.
void MkGame::put(const std::string &container, const std::string &member, Bytes data, bool lzw) {
    auto &members = containers.at(container).members;
    for (MkMember &m : members) {
        if (m.name == member) {
            m.data = std::move(data);
            m.lzw = lzw;
            return;
        }
    }
    members.push_back(MkMember{member, std::move(data), lzw});
}

void mk_extra_container(MkGame &g, const std::string &name) {
    if (g.containers.count(name)) return;
    MkContainer &c = g.containers[name];
    c.list = MK_GFX;
    c.checked = false;
}

void mk_append_text(MkGame &g, const std::string &container, const std::string &member, const std::string &text) {
    const Bytes *old = g.get(container, member);
    // A copy, since the pointer from get leads into the very member that put replaces. A missing
    // member starts empty, but a missing container still makes put throw.
    Bytes b = old ? *old : Bytes{};
    b.insert(b.end(), text.begin(), text.end());
    g.put(container, member, b);
}

// The pointer stays owned by the container, and a later put there may invalidate it.
const Bytes *MkGame::get(const std::string &container, const std::string &member) const {
    auto it = containers.find(container);
    if (it == containers.end()) return nullptr;
    for (const MkMember &m : it->second.members)
        if (m.name == member) return &m.data;
    return nullptr;
}

MkGame mk_build_game(int game, bool hires) {
    MkGame g;
    g.game = game == 2 ? 2 : 1;
    if (g.game == 1) {
        add_list(g, k_g1_data, MK_DATA);
        add_list(g, k_g1_gfx, MK_GFX);
        // mk_add_hud looks for MAP1H to decide whether to add its high-resolution files, so this
        // must run before it.
        if (hires) add_list(g, k_g1_hires, MK_HIRES);
    } else {
        add_list(g, k_g2_data, MK_DATA);
        add_list(g, k_g2_gfx, MK_GFX);
        if (hires) add_list(g, k_g2_hires, MK_HIRES);
    }
    // One container with a plain and an LZW-packed member, so that the check
    // counts files and runs the unpacker.
    g.put("GEN", "README.TXT", mk_bytes("Synthetic game folder written by mkgame.\r\n"));
    g.put("GEN", "PACKED.BIN", sample_text(20000), true);
    if (g.game == 1) mk_world_track1(g);
    mk_add_hud(g);
    mk_add_cars(g);
    mk_copy_track1(g);
    mk_add_audio(g);
    mk_add_menu(g);
    mk_add_settings_files(g);
    mk_add_sequel_tables(g);
    mk_add_sequel_menu(g);
    mk_add_sequel_scenes(g);
    return g;
}

bool mk_make_dirs(const std::string &path) {
    std::string cur;
    for (size_t i = 0; i <= path.size(); i++) {
        // The path's end counts as a slash, so "a/b" makes "a" and then "a/b". A leading slash
        // leaves cur empty and is skipped.
        if (i == path.size() || path[i] == '/') {
            if (!cur.empty() && mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        if (i < path.size()) cur.push_back(path[i]);
    }
    return true;
}

bool mk_write_file(const std::string &path, const Bytes &bytes) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && !mk_make_dirs(path.substr(0, slash))) return false;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write, and a failed final
    // flush also counts as an error.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool mk_write_game(const MkGame &g, const std::string &out, bool packed, std::string *error) {
    auto fail = [&](const std::string &what) {
        if (error) *error = "mkgame: cannot write " + what;
        return false;
    };
    if (error) error->clear();
    if (!mk_make_dirs(out)) return fail(out);
    for (const auto &[name, c] : g.containers) {
        if (packed) {
            // High-resolution containers share the GFX directory; only MK_DATA goes to DATA.
            std::string path = out + (c.list == MK_DATA ? "/DATA/" : "/GFX/") + name + ".DAT";
            if (!mk_write_file(path, mk_container_bytes(c.members))) return fail(path);
        } else {
            std::string dir = out + "/" + name;
            // Made explicitly so that a container without members still gets its directory.
            if (!mk_make_dirs(dir)) return fail(dir);
            for (const MkMember &m : c.members)
                if (!mk_write_file(dir + "/" + m.name, m.data)) return fail(dir + "/" + m.name);
        }
    }
    for (const auto &[rel, bytes] : g.loose)
        if (!mk_write_file(out + "/" + rel, bytes)) return fail(out + "/" + rel);
    return true;
}
