#!/usr/bin/env bash
# Builds the fuzz preset (clang, AddressSanitizer, UBSan, libFuzzer) and runs every harness in
# fuzz/ for a fixed time, each from a scratch copy of its seeds and its committed regressions.
# Fails when a harness finds a crash, a leak, a timeout or an out-of-memory input; each such
# input is kept in the build folder's findings/<harness>/, outside the source tree, and with
# --save-regressions also copied to fuzz/regressions/<harness>/ to be committed, so that the
# ordinary tests replay it from then on.
#
# Usage: scripts/fuzz.sh [--save-regressions] [SECONDS]
#   --save-regressions       copy each finding into fuzz/regressions/<harness>/ as well
#   SECONDS                  time per harness (default PATHLOOM_FUZZ_SECONDS, else 60)
#   PATHLOOM_FUZZ_BUILD_DIR  build folder (default build/fuzz)
#   PATHLOOM_FUZZ_JOBS       harnesses run side by side (default the number of cores)
#   PATHLOOM_FUZZ_TIMEOUT    seconds one input may take (default 10: a hang never ends, while
#                            inputs full of paint commands take a second or so under the
#                            sanitizers and the fuzzer's tracing on a busy machine)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
root="$PATHLOOM_ROOT"
usage="usage: scripts/fuzz.sh [--save-regressions] [SECONDS]"
[ "$*" = --help ] && { echo "$usage"; exit 0; }
save_regressions=0
if [ "${1:-}" = "--save-regressions" ]; then
  save_regressions=1
  shift
fi
if [ "$#" -gt 1 ]; then
  pathloom_usage_error "$usage" "unexpected argument $2"
elif [[ "${1:-}" == -* ]]; then
  pathloom_usage_error "$usage" "unknown option $1"
fi
seconds="${1:-${PATHLOOM_FUZZ_SECONDS:-60}}"
build_dir="${PATHLOOM_FUZZ_BUILD_DIR:-$root/build/fuzz}"
jobs="${PATHLOOM_FUZZ_JOBS:-$(nproc)}"
timeout="${PATHLOOM_FUZZ_TIMEOUT:-10}"

if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  pathloom_usage_error "$usage" "SECONDS must be a whole number above 0, got '$seconds'"
fi
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  pathloom_usage_error "$usage" "PATHLOOM_FUZZ_JOBS must be a whole number above 0, got '$jobs'"
fi

cmake --preset fuzz -S "$root" -B "$build_dir"
cmake --build "$build_dir" -j"$(nproc)"

work="$build_dir/fuzz-runs"
findings_dir="$build_dir/findings"
rm -rf "$work"
mkdir -p "$work"

harnesses=()
for source in "$root"/fuzz/*_fuzz.cpp; do
  name="$(basename "$source" _fuzz.cpp)"
  harnesses+=("$name")
done

# One harness: its own corpus folder (seeds and regressions copied in, so the fuzzer's new inputs
# never land in the committed folders), its findings in artifacts/, its output in log.
run_harness() {
  local name="$1"
  local dir="$work/$name"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  if [ -d "$root/fuzz/corpus/$name" ]; then
    cp -r "$root/fuzz/corpus/$name/." "$dir/corpus/"
  fi
  if [ -d "$root/fuzz/regressions/$name" ]; then
    cp -r "$root/fuzz/regressions/$name/." "$dir/corpus/"
  fi
  local status=0
  "$build_dir/fuzz/${name}_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout="$timeout" \
    -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/" "$dir/corpus" > "$dir/log" 2>&1 || status=$?
  echo "$status" > "$dir/status"
}

running=0
for name in "${harnesses[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "fuzzing $name for $seconds s"
  run_harness "$name" &
  running=$((running + 1))
done
wait

failed=0
for name in "${harnesses[@]}"; do
  dir="$work/$name"
  status="$(cat "$dir/status" 2>/dev/null || echo "not run")"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)"
  findings=()
  for artifact in "$dir"/artifacts/crash-* "$dir"/artifacts/leak-* "$dir"/artifacts/timeout-* \
                  "$dir"/artifacts/oom-*; do
    [ -e "$artifact" ] && findings+=("$artifact")
  done
  if [ "$status" = 0 ] && [ "${#findings[@]}" -eq 0 ]; then
    echo "$name: ${runs:-?} inputs, no finding"
    continue
  fi
  failed=1
  echo "$name: FAILED (status $status) after ${runs:-?} inputs; the fuzzer's output:" >&2
  tail -n 60 "$dir/log" >&2
  if [ "${#findings[@]}" -gt 0 ]; then
    mkdir -p "$findings_dir/$name"
    for artifact in "${findings[@]}"; do
      cp "$artifact" "$findings_dir/$name/"
      if [ "$save_regressions" = 1 ]; then
        mkdir -p "$root/fuzz/regressions/$name"
        cp "$artifact" "$root/fuzz/regressions/$name/"
        echo "$name: saved fuzz/regressions/$name/$(basename "$artifact"): commit it with the" \
             "fix, the tests replay it" >&2
      else
        echo "$name: kept $findings_dir/$name/$(basename "$artifact"); copy it to" \
             "fuzz/regressions/$name/ (or run with --save-regressions) to commit it with the fix" >&2
      fi
    done
  else
    echo "$name: the fuzzer failed without leaving an input; see $dir/log" >&2
  fi
done
exit "$failed"
