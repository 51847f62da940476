#!/usr/bin/env bash
# Installs what is missing, builds Korvena and runs every test: the unit and
# window tests, the layout and static analysis of the sources, all the tests
# again under AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer,
# a bounded fuzzing run, and the Debian package.
# Each stage sets every option it relies on, whatever an earlier build left in
# its folder, and a stage that finds no test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-deps.sh --test

echo "== Build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVENA_BUILD_UI=ON \
  -DKORVENA_BUILD_TESTS=ON -DKORVENA_BUILD_BENCHMARKS=ON -DKORVENA_BUILD_FUZZERS=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"

echo "== Format and static analysis"
# Every source as .clang-format lays it out, and the engine and the command
# line clean of the checks in .clang-tidy.
find engine cli ui python \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run --Werror
find engine cli -name '*.cpp' -not -path '*/tests/*' -not -path '*/bench/*' \
  -not -path '*/fuzz/*' -print0 | xargs -0 -n 1 -P "$jobs" clang-tidy -p build --quiet

echo "== Engine, command line and window under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVENA_BUILD_UI=ON \
  -DKORVENA_BUILD_TESTS=ON -DKORVENA_BUILD_BENCHMARKS=OFF -DKORVENA_BUILD_FUZZERS=OFF \
  -DCMAKE_CXX_FLAGS="-O1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake --build build-sanitize -j "$jobs"
# The real program under Xvfb runs in the main build only, and so does the
# Python package, whose module Debian's Python cannot load sanitised.
# Leaks of libraries themselves are listed in scripts/lsan-suppressions.txt.
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt" \
  ctest --test-dir build-sanitize --output-on-failure --no-tests=error \
  -j "$jobs" -LE 'xvfb|python'

echo "== Fuzzing the engine, the design file's reader and the signal's (${KORVENA_FUZZ_SECONDS:=30} s each)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVENA_BUILD_UI=OFF -DKORVENA_BUILD_TESTS=OFF -DKORVENA_BUILD_BENCHMARKS=OFF \
  -DKORVENA_BUILD_FUZZERS=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined"
cmake --build build-fuzz -j "$jobs" --target korvena_design_fuzzer korvena_design_file_fuzzer \
  korvena_signal_fuzzer
mkdir -p build-fuzz/corpus build-fuzz/corpus-design-file
build-fuzz/engine/fuzz/korvena_design_fuzzer -max_total_time="$KORVENA_FUZZ_SECONDS" \
  -timeout=10 -artifact_prefix=build-fuzz/ -print_final_stats=1 build-fuzz/corpus
# The design file's reader as long again, from the committed seeds.
build-fuzz/engine/fuzz/korvena_design_file_fuzzer -max_total_time="$KORVENA_FUZZ_SECONDS" \
  -timeout=10 -artifact_prefix=build-fuzz/ -print_final_stats=1 build-fuzz/corpus-design-file \
  engine/fuzz/corpus_design_file
# The reader of text signals and the filter, from nothing.
mkdir -p build-fuzz/corpus-signal
build-fuzz/engine/fuzz/korvena_signal_fuzzer -max_total_time="$KORVENA_FUZZ_SECONDS" \
  -timeout=10 -artifact_prefix=build-fuzz/ -print_final_stats=1 build-fuzz/corpus-signal

echo "== Debian package"
rm -rf build/package
cpack --config build/CPackConfig.cmake -B build/package
packaging/package_test.sh build/package/korvena_*_amd64.deb build/cli/korvena-report
