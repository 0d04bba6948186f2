/*
 * Builds the files of the sequel's four cutscenes and four camera takes and puts them into the
 * game's containers. Node lists describe cameras and moving models as x, z and height channels;
 * mk_t2_keyframe_bytes packs them to bytes, while a matching text names the scene's models. The
 * last function writes these beside files copied from the menu and car containers, so those must
 * be filled first: a missing source is skipped silently.
 */
#include "mk_sequel_scenes.h"

#include <cstring>

#include "mk_sequel_menu.h"

namespace {

constexpr int kTeams = 4, kScenes = 4, kTakes = 4, kTeamCars = 5;

std::string num(int n) { return std::to_string(n); }

// Little-endian, overwriting in place: the buffer must already reach at + 4. The shift is done
// unsigned, so -1 gives four 0xFF bytes.
void put_i32_at(Bytes &b, size_t at, int32_t v) {
    for (int i = 0; i < 4; i++) b[at + (size_t)i] = (uint8_t)((uint32_t)v >> (8 * i));
}
void put_f32_at(Bytes &b, size_t at, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    put_i32_at(b, at, (int32_t)u);
}

// A straight line from a to b over the span (tangents the line's slope).
std::vector<MkAnimKey> line(float a, float b) { return {{0, a, b - a, b - a}, {1, b, b - a, b - a}}; }
std::vector<MkAnimKey> still(float v) { return {{0, v, 0, 0}, {1, v, 0, 0}}; }

// The span defaults to MkKeyNode's own start and end; callers narrow it afterwards. Height comes
// last, after z.
MkKeyNode node(const std::string &name, int32_t flags, std::vector<MkAnimKey> x, std::vector<MkAnimKey> z,
               std::vector<MkAnimKey> height) {
    MkKeyNode n;
    n.name = name;
    n.flags = flags;
    n.channel = {std::move(x), std::move(z), std::move(height)};
    return n;
}

}  // namespace

Bytes mk_t2_keyframe_bytes(const std::vector<MkKeyNode> &nodes) {
    Bytes b;
    mk_put_i32(b, 0);
    for (const MkKeyNode &n : nodes) {
        size_t at = b.size();
        // Grown and zeroed before the in-place writes below, so whatever is not set stays 0.
        b.resize(at + 100, 0);
        put_i32_at(b, at + 4, n.next_word);
        // At most 31 characters, which leaves the byte at +39 zero as the terminator.
        for (size_t i = 0; i < n.name.size() && i < 31; i++) b[at + 8 + i] = (uint8_t)n.name[i];
        put_f32_at(b, at + 40, n.start);
        put_f32_at(b, at + 44, n.end);
        for (int k = 0; k < 3; k++) put_f32_at(b, at + 72 + 4 * (size_t)k, n.angles[k]);
        put_i32_at(b, at + 96, n.flags);
        // Only the low three bits choose the kind: the post's 4 | 8 gives 4 and keeps its
        // channels. Other kinds end after their 100 bytes. A node with two keys a channel takes
        // 100 + 3 * (48 + 2 * 44) = 508 bytes.
        const int kind = n.flags & 7;
        if (kind != 1 && kind != 2 && kind != 4) continue;
        for (int c = 0; c < 3; c++) {
            const auto &keys = n.channel[(size_t)c];
            // A count word of -1 means the real number of keys. Any other value is written as it
            // stands, though all the keys still follow it.
            const int32_t count = n.count_word[(size_t)c];
            mk_put_key_channel(b, keys, count != -1 ? count : (int32_t)keys.size(), n.kind);
        }
    }
    return b;
}

std::string mk_t2_splines_text(const std::string &length, const std::string &period,
                               const std::vector<MkSceneRow> &rows) {
    std::string s = length + " " + period + "\r\n";
    for (const MkSceneRow &r : rows) s += r.first + "\t" + r.second + " " + r.source + "\r\n";
    return s;
}

std::vector<MkKeyNode> mk_t2_scene_nodes(int n) {
    // Widens the camera's sweep with the scene number: scene 1 runs from x -2000 to 1600, scene 4
    // from -3200 to 2800.
    const float side = 400.0f * (float)n;
    std::vector<MkKeyNode> nodes;
    // Camera 1 on [0, 0.5], camera 2 on [0.5, 1]: the eye comes in over the
    // floor, the look-at point stays on the room's middle.
    MkKeyNode eye1 = node("eye   1", 1, line(-1600 - side, -400), still(2600), line(900, 700));
    eye1.end = 0.5f;
    // Starts where eye1 ends, at (-400, 2600, 700); change both together or the view jumps at 0.5.
    MkKeyNode eye2 = node("eye   2", 1, line(-400, 1200 + side), line(2600, 2400), still(700));
    eye2.start = 0.5f;
    MkKeyNode look1 = node("look  1", 2, still(0), still(0), still(250));
    look1.end = 0.5f;
    MkKeyNode look2 = node("look  2", 2, still(0), still(0), still(250));
    look2.start = 0.5f;
    nodes = {eye1, look1, eye2, look2};
    // The car drives across the front, the team's model rises, the podium
    // and the post stand.
    nodes.push_back(node("car", 4, line(-1800, 1800), still(600), still(0)));
    nodes.push_back(node("team", 4, still(-900), still(-400), line(0, 600)));
    nodes.push_back(node("podium", 4, still(900), still(-400), still(0)));
    MkKeyNode post = node("post", 4 | 8, {{0, 1600, 0, 0}, {1, -1600, 0, 0}}, still(-800), still(0));
    nodes.push_back(post);
    return nodes;
}

std::vector<MkSceneRow> mk_t2_scene_rows(int n) {
    return {{"car_node", "auto1", "C" + num(n)},
            {"team_node", "flag", "T1"},
            {"podium_node", "podium", "N2"},
            {"post_node", "post", "n3"}};
}

std::vector<MkKeyNode> mk_t2_take_nodes(int f) {
    // A camera beside the road; the cars pass it one behind the other.
    const float cx = -1200.0f + 800.0f * (float)f;
    std::vector<MkKeyNode> nodes = {node("camera", 1, still(cx), still(3200), still(900)),
                                    node("target", 2, still(0), still(0), still(200))};
    // Each car covers 8000, so the 700 between starts holds throughout: car 0 runs -4000 to 4000,
    // car 3 -6100 to 1900.
    for (int k = 0; k < 4; k++) {
        const float z = -900.0f + 600.0f * (float)k, x0 = -4000.0f - 700.0f * (float)k;
        nodes.push_back(node("car   " + num(k), 4, line(x0, x0 + 8000), still(z), still(0)));
    }
    return nodes;
}

void mk_add_sequel_scenes(MkGame &g) {
    if (g.game != 2) return;
    const Bytes env = mk_t2_env_mlb();
    const Bytes *room_mlb = g.get("MENU11", "MAP1.MLB");
    // An own copy, empty if the room has no such file; every scene and team below shares it.
    const Bytes mlb = room_mlb ? *room_mlb : Bytes{};
    for (int n = 1; n <= kScenes; n++) {
        const std::string c = "SCENE0" + num(n) + "1";
        mk_extra_container(g, c);
        g.put(c, "SPLINES.PTH", mk_t2_keyframe_bytes(mk_t2_scene_nodes(n)));
        g.put(c, "SPLINES.TXT", mk_bytes(mk_t2_splines_text(MK_T2_SCENE_LENGTH, "2.0", mk_t2_scene_rows(n))));
        // Every team's room, as the team's menu container holds it.
        for (int t = 1; t <= kTeams; t++) {
            const std::string room = "MENU" + num(t) + "1", map = "MAP" + num(t);
            for (const char *ext : {".MLB", ".UNR", ".MMP", ".BCK", ".COL"})
                if (const Bytes *b = g.get(room, map + ext)) g.put(c, map + ext, *b);
        }
        // MAP01 to MAP04, distinct from the rooms' MAP1 to MAP4 copied above.
        g.put(c, "MAP0" + num(n) + ".MLB", mlb);
        g.put(c, "ENV.MLB", env);
        g.put(c, "PODIUM.3DX", mk_t2_plate_mesh(n));
        g.put(c, "POST.3DX", mk_t2_plate_mesh(7));
    }
    for (int t = 1; t <= kTeams; t++) {
        const std::string team = "TEAM" + num(t) + "1", cars = "SCCAR" + num(t) + "1";
        mk_extra_container(g, team);
        mk_extra_container(g, cars);
        g.put(team, "TEAM.MLB", mlb);
        g.put(team, "FLAG.3DX", mk_t2_logo_mesh(t));
        for (int k = 1; k <= kTeamCars; k++)
            for (const char *ext : {".3DX", ".MLB"}) {
                const std::string name = "AUTO" + num(k) + ext;
                if (const Bytes *b = g.get("CARS" + num(t) + "01", name)) g.put(cars, name, *b);
            }
    }
    // Takes count from 0, scenes and teams from 1.
    for (int f = 0; f < kTakes; f++) g.put("GEN", "SCENE" + num(f) + ".PTH", mk_t2_keyframe_bytes(mk_t2_take_nodes(f)));
}
