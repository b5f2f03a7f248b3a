#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a few seconds from
# its checked-in corpus. Prints one summary line; fails on any crash.
#   POS_FUZZ_BUILD_DIR  build folder (default build-fuzz in the repository)
#   POS_FUZZ_SECONDS    run time per target (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${POS_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${POS_FUZZ_SECONDS:-5}
targets=(code_classification ini_file jet_dialect receipt_layout gbk_decimal csv_reader xlsx_reader)

mkdir -p "$dir"
if ! { cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_FUZZ=ON -DPOS_BUILD_UI=OFF \
        -DPOS_BUILD_BENCH=OFF &&
        cmake --build "$dir" -j "$(nproc)" --target "${targets[@]/%/_fuzz}"; } \
        >"$dir/fuzz-build.log" 2>&1; then
    tail -n 40 "$dir/fuzz-build.log" >&2
    echo "fuzz: the targets did not build (see $dir/fuzz-build.log)" >&2
    exit 1
fi

total_execs=0
crashes=0
for t in "${targets[@]}"; do
    work="$dir/fuzz-work/$t"
    artifacts="$dir/fuzz-artifacts"
    mkdir -p "$work" "$artifacts"
    extra=()
    # The statement translation is linear in the text's length, so it is fed
    # texts far longer than the station's own statements.
    [ "$t" = jet_dialect ] && extra=(-max_len=65536)
    log="$dir/fuzz-$t.log"
    # New inputs go to the work folder; the checked-in corpus is only read.
    if "$dir/fuzz/${t}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$t-" "${extra[@]}" \
        "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
        :
    else
        crashes=$((crashes + 1))
        echo "fuzz: $t failed; its input is in $artifacts, the log in $log:" >&2
        grep -E "ERROR|SUMMARY|Test unit|#[0-9]+ 0x" "$log" | head -n 30 >&2 || true
    fi
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    total_execs=$((total_execs + ${execs:-0}))
done

echo "fuzz: ${#targets[@]} targets, $total_execs execs, $crashes crashes"
[ "$crashes" -eq 0 ]
