#!/usr/bin/env bash
# Checks the screen a player sees when a scene cannot be loaded: run_error_screen.sh LIFTPARK PNG_CHECK
# CONTENT DIR. The screenshot run of CONTENT's damaged gameplay scene (started directly: the start-up scene
# hands over to it only after the ad manager's 5 s, past the picture's second) must exit 1 naming the file,
# line and column on standard error, and still write its picture; that picture must show text and contrast
# where an empty scene drawn alone shows one colour. Exits 77 (ctest's skip) without a window.
set -u
liftpark=$1 png_check=$2 content=$3 dir=$4
mkdir -p "$dir"
error_shot=$dir/error_screen.png empty_shot=$dir/empty_start.png
rm -f "$error_shot" "$empty_shot"
"$liftpark" --content "$content" --data-dir "$dir/data_error" --scene GamePlay_ZR61 --screenshot "$error_shot" 2>"$dir/stderr.txt"
code=$?
cat "$dir/stderr.txt"
if [ "$code" -eq 77 ]; then
  echo "window test skipped: no display and no offscreen video driver"
  exit 77
fi
[ "$code" -eq 1 ] || { echo "exit code $code, expected 1"; exit 1; }
grep -q "scene 'GamePlay_ZR61' did not load (1 error): .*GamePlay_ZR61.json: line 3, column 54: syntax error" \
  "$dir/stderr.txt" || { echo "the error is not on standard error"; exit 1; }
[ -f "$error_shot" ] || { echo "no picture of the error screen"; exit 1; }
"$liftpark" --content "$content" --data-dir "$dir/data_empty" --scene Blank --screenshot "$empty_shot" || exit 1
# The empty scene alone is a single colour; over it the error screen's panel and text give contrast and the
# many shades of drawn letters.
measure() { "$png_check" "$1" 1280 720 2>&1 | sed -n 's/.*[:,] \([0-9]*\) colours, \(brightness \)\{0,1\}deviation \([0-9]*\).*/\1 \3/p'; }
read -r empty_colours _ <<<"$(measure "$empty_shot")"
read -r colours deviation <<<"$(measure "$error_shot")"
echo "empty start scene: $empty_colours colours; error screen: $colours colours, brightness deviation $deviation"
[ "${empty_colours:-0}" -le 4 ] || { echo "the empty start scene is not empty"; exit 1; }
[ "${colours:-0}" -ge 100 ] && [ "${deviation:-0}" -ge 12 ] || { echo "no error screen over the empty scene"; exit 1; }
