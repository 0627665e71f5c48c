#!/usr/bin/env bash
# Runs a window script over a content folder and checks that screenshots come in matching pairs:
# run_window_pairs.sh LIFTPARK PNG_CHECK CONTENT SCRIPT A1 B1 [A2 B2 ...].
# Exits 77 (ctest's skip) when neither a display nor the offscreen video driver can give a window.
set -u
liftpark=$1 png_check=$2 content=$3 script=$4
shift 4
rm -f "$@"
"$liftpark" --content "$content" --window --script "$script"
code=$?
if [ "$code" -eq 77 ]; then
  echo "window test skipped: no display and no offscreen video driver"
  exit 77
fi
[ "$code" -eq 0 ] || exit "$code"
status=0
while [ "$#" -ge 2 ]; do
  "$png_check" --same "$1" "$2" || status=1
  shift 2
done
exit "$status"
