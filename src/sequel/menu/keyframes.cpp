// Keyframe animation: loading a node with its channels and keys, and its
// evaluation along cubic curves.
#include "sequel/menu/keyframes.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "sequel/menu/resources.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/files.h"

namespace {

// A chain is at most this long (the scenes chain ten camera nodes).
constexpr int kChainMost = 64;

GuestAddr channel_word(GuestAddr node, int k) { return t2_addr(node, T2ANODE_CHANNELS) + 4 * (GuestAddr)k; }
double key_time(GuestAddr key) { return t2_get(key, T2AKEY_TIME); }
GuestAddr key_next(GuestAddr key) { return t2_get(key, T2AKEY_NEXT); }

// The bytes the open file still holds.
uint32_t bytes_left(GuestAddr file) {
    const int64_t left = (int64_t)t2_get(file, T2FILE_SIZE) - (int64_t)t2_get(file, T2FILE_POS);
    return left > 0 ? (uint32_t)left : 0;
}

// The key count of a channel record just read, cut to the keys the file
// still holds (a count the file cannot back would have the pool give a
// block for keys that are not there).
uint32_t keys_in_file(GuestAddr channel, GuestAddr file) {
    const int32_t n = t2_get(channel, T2ACHAN_COUNT);
    const uint32_t held = bytes_left(file) / T2_ANIM_KEY_SIZE;
    if (n < 0 || (uint32_t)n > held) {
        std::fprintf(stderr, "tarvok 2: a keyframe channel claims %d keys, the file holds %u (%s)\n", n, held,
                     t2_file_name(file));
        return n < 0 ? 0 : held;
    }
    return (uint32_t)n;
}

void skip_bytes(GuestAddr file, uint64_t n) {
    const uint64_t to = (uint64_t)(uint32_t)t2_get(file, T2FILE_POS) + n;
    t2_file_seek(file, to > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)to);
}

void give(GuestAddr a) {
    if (t2m_in_pool(a)) t2_pool_free(a);
}

// The blocks a node's slot words name go back to the pool; the words are 0.
void give_slots(GuestAddr node_slot, GuestAddr channel_slots, GuestAddr key_slots) {
    give(t2_rd_u32(node_slot));
    t2_wr_u32(node_slot, 0);
    for (GuestAddr k = 0; k < 3; k++) {
        give(t2_rd_u32(channel_slots + 4 * k));
        give(t2_rd_u32(key_slots + 4 * k));
        t2_wr_u32(channel_slots + 4 * k, 0);
        t2_wr_u32(key_slots + 4 * k, 0);
    }
}

void preset_channel(GuestAddr c) {
    for (T2Field<int32_t> w : {T2ACHAN_UNUSED_0, T2ACHAN_UNUSED_4, T2ACHAN_UNUSED_16, T2ACHAN_UNUSED_40}) t2_set(c, w, 0);
    t2_set(c, T2ACHAN_FIRST, 0);
    t2_set(c, T2ACHAN_LAST, 0);
    t2_set(c, T2ACHAN_COUNT, 0);
    t2_set(c, T2ACHAN_UNUSED_32, 1);
    t2_set(c, T2ACHAN_UNUSED_36, 1);
    t2_set(c, T2ACHAN_UNUSED_44, 2);
}

// Links key `key` into the channel's time-ordered list: after the keys of
// a time at or below its own, so that keys of equal times keep file order.
void link_key(GuestAddr channel, GuestAddr key) {
    const int32_t count = t2_get(channel, T2ACHAN_COUNT);
    const GuestAddr first = t2_get(channel, T2ACHAN_FIRST), last = t2_get(channel, T2ACHAN_LAST);
    const double t = key_time(key);
    if (count == 0 || !first || !last) {
        t2_set(key, T2AKEY_PREV, 0);
        t2_set(key, T2AKEY_NEXT, 0);
        t2_set(channel, T2ACHAN_FIRST, key);
        t2_set(channel, T2ACHAN_LAST, key);
    } else if (t < key_time(first)) {
        t2_set(key, T2AKEY_PREV, 0);
        t2_set(key, T2AKEY_NEXT, first);
        t2_set(first, T2AKEY_PREV, key);
        t2_set(channel, T2ACHAN_FIRST, key);
    } else {
        GuestAddr after = first;  // the key it goes behind
        GuestAddr k = key_next(first);
        for (int32_t n = 0; k && n < count && !(t < key_time(k)); n++) {
            after = k;
            k = key_next(k);
        }
        t2_set(key, T2AKEY_PREV, after);
        t2_set(key, T2AKEY_NEXT, k);
        t2_set(after, T2AKEY_NEXT, key);
        if (k) t2_set(k, T2AKEY_PREV, key);
        else t2_set(channel, T2ACHAN_LAST, key);
    }
    t2_set(channel, T2ACHAN_COUNT, count + 1);
}

void hold(GuestAddr channel, double value) {
    t2_set(channel, T2ACHAN_VALUE, value);
    t2_set(channel, T2ACHAN_SLOPE, 0.0);
}

float f32(double v) { return t2_round_f32(v); }

// Moves the file past n channel records and their keys.
void skip_channels(GuestAddr file, int n) {
    T2ScratchFrame frame(T2_ANIM_CHANNEL_SIZE);
    for (int k = 0; k < n; k++) {
        t2_set(frame.addr, T2ACHAN_COUNT, 0);
        t2_file_read(file, frame.addr, (int)T2_ANIM_CHANNEL_SIZE);
        skip_bytes(file, (uint64_t)keys_in_file(frame.addr, file) * T2_ANIM_KEY_SIZE);
    }
}

}  // namespace

void t2g_anim_skip(GuestAddr file) { skip_channels(file, 3); }

void t2g_anim_nodes_end(GuestAddr file, int nodes, int got) {
    const char *name = t2_file_name(file);
    if (nodes == 0) {
        std::fprintf(stderr, "menu: %s holds no whole node record (%d bytes); none of its scene is shown\n", name,
                     t2_get(file, T2FILE_SIZE));
    } else if (got > 0) {
        std::fprintf(stderr, "menu: %s is cut short in its node record %d (%d of %u bytes); it is left out\n", name,
                     nodes + 1, got, T2_ANIM_NODE_SIZE);
    }
}

void t2g_anim_load(GuestAddr node_slot, GuestAddr channel_slots, GuestAddr key_slots, GuestAddr node_record,
                   GuestAddr file) {
    give_slots(node_slot, channel_slots, key_slots);
    const GuestAddr node = t2_pool_alloc(T2_ANIM_NODE_SIZE);
    if (!node) {
        std::fprintf(stderr, "tarvok 2: no room for a keyframe node; it is left out\n");
        t2g_anim_skip(file);
        return;
    }
    t2_wr_u32(node_slot, node);
    t2_guest_copy(node, node_record, T2_ANIM_NODE_SIZE);
    // Only the scene chains nodes; a next word from the file names nothing here.
    t2_set(node, T2ANODE_NEXT, 0);
    bool dropped = false;
    for (int k = 0; k < 3; k++) {
        const GuestAddr cslot = channel_slots + 4 * (GuestAddr)k, kslot = key_slots + 4 * (GuestAddr)k;
        const GuestAddr channel = t2_pool_alloc(T2_ANIM_CHANNEL_SIZE);
        if (!channel) {
            dropped = true;
            skip_channels(file, 3 - k);
            break;
        }
        t2_wr_u32(cslot, channel);
        t2_wr_u32(channel_word(node, k), channel);
        preset_channel(channel);
        t2_file_read(file, channel, (int)T2_ANIM_CHANNEL_SIZE);
        const uint32_t n = keys_in_file(channel, file);
        const GuestAddr keys = t2_pool_alloc(n ? n * T2_ANIM_KEY_SIZE : 16);
        if (!keys) {
            dropped = true;
            skip_bytes(file, (uint64_t)n * T2_ANIM_KEY_SIZE);
            skip_channels(file, 2 - k);
            break;
        }
        t2_wr_u32(kslot, keys);
        t2_file_read(file, keys, (int)(n * T2_ANIM_KEY_SIZE));
        t2_set(channel, T2ACHAN_COUNT, 0);
        t2_set(channel, T2ACHAN_FIRST, 0);
        t2_set(channel, T2ACHAN_LAST, 0);
        for (uint32_t i = 0; i < n; i++) link_key(channel, keys + T2_ANIM_KEY_SIZE * i);
    }
    if (dropped) {
        std::fprintf(stderr, "tarvok 2: no room for a keyframe node; it is left out\n");
        give_slots(node_slot, channel_slots, key_slots);
    }
}

void t2g_curve_eval(GuestAddr channel, double s) {
    const GuestAddr first = t2_get(channel, T2ACHAN_FIRST), last = t2_get(channel, T2ACHAN_LAST);
    if (!first || !last) return;
    const double tf = key_time(first), te = key_time(last);
    double u = tf;
    if (tf <= s && s < te) u = s;
    else if (s >= te) u = f32(te - (double)0.001f);
    // The segment's end key: the first key after the first one whose time
    // is above u.  A channel of one key, or a walk that finds no end, holds
    // the key it stopped on.
    const int32_t count = t2_get(channel, T2ACHAN_COUNT);
    GuestAddr a = first, b = key_next(first);
    for (int32_t n = 0; b && n < count && u >= key_time(b); n++) {
        a = b;
        b = key_next(b);
    }
    if (!b) {
        hold(channel, t2_get(a, T2AKEY_VALUE));
        return;
    }
    if (t2_get(a, T2AKEY_KIND) != T2AKEY_CUBIC) {
        std::fputs("\nIllegal interpolation", stderr);
        t2_set_error_word(1);
        if (t2_menu_is_live()) t2_menu_exit();
        return;
    }
    const double ta = key_time(a), va = t2_get(a, T2AKEY_VALUE), vb = t2_get(b, T2AKEY_VALUE);
    const double ma = t2_get(a, T2AKEY_OUT), mb = t2_get(b, T2AKEY_IN);
    // Each quantity is a single-precision float, as the routine keeps them.
    const double d = f32(key_time(b) - ta);
    const double h = f32(d * (1.0 / 3.0));
    // Two keys of one time (or times that are not numbers) have no curve
    // between them: the start key's value holds.
    if (!(d > 0.0) || !(h > 0.0) || !std::isfinite(d)) {
        hold(channel, va);
        return;
    }
    const double x = f32((u - ta) / d);
    const double p1 = f32(va + ma * h), p2 = f32(vb - mb * h);
    const double c1 = f32(3.0 * p1 - 3.0 * va);
    const double c2 = f32(3.0 * va - 6.0 * p1 + 3.0 * p2);
    const double c3 = f32(3.0 * p1 - 3.0 * p2 + vb - va);
    t2_set(channel, T2ACHAN_VALUE, va + x * (c1 + x * (c2 + c3 * x)));
    t2_set(channel, T2ACHAN_SLOPE, (c1 + x * (2.0 * c2 + 3.0 * c3 * x)) / h);
}

GuestAddr t2g_anim_node_eval(GuestAddr node, double t) {
    if (!node) return 0;
    if (!(t >= 0.0)) t = 0.0;
    if (t > 1.0) t = 1.0;
    for (int n = 0; n < kChainMost; n++) {
        const GuestAddr next = t2_get(node, T2ANODE_NEXT);
        if (!next || t < t2_get(node, T2ANODE_END)) break;
        node = next;
    }
    const double start = t2_get(node, T2ANODE_START), end = t2_get(node, T2ANODE_END);
    const double span = end - start;
    // An empty span has no local time: before it the node is at its start,
    // from its end on at its end.
    const double s = span != 0.0 && std::isfinite(span) ? f32((t - start) / span) : (t >= end ? 1.0 : 0.0);
    double sum = 0.0;
    for (int k = 0; k < 3; k++) {
        const GuestAddr c = t2_rd_u32(channel_word(node, k));
        if (!c) continue;
        if (t2_get(c, T2ACHAN_COUNT) >= 1) t2g_curve_eval(c, s);
        const double slope = t2_get(c, T2ACHAN_SLOPE);
        t2_set(node, T2ANODE_VALUE, (GuestAddr)k, t2_get(c, T2ACHAN_VALUE));
        t2_set(node, T2ANODE_DIRECTION, (GuestAddr)k, slope);
        sum += slope * slope;
    }
    const double length = f32(std::sqrt(sum));
    for (GuestAddr k = 0; k < 3; k++) {
        const GuestAddr w = t2_addr(node, T2ANODE_DIRECTION) + 4 * k;
        t2_wr_f32(w, length != 0.0 ? t2_rd_f32(w) * (1.0 / length) : 0.0);
    }
    return node;
}

int32_t t2g_anim_node_number(GuestAddr node_record) {
    char text[T2ANODE_NAME_SIZE];
    t2_guest_string(t2_addr(node_record, T2ANODE_NAME), text, sizeof text);
    const char *p = text + (T2ANODE_NUMBER.off - T2ANODE_NAME.off);
    for (const char *c = text; c < p; c++)
        if (*c == 0) return -1;  // the name ends before its number
    if (*p < '0' || *p > '9') return -1;
    int32_t n = 0;
    for (int i = 0; i < 6 && *p >= '0' && *p <= '9'; i++, p++) n = 10 * n + (*p - '0');
    return n;
}

float t2g_anim_first_value(GuestAddr node, int k) {
    if (!node || k < 0 || k > 2) return 0.0f;
    const GuestAddr c = t2_rd_u32(channel_word(node, k));
    const GuestAddr first = c ? t2_get(c, T2ACHAN_FIRST) : 0;
    return first ? (float)t2_get(first, T2AKEY_VALUE) : 0.0f;
}
