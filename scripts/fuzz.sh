#!/usr/bin/env bash
# Fuzzes every reader of outside bytes with libFuzzer (clang, ASan and UBSan on).
#   scripts/fuzz.sh SECONDS [TARGET...]     each target SECONDS long, all at once
# Builds into build-fuzz/ (CBX_FUZZ_BUILD to change), seeds every target from the test
# fixtures (fuzz_seeds), keeps each target's growing corpus in build-fuzz/fuzz-work/, and
# prints the runs per target. Every input that makes a target fail is copied into
# tests/fixtures/fuzz/TARGET/, where the test suite replays it; the script then exits 1.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
build="${CBX_FUZZ_BUILD:-$root/build-fuzz}"
work="$build/fuzz-work"

CBX_PACKAGES_ONLY=1 source "$root/scripts/setup.sh"

if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DCBX_FUZZ=ON "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target fuzz_all --parallel "$(nproc)" | grep -v '^\[' || true

all=$(sed -n 's/^set(CBX_FUZZ_TARGETS \(.*\))$/\1/p' "$root/fuzz/CMakeLists.txt")
if (($#)); then targets=("$@"); else read -ra targets <<<"$all"; fi

rm -rf "$work/seeds"
"$build/fuzz/fuzz_seeds" "$root/tests/fixtures" "$work/seeds" >/dev/null

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Leaks inside system libraries are theirs (scripts/lsan.supp names them).
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}"
# The machine's cores shared out: each target runs in JOBS processes over one corpus
# (libFuzzer reloads what the others add).
jobs=${CBX_FUZZ_JOBS:-$(( $(nproc) / ${#targets[@]} ))}
((jobs >= 1)) || jobs=1
# The slowest targets get one process more while cores are left over.
spare=$(( $(nproc) - jobs * ${#targets[@]} ))
declare -A more=()
for t in world play; do
  if ((spare > 0)) && [[ " ${targets[*]} " == *" $t "* ]] && [ -z "${CBX_FUZZ_JOBS:-}" ]; then
    more[$t]=1
    spare=$((spare - 1))
  fi
done
for t in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz_$t" ] || { echo "no fuzz target $t (targets: $all)"; exit 2; }
  mkdir -p "$work/corpus/$t" "$work/findings/$t"
  rm -f "$work/findings/$t"/* "$work/$t".*.log
  for ((j = 1; j <= jobs + ${more[$t]:-0}; j++)); do
    # -timeout: an input that runs 10 s is a hang; -rss_limit_mb: runaway memory.
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/findings/$t/" \
        "$work/corpus/$t" "$work/seeds/$t" >"$work/$t.$j.log" 2>&1 &
  done
done
wait || true

failed=0
echo "$jobs process(es) per target${more[*]:+, one more for: ${!more[*]}}"
printf '%-8s %12s %8s %10s %14s  %s\n' target runs seconds runs/s "runs per hour" findings
for t in "${targets[@]}"; do
  runs=0
  took=1
  done=1
  for log in "$work/$t".*.log; do
    r=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    s=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
    runs=$((runs + ${r:-0}))
    ((${s:-0} > took)) && took=$s
    grep -q '^Done ' "$log" || done=0
  done
  found=0
  for f in "$work/findings/$t"/*; do
    [ -f "$f" ] || continue
    mkdir -p "$root/tests/fixtures/fuzz/$t"
    cp "$f" "$root/tests/fixtures/fuzz/$t/$(basename "$f")"
    found=$((found + 1))
  done
  printf '%-8s %12d %8d %10d %14d  %d\n' "$t" "$runs" "$took" $((runs / took)) $((runs * 3600 / took)) "$found"
  if ((found)) || ((!done)); then
    failed=1
    echo "  $t failed; its logs: $work/$t.*.log"
    cat "$work/$t".*.log | grep -m3 -E 'ERROR|runtime error|SUMMARY' | sed 's/^/    /' || true
  fi
done
if ((failed)); then
  echo "Inputs that failed were copied into tests/fixtures/fuzz/; the tests replay them."
  exit 1
fi
