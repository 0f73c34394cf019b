#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang, ASan and UBSan in build/fuzz and runs
# them side by side for a bounded time (FUZZ_SECONDS, 60 by default), each from
# its seed corpus in fuzz/corpus/<target> and with the dictionary
# fuzz/<target>.dict where there is one. The plot command runs twice: on a
# device pixel ratio of 1 and of 1.5. Prints each run's executions per second
# and the coverage it reached; any finding fails the run, and the inputs that
# caused it are left in build/fuzz/run-<name>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}

CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFUZZ=ON -DBUILD_TESTS=OFF -DBUILD_BENCHMARKS=OFF
cmake --build build/fuzz --parallel "$(nproc)" --target fuzz_textnumber fuzz_plotcommand fuzz_commandline fuzz_thyristor

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

# name, target, QT_SCALE_FACTOR
runs=(
    "textnumber textnumber 1"
    "plotcommand plotcommand 1"
    "plotcommand-1.5 plotcommand 1.5"
    "commandline commandline 1"
    "thyristor thyristor 1"
)
names=()
pids=()
for entry in "${runs[@]}"; do
    read -r name target scale <<<"$entry"
    run="build/fuzz/run-$name"
    rm -rf "$run"
    mkdir -p "$run/corpus"
    cp fuzz/corpus/"$target"/* "$run/corpus/"
    dictionary=()
    [ ! -f "fuzz/$target.dict" ] || dictionary=(-dict="$PWD/fuzz/$target.dict")
    (cd "$run" && QT_SCALE_FACTOR=$scale exec "../fuzz/fuzz_$target" -max_total_time="$seconds" \
        -max_len=4096 -timeout=20 -print_final_stats=1 "${dictionary[@]}" corpus >log 2>&1) &
    names+=("$name")
    pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
    name=${names[$i]}
    log="build/fuzz/run-$name/log"
    if wait "${pids[$i]}"; then
        count=$(grep -o 'number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$')
        rate=$(grep -o 'average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$')
        coverage=$(grep -o 'DONE .*cov: [0-9]* ft: [0-9]*' "$log" | grep -o 'cov: [0-9]* ft: [0-9]*')
        printf 'fuzz_%-16s %9s inputs, %6s/s, %s, no finding\n' "$name:" "$count" "$rate" "$coverage"
    else
        failed=1
        echo "fuzz_$name: FINDING" >&2
        tail -n 60 "$log" >&2
    fi
done
exit "$failed"
