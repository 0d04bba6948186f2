// Track 1 of the generated first game: the track every test drives on.
//
// A closed loop of 22 square road tiles (4000 x 4000), driven counter-
// clockwise (seen with +y up): along +x on the bottom row (y = -8000), +y up
// the right column (x = 14000), -x along the top row (y = 8000) and -y down
// the left column (x = -14000).  The road's centre line is the rectangle with
// corners (+-14000, +-8000); the road is 4000 wide (+-2000 about it).  The
// start and finish line is across the bottom row at x = 0.
//
// Heights: 0 everywhere but the right column, where the tile at y = -4000
// ramps up from 0 to 600 (toward +y), the tile at y = 0 is raised flat at
// 600 and the tile at y = 4000 ramps down to 0.  The stacked pair: a bridge
// deck (layer 0, a ground piece) over the top-row tile at (2000, 8000), top
// at height 1600, 1600 long along x (1200..2800) and 6000 across (y 5000..
// 11000); the road tile comes first in its cell, so trk_ground_at under the
// deck answers the road, while trk_ground_height with a reference near 1600
// answers the deck.  The infield (x -12000..12000, y -6000..6000) is grass:
// 18 flat ground tiles whose mesh name has the grass letter 'e' fourth.
// Outside the loop there is no ground: the land there is drawn (layer 1)
// but no query finds it (below).
//
// Walls: both edges of every straight tile and the two outer edges of every
// corner tile, as segments of 2000 (88 in all), drawn as vertical faces 300
// high.  Each stores a direction whose normal (cos d, -sin d) points to the
// road, except on the left column's three straight tiles (x = -14000,
// y -6000..6000), whose 12 segments are stored turned by pi: there the side
// comes out -1.  The 52 outer walls have no ground behind them (their side is
// found from the track surface); the 36 inner walls have grass behind them
// (found from the centre line).
//
// Pieces: the tiles' headings are their direction of travel (512 on the
// bottom row, 1024 on the right, 1536 on the top, 0 on the left; the corner
// tiles take the heading they are entered with, the ramp down is turned to
// 0).  In the scene the pieces come cell by cell (y cell, then x cell), in a
// cell layer 0 first: road tiles, then the deck, then grass.
//
// Road points: 44 along the centre line, 2000 apart, starting at (0, -8000);
// their direction is the heading of travel (along (sin, -cos)): pi/2 on the
// bottom row, pi on the right, 3pi/2 on the top, 0 on the left, the bisector
// at the corner tiles' centres.
//
// Layer 1 (drawn, not ground): the see-through banner across the start line
// (x = 0, heights 1400..2000, only see-through faces), the reflective gantry
// posts beside it (y = -10300 and -5700), an animated billboard south of the
// bottom row at (-6000, -11000), three cut-out trees in the infield, and
// the land: fields of flat greens at height 0 from the loop's outer edge
// (x +-16000, y +-10000) out to +-32000, then 24 tiles of 64000 square in
// the backdrop's land colour out to +-160000 (past the farthest piece range
// from any camera of the track), the raised column's sides down to the land
// and two pillars under the deck.
//
// Materials (MAP1.MLB slots): 0 road (solid, 256 x 64), 1 wall (solid,
// 256 x 32), 2 flat (routine 128, no texture: faces give their colour),
// 3 tree (cut-out, texel 0 transparent), 4 glass (see-through, texels 20..38
// name rows of the MAP1.SMG table), 5 chrome (reflective), 6 billboard
// (solid, 4 frames, animated by the piece's animation word -1).
//
// Palette (MAP1.COL, all 256 entries distinct): 0 black, 1..15 interface
// colours (1 white, 5 yellow), 16..31 asphalt greys (the road), 32..47 grass
// greens (grass faces use 36), 48..63 brick reds (walls), 64..79 sky blues
// (the backdrop; the fog colour is 72), 80..95 billboard yellows, 96..111
// tree greens, 112..127 glass cyans, 128..143 chrome greys, 144..255 others.
// In the colour banks of the race's texts (1, 2, 3, 5, 6, 7, 14) shade 15
// is a bright text colour and shade 6 a near-black shadow, which no
// surface uses (the HUD font draws its glyphs in those two shades); the
// land is 33..39 and the backdrop's strip under the horizon 34.
//
// Files: MAP1L (and MAP1H when the folder has the high-resolution
// containers): MAP1.UNR, MAP1.MMP, MAP1.MLB, MAP1.COL, MAP1.SMG, and in MAP1L
// MAP1.BCK (1024 x 128; picture row 106 is the horizon line).  MAP1 (and the
// reversed MAP1I, whose splines and markers run the other way): MAP1OPP.SPL
// (four lanes of nodes about 2000 apart, node 0 on the start line: spline 0
// the centre line, starting 2000 behind the line; 1 at +700 toward the
// infield, about 4000 behind; 2 at -700, about 6000 behind; 3 on the centre,
// 8000 behind), MAP1RPL.SPL and MAP1CAM.SPL (the trackside posts of
// mk_t1_posts: the replay's TV points and the intro's posts, whose
// heights end in their close-in codes), MAP1.MRK (six markers, 0 on the start line),
// MAP1SLA.MRK (six gates), MAP1A..E.DTR (TRACK_DATA "d72 d300 d50 d20" and
// five OPPONENTS rows), MAP1ANM.SPL and the ANIMATIONS rows of MAP1DAT.DTR,
// and the props of mk_props.h (MAP1DAT.DTR OSTACLES, MAP1OST/CNG/SLA.SPL).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "mkgame.h"
#include "mk_world.h"

constexpr int MK_T1_TILE = 4000;
constexpr int MK_T1_HALF_WIDTH = 2000;
constexpr int MK_T1_CENTRE_X = 14000;  // the centre line's corners are (+-14000, +-8000)
constexpr int MK_T1_CENTRE_Y = 8000;
constexpr int MK_T1_OUTER_X = 16000, MK_T1_OUTER_Y = 10000;  // the loop's outer edge
constexpr int MK_T1_RAISED_HEIGHT = 600;
constexpr int MK_T1_WALL_HEIGHT = 300;
constexpr int MK_T1_DECK_X = 2000, MK_T1_DECK_Y = 8000, MK_T1_DECK_HEIGHT = 1600;
constexpr int MK_T1_ROAD_POINTS = 44;
constexpr int MK_T1_WALLS = 88;
constexpr int MK_T1_FOG_INDEX = 72;
constexpr int MK_T1_SKY_FIRST = 64, MK_T1_SKY_COUNT = 16;  // the sky's blues
constexpr int MK_T1_GRASS_COLOUR = 36;
constexpr int MK_T1_OBJECTS = 13;  // UNR objects V0..V12
// 22 road + 1 deck + 18 grass (layer 0); in layer 1 six, the fields, 24
// land tiles, the bank and the pillars.
constexpr int MK_T1_PIECES = 74;
constexpr int MK_T1_LAYER0 = 41;

enum MkT1Mesh {
    MK_T1_ROAD = 0, MK_T1_CORNER, MK_T1_RAMP, MK_T1_DECK, MK_T1_GRASS,
    MK_T1_GLASS, MK_T1_GANTRY, MK_T1_BOARD, MK_T1_TREE,
    MK_T1_FIELDS, MK_T1_LAND, MK_T1_BANK, MK_T1_PILLARS,
};

// The height of the road's surface on the centre line at (x, y) (0 off the
// right column's ramps).
float mk_t1_road_height(float x, float y);
// The track's palette (MAP1.COL), every entry distinct.
MkPalette6 mk_t1_palette();
// The trackside posts (x, y, height): the replay's TV points, and with
// `intro` the intro's posts, whose heights end in their close-in codes.
std::vector<std::array<int32_t, 3>> mk_t1_posts(bool intro);

// The moving scenery of a track folder: MAP1ANM.SPL (an 8-node service road
// round the loop and a 2-node stretch south of the bottom row) and the
// ANIMATIONS section, added to MAP1DAT.DTR; and its model VAN.3DX of a view.
void mk_track1_moving(MkGame &g, const std::string &folder, bool reversed);
void mk_track1_moving_model(MkGame &g, const std::string &view);

// Writes track 1 into a first-game folder.
void mk_world_track1(MkGame &g);
