# The harness of the source checks' own tests (check-layers, check-fronts,
# check-resets), sourced with $check set to the check to run: a scratch
# folder $work that each case builds a tree in under $work/t, `expect`, and
# `finish`.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect NAME STATUS EXPECTED-OUTPUT: the check on $work/t.
expect() {
    local name=$1 status=$2 want=$3 got rc
    got=$("$check" "$work/t" 2>&1)
    rc=$?
    if [ "$rc" -ne "$status" ] || [ "$got" != "$want" ]; then
        echo "FAIL $name: status $rc (want $status), output:"
        echo "$got"
        echo "want:"
        echo "$want"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

# Exits 1 when a case failed.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures case(s) failed"
        exit 1
    fi
    exit 0
}
