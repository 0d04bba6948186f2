// Keyframe animation of the menu's scenes: an animated node with three
// channels (x, z, height) of time-ordered keys, loaded from a scene file
// into blocks of the menu's pool, and its evaluation at a scene time along
// cubic curves.  The records' layouts are guest_map.h's T2ANODE_*,
// T2ACHAN_* and T2AKEY_*.  Main thread only.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

// Reads one node's channels and keys from the open guest file (positioned
// just after the node's 100 bytes, which `node_record` holds): the node,
// its three channels and key arrays go into new pool blocks named by the
// node slot word, the three channel slot words and the three key-array slot
// words.  A key count is cut to the keys the file still holds; when the
// pool cannot give a block the node is dropped (every slot word 0) and the
// file is still moved past it.  Blocks the slot words named before are
// given back first.
void t2g_anim_load(GuestAddr node_slot, GuestAddr channel_slots, GuestAddr key_slots, GuestAddr node_record,
                   GuestAddr file);
// Moves the file past one node's channels and keys without keeping them.
void t2g_anim_skip(GuestAddr file);
// Ends the reading of a scene file's node records: a file that held no
// whole record, or that ended inside one, is said with its name.  `nodes`
// the records read, `got` the bytes the last read gave.
void t2g_anim_nodes_end(GuestAddr file, int nodes, int got);

// Evaluates the chain from `node` at scene time t (clamped to 0..1) into
// the node used, which is returned (0 for node 0).
GuestAddr t2g_anim_node_eval(GuestAddr node, double t);
// Evaluates one channel at local time s into its value and slope words.
void t2g_curve_eval(GuestAddr channel, double s);

// The decimal number at a node's name +6 (the camera's or car's number),
// -1 when there is none.
int32_t t2g_anim_node_number(GuestAddr node_record);
// The first key's value of channel k of a node, 0 when the node or the
// channel has none.
float t2g_anim_first_value(GuestAddr node, int k);
