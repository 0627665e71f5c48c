#!/usr/bin/env bash
# Runs a window script and checks its screenshot: run_window_test.sh LIFTPARK PNG_CHECK SCRIPT SHOT W H.
# Exits 77 (ctest's skip) when neither a display nor the offscreen video driver can give a window.
set -u
liftpark=$1 png_check=$2 script=$3 shot=$4 width=$5 height=$6
rm -f "$shot"
"$liftpark" --window --script "$script"
code=$?
if [ "$code" -eq 77 ]; then
  echo "window test skipped: no display and no offscreen video driver"
  exit 77
fi
[ "$code" -eq 0 ] || exit "$code"
exec "$png_check" "$shot" "$width" "$height"
