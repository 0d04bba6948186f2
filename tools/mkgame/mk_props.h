// The props of the demo's track 1: the OSTACLES kinds of MAP1DAT.DTR, their
// models in the view folders and the three prop splines.
//
// Kinds (models of columns 0, 1, 2):
//   0  CONE    CONEB   CONE
//   1  BARREL  BARREL  BARREL
//   2  f1.0    CONEB   CONEB     (column 0 is no model name: no props of kind 2)
// so column 0 places the kind 0 and 1 nodes, columns 1 and 2 every node.
// MAP1OST.SPL: five props beside the road of the bottom row and the right
// column (kinds 0, 1, 2, 0, 1); MAP1CNG.SPL: six cones (kind 0) on the
// bottom row's road; MAP1SLA.SPL: four cones beside the slalom gates.  The
// reversed folder holds the same places in the other order.
#pragma once

#include <string>

#include "mkgame.h"

constexpr int MK_T1_PROP_KINDS = 3;
constexpr int MK_T1_OST_PROPS = 5;       // nodes of MAP1OST.SPL
constexpr int MK_T1_OST_COLUMN0 = 4;     // of them placed with column 0
constexpr int MK_T1_CONES = 6;           // MAP1CNG.SPL
constexpr int MK_T1_SLALOM_PROPS = 4;    // MAP1SLA.SPL
constexpr int MK_T1_FIRST_CONE_X = 3000;  // MAP1CNG.SPL node 0 at (3000, -8000)

// The OSTACLES section of MAP1DAT.DTR.
std::string mk_t1_obstacles_section();
// A prop model: a flat-coloured box `w` wide and deep and `h` high.
Bytes mk_prop_mesh(const std::string &name, int colour, int w, int h);
// Writes the models, the splines and the section (added to MAP1DAT.DTR).
void mk_t1_props(MkGame &g);
