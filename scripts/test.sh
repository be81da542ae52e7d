#!/usr/bin/env bash
# Builds and runs every test, in the default and the sanitizer build. Ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
lipstick_ensure_packages

jobs=$(nproc 2>/dev/null || echo 2)
status=0
failed=()
unsteady=()
for preset in default asan; do
  echo "== $preset build =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
# Scenes and templates shipped with the game must load cleanly.
./build/default/lipstick --check-scenes
# Fuzzers for outside data (scene, template, material and animator files, input scripts, settings answers,
# downloaded pictures), for the dump's writer (stored values and log lines of any bytes) and for the painting package
# (random meshes, segments and brushes) each run a minute clean under the address and undefined-behaviour sanitizers.
echo "== fuzzers =="
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
for fuzzer in scene_fuzz dump_fuzz kroma_fuzz settings_answer_fuzz picture_fuzz; do
  corpus=build/fuzzers/corpus-$fuzzer
  mkdir -p "$corpus"
  seeds=()
  [ "$fuzzer" = scene_fuzz ] && seeds=(assets/scenes assets/templates assets/materials assets/animators docs/examples)
  [ "$fuzzer" = settings_answer_fuzz ] && seeds=(tools/fuzz/settings_answer_seeds)
  [ "$fuzzer" = picture_fuzz ] && seeds=(tools/fuzz/picture_seeds)
  if ASAN_OPTIONS=quarantine_size_mb=64:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build/fuzzers/$fuzzer" -max_total_time=60 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="build/fuzzers/$fuzzer-" "$corpus" "${seeds[@]}" >"build/fuzzers/$fuzzer.log" 2>&1; then
    echo "$fuzzer: clean, $(grep -m1 -o 'number_of_executed_units: *[0-9]*' "build/fuzzers/$fuzzer.log" | grep -o '[0-9]*$' || echo '?') runs"
  else
    echo "$fuzzer: FAILED, see build/fuzzers/$fuzzer.log and the crash input in build/fuzzers/" >&2
    tail -n 60 "build/fuzzers/$fuzzer.log" >&2
    status=1
    failed+=("fuzzer $fuzzer (build/fuzzers/$fuzzer.log)")
  fi
done
for preset in default asan; do
  echo "== $preset tests =="
  if ! ctest --preset "$preset" -j "$jobs"; then
    list="build/$preset/Testing/Temporary/LastTestsFailed.log"
    first=()
    [ -f "$list" ] && while read -r line; do first+=("${line#*:}"); done <"$list"
    # A test that fails once among hundreds of parallel window and process tests and passes when run again alone
    # is named at the end as unsteady, to be looked into; a test that fails twice fails the run.
    echo "== $preset tests: running the ${#first[@]} failed test(s) once more =="
    if [ "${#first[@]}" -gt 0 ] && ctest --preset "$preset" -j 2 --rerun-failed; then
      for name in "${first[@]}"; do unsteady+=("$preset test $name"); done
    else
      status=1
      if [ -f "$list" ]; then
        while read -r line; do failed+=("$preset test ${line#*:}"); done <"$list"
      else
        failed+=("$preset tests (CTest named none)")
      fi
    fi
  fi
done
# What failed, once more at the very end, where a log cut to its last lines still shows it.
if [ "${#unsteady[@]}" -gt 0 ]; then
  echo "== failed once, passed when run again =="
  printf '%s\n' "${unsteady[@]}"
fi
if [ "${#failed[@]}" -gt 0 ]; then
  echo "== failed =="
  printf '%s\n' "${failed[@]}"
fi
exit $status
