#!/usr/bin/env bash
# The layering check itself, on small trees: what it must report (an include
# that points up, also between nested folders and with spaces in the
# directive; a folder LAYERS does not list; a listed folder that is missing)
# and what it must let pass (includes down and within a layer, the files that
# assemble the program, headers of no listed folder).
set -u
check=${1:-$(dirname "$0")/../../scripts/check-layers}
. "$(dirname "$0")/tree_check.sh"

# A tree: low < mid_a mid_b (one layer) < seq/base < seq/top < top.
make_tree() {
    rm -rf "$work/t"
    mkdir -p "$work/t/src"/{low,mid_a,mid_b,seq/base,seq/top,top}
    cat > "$work/t/src/LAYERS" <<'EOF'
# bottom first
low
mid_a mid_b   # one layer
seq/base
seq/top
top
EOF
    echo '#pragma once' > "$work/t/src/low/low.h"
    printf '#include "low/low.h"\n#include <vector>\n#include "stb/stb_vorbis.h"\n' > "$work/t/src/mid_a/a.h"
    printf '#include "mid_a/a.h"\n' > "$work/t/src/mid_b/b.cpp"
    printf '#include "mid_b/b.h"\n' > "$work/t/src/mid_a/a.cpp"
    echo '#pragma once' > "$work/t/src/mid_b/b.h"
    printf '#include "seq/base/base.h"\n#include "low/low.h"\n' > "$work/t/src/seq/top/top.cpp"
    echo '#pragma once' > "$work/t/src/seq/base/base.h"
    printf '#include "seq/top/top.h"\n' > "$work/t/src/top/main_part.cpp"
    echo '#pragma once' > "$work/t/src/seq/top/top.h"
    printf '#include "top/everything.h"\n' > "$work/t/src/main.cpp"
}

make_tree
expect "a clean tree" 0 ""

make_tree
printf '#pragma once\n\n#include "mid_b/b.h"\n' > "$work/t/src/low/up.h"
expect "an include up" 1 "src/low/up.h:3: low includes mid_b/b.h, which stands above it"

make_tree
printf '  #  include  "top/x.h"\n' > "$work/t/src/mid_b/spaced.cpp"
expect "spaces in the directive" 1 "src/mid_b/spaced.cpp:1: mid_b includes top/x.h, which stands above it"

make_tree
printf '#include "seq/top/top.h"\n' > "$work/t/src/seq/base/nested.cpp"
expect "nested folders" 1 "src/seq/base/nested.cpp:1: seq/base includes seq/top/top.h, which stands above it"

make_tree
mkdir -p "$work/t/src/stray"
echo '#pragma once' > "$work/t/src/stray/s.h"
expect "a folder not listed" 1 "stray/s.h: its folder is not listed in LAYERS"

make_tree
echo 'gone' >> "$work/t/src/LAYERS"
expect "a listed folder that is missing" 1 "LAYERS: gone is listed but src/gone is not there"

make_tree
printf '#include "seq/top/top.h"\n#include "top/t.h"\n' > "$work/t/src/low/two.cpp"
expect "every include up, in order" 1 "src/low/two.cpp:1: low includes seq/top/top.h, which stands above it
src/low/two.cpp:2: low includes top/t.h, which stands above it"

finish
