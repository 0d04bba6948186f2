#!/usr/bin/env bash
# The fronts check itself, on small trees: what it must report (a header
# behind the front, also with spaces in the directive and in nested folders
# of the reaching folder; a rule naming a folder or a front header that is
# not there; a rule without headers) and what it must let pass (the front
# headers, other folders' headers, files of folders the rule does not name).
set -u
check=${1:-$(dirname "$0")/../../scripts/check-fronts}
. "$(dirname "$0")/tree_check.sh"

# A tree: top reaches seq/race through front.h; low is reached freely.
make_tree() {
    rm -rf "$work/t"
    mkdir -p "$work/t/src"/{low,seq/race,top/sub,other}
    cat > "$work/t/src/FRONTS" <<'RULES'
# from to headers
top  seq/race  front.h   # the front
RULES
    echo '#pragma once' > "$work/t/src/seq/race/front.h"
    echo '#pragma once' > "$work/t/src/seq/race/inner.h"
    echo '#pragma once' > "$work/t/src/low/low.h"
    printf '#include "seq/race/front.h"\n#include "low/low.h"\n#include <vector>\n' > "$work/t/src/top/a.cpp"
    printf '#include "seq/race/inner.h"\n' > "$work/t/src/other/o.cpp"
    printf '#include "front.h"\n#include "inner.h"\n' > "$work/t/src/seq/race/inner.cpp"
}

make_tree
expect "a clean tree" 0 ""

make_tree
printf '#pragma once\n\n#include "seq/race/inner.h"\n' > "$work/t/src/top/b.h"
expect "a header behind the front" 1 "src/top/b.h:3: top includes seq/race/inner.h; it reaches seq/race through front.h alone"

make_tree
printf '  #  include  "seq/race/inner.h"\n' > "$work/t/src/top/sub/spaced.cpp"
expect "spaces, in a nested folder" 1 "src/top/sub/spaced.cpp:1: top includes seq/race/inner.h; it reaches seq/race through front.h alone"

make_tree
echo 'top seq/race front.h gone.h' > "$work/t/src/FRONTS"
expect "a front header that is missing" 1 "FRONTS: seq/race/gone.h is named but not there"

make_tree
echo 'nowhere seq/race front.h' >> "$work/t/src/FRONTS"
expect "a folder that is missing" 1 "FRONTS: nowhere is named but src/nowhere is not there"

make_tree
echo 'top seq/race' >> "$work/t/src/FRONTS"
expect "a rule without headers" 1 'FRONTS: "top seq/race" is not FROM TO HEADER...'

make_tree
echo '# nothing' > "$work/t/src/FRONTS"
expect "no rule at all" 2 "check-fronts: $work/t/src/FRONTS holds no rule"

finish
