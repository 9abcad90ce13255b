#!/usr/bin/env bash
# scripts/play and then scripts/test on one checkout: the test run still builds and runs the
# tests, and the headless demo of scripts/play (no display) leaves the player's save alone.
# The scripts run against stand-ins for cmake, ctest and dpkg-query that keep a build folder's
# options the way CMake's cache does: an option not given keeps the value it had.
#   play_then_test.sh SOURCE_DIR
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/checkout"
mkdir -p "$root" "$work/bin" "$work/data"
cp -r "$src/scripts" "$root/scripts"
log="$work/log"
: >"$log"

cat >"$work/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
printf 'install ok installed'
FAKE
cat >"$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
# Configure: -S SRC -B DIR [-DNAME=VALUE ...]; build: --build DIR ...
if [ "$1" = "--build" ]; then
  dir="$2"
  tests=$(grep -s '^LP_BUILD_TESTS=' "$dir/cache" | tail -1 | cut -d= -f2)
  echo "build $dir tests=${tests:-ON}" >>"$LP_FAKE_LOG"
  [ "${tests:-ON}" = "ON" ] && touch "$dir/tests-built"
  cat >"$dir/locopilot" <<'GAME'
#!/usr/bin/env bash
echo "locopilot $*" >>"$LP_FAKE_LOG"
while [ $# -gt 0 ]; do
  if [ "$1" = "--profile" ]; then echo "profile $2" >>"$LP_FAKE_LOG"; mkdir -p "$2"; touch "$2/prefs.json"; fi
  shift
done
GAME
  chmod +x "$dir/locopilot"
  exit 0
fi
dir=""
while [ $# -gt 0 ]; do
  case "$1" in
    -B) dir="$2"; shift ;;
    -D*) opts+=("${1#-D}") ;;
  esac
  shift
done
mkdir -p "$dir"
for o in "${opts[@]}"; do echo "$o" >>"$dir/cache"; done
echo "configure $dir ${opts[*]}" >>"$LP_FAKE_LOG"
FAKE
cat >"$work/bin/ctest" <<'FAKE'
#!/usr/bin/env bash
echo "ctest $PWD $*" >>"$LP_FAKE_LOG"
[ -e tests-built ] && exit 0
# No tests in this build: only --no-tests=error makes that a failure.
for a in "$@"; do [ "$a" = "--no-tests=error" ] && exit 8; done
exit 0
FAKE
chmod +x "$work/bin/"*

run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u CI -u LP_FUZZ_SECONDS PATH="$work/bin:$PATH" LP_FAKE_LOG="$log" \
    XDG_DATA_HOME="$work/data" HOME="$work/home" LP_SKIP_ASAN=1 LP_SKIP_WEB=1 "$@"
}
fail() {
  echo "FAIL: $*"
  echo "--- log:"
  cat "$log"
  exit 1
}

run "$root/scripts/play" >"$work/play.out" 2>&1 || fail "scripts/play exited $?"
grep -q "No display was found" "$work/play.out" || fail "scripts/play did not say there is no display"
grep -q "^locopilot drive --level 0 --autopilot" "$log" || fail "no headless drive"
profile=$(grep '^profile ' "$log" | tail -1 | cut -d' ' -f2- || true)
[ -n "$profile" ] || fail "the headless drive used the player's own profile"
case "$profile" in "$work/data"* | "$work/home"*) fail "the headless drive wrote into the player's data folder" ;; esac
[ ! -e "$profile" ] || fail "the throw-away profile $profile was left behind"
[ -z "$(ls -A "$work/data")" ] || fail "the player's data folder was written"

rm -f "$root/build/tests-built"
run "$root/scripts/test" >"$work/test.out" 2>&1 || fail "scripts/test exited $? after scripts/play"
grep -q "^build $root/build tests=ON" "$log" || fail "scripts/test built $root/build without its tests"
grep -q "^ctest $root/build .*--no-tests=error" "$log" || fail "ctest may pass with no tests"
echo "scripts/play then scripts/test: the tests were built and run"
