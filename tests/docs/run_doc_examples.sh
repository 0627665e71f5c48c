#!/usr/bin/env bash
# Runs the examples of a document as they stand in it, so the docs cannot drift from the game:
#   run_doc_examples.sh headless|window DOC WORK LIFTPARK [WINDOW_RUNNER PNG_CHECK]
# headless runs the scripts and checks the content; window runs the window scripts only.
# Fenced blocks are run by their info string; a block without one of these is text and is left alone.
#   ```lps                 an automation script, run with `liftpark --script`
#   ```lps window          the same in a window, through WINDOW_RUNNER; its `screenshot FILE` is checked
#   ```json prefab NAME    content/prefabs/NAME.json of one content dir made from the document's blocks
#   ```json scene NAME     content/scenes/NAME.json of it, in the build list in the order of the document
#   ```sh play             lines `scripts/play ARGS`, each run as `liftpark ARGS` (the game that script
#                          builds and starts), with a data directory of its own
# The content dir is checked with `liftpark --content DIR --check-content`. Every failure names DOC:LINE
# of its block. Exits 77 (ctest's skip) when no window can be opened for the window examples.
set -u
mode=$1 doc=$2 work=$3 liftpark=$4 window_runner=${5:-} png_check=${6:-}
rm -rf "$work"
mkdir -p "$work/content/prefabs" "$work/content/scenes" "$work/blocks"

# One line per block in the manifest: LINE KIND NAME FILE.
awk -v dir="$work/blocks" '
  !inside && /^[ \t]*```/ {
    inside = 1; info = $0; sub(/^[ \t]*```/, "", info); split(info, w, " ")
    kind = ""; name = "-"
    if (w[1] == "lps" && w[2] == "") kind = "script"
    else if (w[1] == "lps" && w[2] == "window" && w[3] == "") kind = "window"
    else if (w[1] == "sh" && w[2] == "play" && w[3] == "") kind = "play"
    else if (w[1] == "json" && (w[2] == "scene" || w[2] == "prefab") && w[3] != "" && w[4] == "") { kind = w[2]; name = w[3] }
    else if (w[1] == "lps" || (w[1] == "json" && w[2] != "") || (w[1] == "sh" && w[2] != "")) { print NR " bad " info " -"; kind = "" }
    if (kind != "") { file = dir "/line" NR; print NR " " kind " " name " " file > (dir "/manifest"); printf "" > file }
    next
  }
  inside && /^[ \t]*```[ \t]*$/ { inside = 0; kind = ""; next }
  inside && kind != "" { print >> file }
' "$doc" > "$work/bad"
failed=0
while read -r line _; do
  echo "$doc:$line: the block's info string is not one of: lps, lps window, json prefab NAME, json scene NAME, sh play"
  failed=1
done < "$work/bad"
[ -f "$work/blocks/manifest" ] || { echo "$doc: no runnable example"; exit 1; }

ran=0 skipped=0 scenes=() sources=""
while read -r line kind name file; do
  if [ "$mode" = window ] && [ "$kind" != window ]; then continue; fi
  if [ "$mode" != window ] && [ "$kind" = window ]; then continue; fi
  case $kind in
    script)
      ran=$((ran + 1))
      (cd "$work" && "$liftpark" --script "$file") || { echo "$doc:$line: the example fails"; failed=1; } ;;
    window)
      shot=$(awk '$1 == "screenshot" { print $2; exit }' "$file")
      [ -n "$shot" ] || { echo "$doc:$line: a window example writes a screenshot to check"; failed=1; continue; }
      (cd "$work" && "$window_runner" "$liftpark" "$png_check" "$file" "$shot" 1280 720)
      case $? in
        0) ran=$((ran + 1)) ;;
        77) skipped=$((skipped + 1)) ;;
        *) echo "$doc:$line: the window example fails"; failed=1 ;;
      esac ;;
    play)
      while read -ra words; do
        [ ${#words[@]} -gt 0 ] || continue
        if [ "${words[0]}" != scripts/play ]; then
          echo "$doc:$line: a play block holds only scripts/play lines"
          failed=1
          continue
        fi
        ran=$((ran + 1))
        XDG_DATA_HOME="$work/data" "$liftpark" "${words[@]:1}" < /dev/null ||
          { echo "$doc:$line: '${words[*]}' fails"; failed=1; }
      done < "$file" ;;
    prefab) cp "$file" "$work/content/prefabs/$name.json"; sources+="prefabs/$name.json is $doc:$line"$'\n' ;;
    scene)
      cp "$file" "$work/content/scenes/$name.json"
      scenes+=("\"$name\"")
      sources+="scenes/$name.json is $doc:$line"$'\n' ;;
  esac
done < "$work/blocks/manifest"

if [ ${#scenes[@]} -gt 0 ]; then
  ran=$((ran + 1))
  (IFS=,; echo "[${scenes[*]}]") > "$work/content/build_list.json"
  "$liftpark" --content "$work/content" --check-content || {
    printf '%s' "$sources"
    echo "$doc: the example content does not load"
    failed=1
  }
fi
[ "$failed" -eq 0 ] || exit 1
if [ "$ran" -eq 0 ] && [ "$skipped" -eq 0 ]; then echo "$doc: no $mode example"; exit 1; fi
if [ "$ran" -eq 0 ] && [ "$skipped" -gt 0 ]; then
  echo "window examples skipped: no display and no offscreen video driver"
  exit 77
fi
echo "$doc: $ran examples ran, $skipped skipped"
