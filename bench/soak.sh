#!/usr/bin/env bash
# The soak: many consecutive whole drives of one level by the built-in driver in one profile.
#
#   bench/soak.sh [DRIVES] [LEVEL]     # default 1000 drives of level 0, with build/locopilot
#
# Every drive is a start of the program as a player makes it. Checked and reported:
#   - money is continuous: each drive starts from the balance the one before it ended with;
#   - the save file does not grow, nor the program's peak memory, nor the time a drive takes
#     (medians of the first and the last tenth of the drives, and their ratio).
# One line per drive goes to soak.csv in the folder it is run from (drive, seconds, peak KB,
# save bytes, coins before, coins after). Status 1 when a drive does not complete, money
# jumps, or the last tenth's median exceeds the first's by more than 10 % (memory, save file)
# or 50 % (time; the machine is shared). The profile is a temporary folder of its own.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
drives="${1:-1000}"
level="${2:-0}"
exe="${LP_SOAK_EXE:-$root/build/locopilot}"
[ -x "$exe" ] || { echo "bench/soak.sh: no program at $exe (build first: scripts/build build)" >&2; exit 2; }
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
csv="$PWD/soak.csv"
echo "drive,seconds,peak_kb,save_bytes,coins_before,coins_after" >"$csv"

field() { grep -o "\"$1\":-\?[0-9]*" <<<"$2" | head -1 | cut -d: -f2; }
status=0
prev=""
for ((i = 1; i <= drives; i++)); do
  rc=0
  line="$(/usr/bin/time -f '%e %M' -o "$profile/.time" "$exe" drive --level "$level" --autopilot --json \
    --profile "$profile/p" 2>"$profile/.err")" || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "drive $i did not complete (status $rc):" >&2
    cat "$profile/.err" >&2
    exit 1
  fi
  read -r secs kb <"$profile/.time"
  before="$(field coinsBefore "$line")"
  after="$(field coinsAfter "$line")"
  bytes="$(stat -c %s "$profile/p/prefs.json")"
  if [ -n "$prev" ] && [ "$before" != "$prev" ]; then
    echo "drive $i: money is not continuous: started from $before, the drive before ended with $prev" >&2
    status=1
  fi
  prev="$after"
  echo "$i,$secs,$kb,$bytes,$before,$after" >>"$csv"
  ((i % 100 == 0)) && echo "… $i drives, $after coins" >&2
done

# Medians of the first and last tenth of the drives, per column; the ratio last / first.
awk -F, -v n="$drives" -v st="$status" '
  function median(a, k,    i, j, t) {
    for (i = 2; i <= k; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return (k % 2) ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
  }
  NR > 1 {
    d = $1; tenth = int(n / 10); if (tenth < 1) tenth = 1
    if (d <= tenth) { f++; fs_[f] = $2; fk[f] = $3; fb[f] = $4 }
    if (d > n - tenth) { l++; ls[l] = $2; lk[l] = $3; lb[l] = $4 }
  }
  END {
    split("time per drive (s)|peak memory (KB)|save file (bytes)", name, "|")
    lim[1] = 1.5; lim[2] = 1.1; lim[3] = 1.1
    a1 = median(fs_, f); b1 = median(ls, l); a2 = median(fk, f); b2 = median(lk, l); a3 = median(fb, f); b3 = median(lb, l)
    first[1] = a1; last[1] = b1; first[2] = a2; last[2] = b2; first[3] = a3; last[3] = b3
    printf "%d drives; medians of the first and the last %d:\n", n, f
    for (i = 1; i <= 3; i++) {
      r = first[i] > 0 ? last[i] / first[i] : 1
      grew = (r > lim[i]) ? "  GREW" : ""
      printf "  %-20s first %10.3f   last %10.3f   ratio %.3f%s\n", name[i], first[i], last[i], r, grew
      if (grew != "") st = 1
    }
    exit st
  }' "$csv" || status=1
echo "money: $(sed -n 2p "$csv" | cut -d, -f5) coins before the first drive, $prev after the last"
exit "$status"
