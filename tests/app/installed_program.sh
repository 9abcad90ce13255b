#!/usr/bin/env bash
# The game runs from where it is installed: `cmake --install` into a fresh prefix, then the
# installed program, started from an unrelated folder with no content setting, finds the
# content installed beside it, checks it clean and drives level 0 to the end.
#   installed_program.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() {
  echo "FAIL: $*"
  exit 1
}
[ -x "$prefix/bin/locopilot" ] || fail "no $prefix/bin/locopilot"
[ -d "$prefix/share/locopilot/content/routes" ] || fail "no content in $prefix/share/locopilot/content"
[ ! -L "$prefix/share/locopilot/content" ] || fail "the installed content is a link into the source tree"
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
unset LOCOPILOT_CONTENT LOCOPILOT_LOG

out=$("$prefix/bin/locopilot" validate) || fail "validate exited $?: $out"
[ -z "$out" ] || fail "validate on clean content printed: $out"
out=$("$prefix/bin/locopilot" validate --verbose) || fail "validate --verbose exited $?"
case "$out" in
  *" in $(cd "$prefix" && pwd -P)/share/locopilot/content") ;;
  *) fail "validate read other content: $out" ;;
esac
out=$("$prefix/bin/locopilot" drive --level 0 --autopilot --json --profile "$work/profile") ||
  fail "drive exited $?: $out"
case "$out" in
  *'"result":"completed"'*) ;;
  *) fail "the drive did not complete: $out" ;;
esac
echo "installed program: content found beside it, level 0 completed"
