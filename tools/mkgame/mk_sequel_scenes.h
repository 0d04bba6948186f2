// Writers of the sequel menu's animated scenes: the keyframe node files
// (a 4-byte head, then per node its 100 bytes, and for a node of kind 1, 2
// or 4 its three 48-byte channels, each followed by its 44-byte keys), the
// league scenes' name lists (SPLINES.TXT) and the containers they are read
// from: SCENE011 .. SCENE041 (SPLINES.PTH, SPLINES.TXT, the four teams'
// rooms, MAP0<n>.MLB, ENV.MLB and the scene's own models), TEAM<t>1 (TEAM.MLB
// and the team's model), SCCAR<t>1 (the team's five cars), and GEN's four
// fly-through takes SCENE0.PTH .. SCENE3.PTH.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "mk_t2_track.h"
#include "mkgame.h"

constexpr int32_t MK_KEY_CUBIC = 2;

struct MkKeyNode {
    std::string name;          // at +8, up to 31 characters (the number from +14)
    int32_t flags = 4;         // kind in bits 0..2 (1 eye, 2 look-at, 4 object), 8 standing
    float start = 0, end = 1;  // the span
    float angles[3] = {};      // radians at +72
    std::array<std::vector<MkAnimKey>, 3> channel;  // x, z, height
    int32_t kind = MK_KEY_CUBIC;          // every key's interpolation word
    std::array<int32_t, 3> count_word = {-1, -1, -1};  // written in place of the key count (-1: the real one)
    int32_t next_word = 0;     // the file's +4
};
Bytes mk_t2_keyframe_bytes(const std::vector<MkKeyNode> &nodes);

// A scene's name row: the first name (matched against the nodes' names),
// the second (the object's model) and the word of a source letter and a
// number ("C1", "T2", "N3").
struct MkSceneRow {
    std::string first, second, source;
};
std::string mk_t2_splines_text(const std::string &length, const std::string &period,
                               const std::vector<MkSceneRow> &rows);

// The generated league scene n (1..4): its nodes and rows.  The camera flies
// over the room's floor toward its middle; a car, the team's model, a
// podium and a standing post move or stand in front of it.
std::vector<MkKeyNode> mk_t2_scene_nodes(int n);
std::vector<MkSceneRow> mk_t2_scene_rows(int n);
constexpr const char *MK_T2_SCENE_LENGTH = "4.0";  // seconds
// Take f (0..3) of the fly-through: a fixed camera and the four cars.
std::vector<MkKeyNode> mk_t2_take_nodes(int f);

// Adds the scenes and the takes to a sequel folder (after the menu's rooms
// and cars, whose files the scenes copy).
void mk_add_sequel_scenes(MkGame &g);
