#!/usr/bin/env bash
# The resets check itself, on small trees: what it must report (a module's
# reset that no table lists, an entry naming no reset, one listed twice or in
# another folder's table, a folder's table that src/run_reset.cpp leaves out
# or a list entry that is no table) and what it must let pass (declarations,
# a table spread over lines with comments).
set -u
check=${1:-$(dirname "$0")/../../scripts/check-resets}
. "$(dirname "$0")/tree_check.sh"

# A tree: folders low and top with one module each, and their tables.
make_tree() {
    rm -rf "$work/t"
    mkdir -p "$work/t/src"/{low,top}
    printf 'void a_reset_run();\n' > "$work/t/src/low/a.h"
    printf '#include "low/a.h"\nvoid a_reset_run() { }\n' > "$work/t/src/low/a.cpp"
    printf 'void b_reset_run() {\n}\n' > "$work/t/src/top/b.cpp"
    cat > "$work/t/src/low/low_reset.cpp" <<'SRC'
static void (*const k_resets[])() = {
    a_reset_run,  // the only one
};
void low_reset_all() { for (auto r : k_resets) r(); }
SRC
    cat > "$work/t/src/top/top_reset.cpp" <<'SRC'
static void (*const k_resets[])() = {b_reset_run};
void top_reset_all() { for (auto r : k_resets) r(); }
SRC
    cat > "$work/t/src/run_reset.cpp" <<'SRC'
static void (*const k_folder_resets[])() = {
    low_reset_all, top_reset_all,
};
void run_reset_all() { for (auto r : k_folder_resets) r(); }
SRC
}

make_tree
expect "a clean tree" 0 ""

make_tree
printf 'void c_reset_run() { }\n' >> "$work/t/src/top/b.cpp"
expect "a reset no table lists" 1 "src/top/b.cpp:3: c_reset_run is in no reset table (its folder's <name>_reset.cpp)"

make_tree
printf '#pragma once\nstatic inline void d_reset_run() { }\n' > "$work/t/src/low/d.h"
expect "a reset defined in a header" 1 "src/low/d.h:2: d_reset_run is in no reset table (its folder's <name>_reset.cpp)"

make_tree
sed -i 's/{b_reset_run}/{b_reset_run, gone_reset_run}/' "$work/t/src/top/top_reset.cpp"
expect "an entry naming no reset" 1 "src/top/top_reset.cpp:1: gone_reset_run is listed but is no *_reset_run function of src/"

make_tree
sed -i 's/{b_reset_run}/{b_reset_run, a_reset_run}/' "$work/t/src/top/top_reset.cpp"
expect "an entry of another folder, listed twice" 1 "src/top/top_reset.cpp:1: a_reset_run is listed again (first in src/low/low_reset.cpp:2)
src/top/top_reset.cpp:1: a_reset_run is listed in the table of top but belongs to low"

make_tree
sed -i 's/ top_reset_all,//' "$work/t/src/run_reset.cpp"
expect "a table the list leaves out" 1 "src/top/top_reset.cpp: top_reset_all is not listed in src/run_reset.cpp"

make_tree
sed -i 's/ top_reset_all,/ top_reset_all, b_reset_run,/' "$work/t/src/run_reset.cpp"
expect "a list entry that is no table" 1 "src/run_reset.cpp:2: b_reset_run is listed but is no folder's table (<name>_reset.cpp defining it)"

make_tree
rm "$work/t/src/run_reset.cpp"
expect "no list at all" 2 "check-resets: no src/run_reset.cpp in $work/t"

finish
