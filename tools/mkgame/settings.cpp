// mkgame: control files and high-resolution members.
#include <string>

#include "mk_settings.h"

// Position in this array is position in the file: entry i ends up as the last word of record i, so
// reordering the codes changes which control each key drives.
const int k_mk_default_keys[6] = {72, 80, 75, 77, 56, 29};

// The order matters to mk_add_settings_files, which picks the one packed member by its index, 5.
const char *const k_mk_hires_members_game1[7] = {
    "GAME/GAMEH.FNT", "GAME/GAMEH.SPR", "GAME/IMPLET_H.PKC", "GRAF/MENUH.FNT",
    "GRAF/MENUH.SPR", "GRAF/MENU1H.PCX", "MAP1H/MAP1.UNR",
};

MkControlRecord mk_key_record(int set1_code) { return MkControlRecord{{1, 0, 1, 0, 0, 1, set1_code}}; }

MkControlRecord mk_joystick_record(int button) { return MkControlRecord{{2, 1, 0, 0, 0, 1, button}}; }

Bytes mk_controls_cfg(const MkControlRecord (&records)[6]) {
    Bytes b;
    for (const MkControlRecord &r : records)
        for (int32_t w : r.words) mk_put_i32(b, w);
    return b;
}

// Builds key records only; a file that mixes in joystick records has to go through mk_controls_cfg
// directly.
Bytes mk_controls_cfg_keys(const int (&set1_codes)[6]) {
    MkControlRecord r[6];
    for (int i = 0; i < 6; i++) r[i] = mk_key_record(set1_codes[i]);
    return mk_controls_cfg(r);
}

namespace {

void put_if_missing(MkGame &g, const std::string &path, bool lzw) {
    // The path is split at its first slash. Without one, npos + 1 wraps to 0 and the whole path
    // would serve as both container and member name.
    size_t slash = path.find('/');
    std::string container = path.substr(0, slash), member = path.substr(slash + 1);
    // Containers are never created here, and a member that is already present keeps its contents.
    if (!g.containers.count(container) || g.get(container, member)) return;
    // Recognisable bytes, long enough for the packer to have work to do.
    std::string text;
    // The size is tested before each append, so the text stops at the first whole line that
    // reaches 600 bytes.
    for (int i = 0; text.size() < 600; i++) text += member + " high-resolution stand-in " + std::to_string(i) + "\n";
    g.put(container, member, mk_bytes(text), lzw);
}

}  // namespace

void mk_add_settings_files(MkGame &g) {
    g.loose["CONFIG/DEFCTRL.CFG"] = mk_controls_cfg_keys(k_mk_default_keys);
    g.loose["CONFIG/CONTROLS.CFG"] = mk_controls_cfg_keys(k_mk_default_keys);
    if (g.game == 2) {
        if (g.containers.count("MAP1H01")) put_if_missing(g, "MAP1H01/MAP1.UNR", false);
        return;
    }
    // Only a folder with the high-resolution track containers has the rest.
    if (!g.containers.count("MAP1H")) return;
    // Index 5 is GRAF/MENU1H.PCX, the only member put with the lzw flag set.
    for (int i = 0; i < 7; i++) put_if_missing(g, k_mk_hires_members_game1[i], i == 5);
}
