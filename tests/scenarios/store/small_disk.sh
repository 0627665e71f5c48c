#!/usr/bin/env bash
# The game on a data directory whose disk is full: small_disk.sh LIFTPARK SCRIPTS WORK.
# A full disk at start is a start-up error that leaves the store as it was; a disk that fills during a
# script run fails the run at the first change that cannot be saved, naming its key. The data directory is a
# 1 MiB tmpfs in a mount namespace of this test's own; exits 77 (ctest's skip) where none can be mounted.
set -u
liftpark=$1 scripts=$2 work=$3
if [ "${LP_SMALL_DISK_INSIDE:-}" != 1 ]; then
  mkdir -p "$work"
  for how in "-m" "-r -m"; do
    # shellcheck disable=SC2086
    if unshare $how --propagation private true 2>/dev/null; then
      LP_SMALL_DISK_INSIDE=1 exec unshare $how --propagation private "$0" "$@"
    fi
  done
  echo "small disk test skipped: no mount namespace can be had here"
  exit 77
fi

dir=$work/data
mkdir -p "$dir"
if ! mount -t tmpfs -o size=1024k tmpfs "$dir" 2>/dev/null; then
  echo "small disk test skipped: no tmpfs can be mounted here"
  exit 77
fi
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# Fills the disk, leaving KIB KiB free (0: none).
fill() {
  rm -f "$dir/filler" "$dir/reserve"
  [ "$1" -gt 0 ] && head -c "$(($1 * 1024))" /dev/zero >"$dir/reserve"
  cat /dev/zero >"$dir/filler" 2>/dev/null
  rm -f "$dir/reserve"
}
# Runs the game; its exit code in $code and its output in $out.
play() {
  out=$("$liftpark" --data-dir "$dir" "$@" 2>&1)
  code=$?
  echo "$out" | grep -v "LOG ERROR" | tail -n 5
}
state() { (cd "$dir" && ls -A | grep -v '^filler$' && md5sum settings.db); }

play --script "$scripts/seed.lps"
[ "$code" -eq 0 ] || fail "the seed run exited $code"

# Full at start: a named error, and the store as it was.
fill 0
before=$(state)
play --script "$scripts/check.lps"
[ "$code" -eq 1 ] || fail "the run on a full disk exited $code, not 1"
echo "$out" | grep -q "no space left in $dir" || fail "the run on a full disk does not say 'no space left in $dir'"
[ "$(state)" = "$before" ] || fail "the store changed: $(state)"

# Full during the run: the run fails at the change that could not be saved, naming its key.
fill 160
play --script "$scripts/fill.lps"
[ "$code" -eq 1 ] || fail "the run that filled the disk exited $code, not 1"
echo "$out" | grep -Eq "fill.lps:[0-9]+: pref set level\.[0-9]+ int [0-9]+: could not save key 'level\.[0-9]+' in $dir/settings.db: disk full" ||
  fail "the run that filled the disk does not name the key it could not save"
echo "$out" | grep -q "level.199 =" && fail "the run went on past the change that could not be saved"

rm -f "$dir/filler"
play --script "$scripts/check.lps"
[ "$code" -eq 0 ] || fail "the progress stored before the disk filled is not all there"
umount "$dir"
[ "$failures" -eq 0 ]
