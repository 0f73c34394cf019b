#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan in build/fuzz and runs
# each for a bounded time (FUZZ_SECONDS, 60 by default), both at once, starting
# from the seed corpus in fuzz/corpus. Any finding fails the run; the inputs
# that caused it are left in build/fuzz/run-<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}

CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFUZZ=ON -DBUILD_TESTS=OFF -DBUILD_BENCHMARKS=OFF
cmake --build build/fuzz --parallel "$(nproc)" --target fuzz_textnumber fuzz_plotcommand

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

targets=(textnumber plotcommand)
pids=()
for target in "${targets[@]}"; do
    run="build/fuzz/run-$target"
    rm -rf "$run"
    mkdir -p "$run/corpus"
    cp fuzz/corpus/"$target"/* "$run/corpus/"
    (cd "$run" && exec "../fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 \
        -timeout=20 -print_final_stats=1 corpus >log 2>&1) &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    log="build/fuzz/run-$target/log"
    if wait "${pids[$i]}"; then
        echo "fuzz_$target: $(grep -o 'number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*') inputs, no finding"
    else
        failed=1
        echo "fuzz_$target: FINDING" >&2
        tail -n 60 "$log" >&2
    fi
done
exit "$failed"
