#!/usr/bin/env bash
# The writes check itself, on small trees: what it must report (each form of
# a write to another folder's global: an assignment through members and
# nested indices, a compound one, ++ and --, a non-const reference, a range
# loop and a pointer bound to it, a memset; in a header and in a nested
# folder; exceptions that are malformed, name no global or no folder, or
# that no write needs) and what it must let pass (reads, comparisons, const
# bindings, writes inside the owner's folder, a name that only begins like a
# global's, a write in a comment, one an exception lists).
set -u
check=${1:-$(dirname "$0")/../../scripts/check-writes}
. "$(dirname "$0")/tree_check.sh"

# A tree: low owns g_low (and g_lowest), top reads them; an empty WRITES.
make_tree() {
    rm -rf "$work/t"
    mkdir -p "$work/t/src"/{low,top,seq/menu}
    cat > "$work/t/src/low/low.h" <<'SRC'
#pragma once
struct Low { int a; int b[4]; int *p; };
extern Low g_low;
extern int g_lowest[8];
extern const int k_low_table[2];
extern "C" int c_function(int);
int low_set(int a);
SRC
    cat > "$work/t/src/low/low.cpp" <<'SRC'
#include "low/low.h"
Low g_low;
int g_lowest[8];
int low_set(int a) { g_low.a = a; g_lowest[0]++; return a; }
SRC
    cat > "$work/t/src/top/top.cpp" <<'SRC'
#include "low/low.h"
int g_low_count = 0;
int reads() {
    const Low &l = g_low;
    for (const int &v : g_low.b) g_low_count += v;
    if (g_low.a == 1 || g_low.b[g_lowest[0]] != 2 || g_low.a <= 3) return g_low.a;
    int x = g_low.a;  // g_low.a = 4 in a comment
    g_low_count = x + l.a;
    return low_set(x);
}
SRC
    echo '# no exceptions' > "$work/t/src/WRITES"
}

make_tree
expect "a clean tree" 0 ""

make_tree
cat >> "$work/t/src/top/top.cpp" <<'SRC'
void writes(int i) {
    g_low.b[g_lowest[i]] = 1;
    g_low . a += 2;
    ++g_lowest[i];
    g_low.a--;
    Low &l = g_low;
    int *p = &g_low.b[1];
    for (int &v : g_lowest) v = 0;
    std::memset(g_lowest, 0, sizeof g_lowest);
    memcpy(&g_low, p, sizeof l);
}
SRC
expect "each form of a write" 1 "src/top/top.cpp:12: top writes g_low.b[], which is low's; ask through a function of src/low/
src/top/top.cpp:13: top writes g_low.a, which is low's; ask through a function of src/low/
src/top/top.cpp:14: top writes g_lowest[], which is low's; ask through a function of src/low/
src/top/top.cpp:15: top writes g_low.a, which is low's; ask through a function of src/low/
src/top/top.cpp:16: top writes g_low, which is low's; ask through a function of src/low/
src/top/top.cpp:17: top writes g_low.b[], which is low's; ask through a function of src/low/
src/top/top.cpp:18: top writes g_lowest, which is low's; ask through a function of src/low/
src/top/top.cpp:19: top writes g_lowest[], which is low's; ask through a function of src/low/
src/top/top.cpp:20: top writes g_low, which is low's; ask through a function of src/low/"

make_tree
printf '#pragma once\n#include "low/low.h"\ninline void put(int v) { g_low.p[v] = v; }\n' > "$work/t/src/seq/menu/put.h"
expect "a write in a header of a nested folder" 1 "src/seq/menu/put.h:3: seq/menu writes g_low.p[], which is low's; ask through a function of src/low/"

make_tree
printf '#pragma once\nextern int g_menu_page;\n' > "$work/t/src/seq/menu/page.h"
printf '#include "seq/menu/page.h"\nvoid turn() { g_menu_page = 2; }\n' > "$work/t/src/top/turn.cpp"
printf '#include "seq/menu/page.h"\nint g_menu_page;\nvoid own() { g_menu_page = 1; }\n' > "$work/t/src/seq/menu/page.cpp"
expect "a global of a nested folder" 1 "src/top/turn.cpp:2: top writes g_menu_page, which is seq/menu's; ask through a function of src/seq/menu/"

make_tree
printf 'void pixels(int i) { g_low.p[i] = 0; g_low.p[i + 1] = 0; }\n' >> "$work/t/src/top/top.cpp"
cat > "$work/t/src/WRITES" <<'RULES'
# What the pointer points to is not low's state.
g_low.p[]  top seq/menu  : the buffer behind the pointer
RULES
expect "a write an exception lists" 0 ""

make_tree
printf 'void pixels(int i) { g_low.p = nullptr; g_low.b[i] = 0; }\n' >> "$work/t/src/top/top.cpp"
echo 'g_low.*[]  top  : what stands behind the members' > "$work/t/src/WRITES"
expect "an exception with a pattern covers only what it matches" 1 "src/top/top.cpp:11: top writes g_low.p, which is low's; ask through a function of src/low/"

make_tree
printf 'void both(int i) { g_low.a = i; g_lowest[i] = 0; }\n' >> "$work/t/src/top/top.cpp"
echo 'g_low*  top  : the whole record, and no other global that starts the same' > "$work/t/src/WRITES"
expect "an exception covers its own global alone" 1 "src/top/top.cpp:11: top writes g_lowest[], which is low's; ask through a function of src/low/"

make_tree
printf 'void pixels(int i) { g_low.p[i] = 0; }\n' >> "$work/t/src/top/top.cpp"
echo 'g_low.p[]  seq/menu  : another folder only' > "$work/t/src/WRITES"
expect "an exception for another folder" 1 "WRITES:1: g_low.p[] is written by none of seq/menu; the exception can go
src/top/top.cpp:11: top writes g_low.p[], which is low's; ask through a function of src/low/"

make_tree
cat > "$work/t/src/WRITES" <<'RULES'
g_low.a top
g_low.a top :
g_gone top : no such global
g_low.a nowhere : no such folder
RULES
expect "malformed and stale exceptions" 1 "WRITES:1: \"g_low.a top\" is not WHAT FOLDER... : REASON
WRITES:2: \"g_low.a top :\" is not WHAT FOLDER... : REASON
WRITES:3: g_gone is no global of src/
WRITES:4: g_low.a is written by none of nowhere; the exception can go
WRITES:4: nowhere is named but src/nowhere is not there"

make_tree
rm "$work/t/src/WRITES"
expect "no exceptions file" 2 "check-writes: no exceptions file $work/t/src/WRITES"

finish
