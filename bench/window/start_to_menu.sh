#!/usr/bin/env bash
# Process start to the main menu in a window: start_to_menu.sh LIFTPARK [RUNS]. Runs plain `liftpark` (the
# start-up screen, whose hand-over waits 5 s, then the main menu) RUNS times (default 3) on a virtual display
# and prints, for each run, the seconds from the moment the process is started to the end of the frame that
# loads the main menu, which the window draws next, and the same less the 5 s wait. Exits 1 when a run takes
# more than 1 s beyond the wait, 77 without xvfb-run.
set -u
liftpark=$1 runs=${2:-3}
command -v xvfb-run >/dev/null || { echo "no xvfb-run"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
wait_s=5 worst=0
for run in $(seq 1 "$runs"); do
  rm -rf "$dir/data"
  SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x720x24" bash -c \
    'date +%s.%N >"$1/start"; exec "$2" --seconds 5.6 --data-dir "$1/data"' _ "$dir" "$liftpark" >"$dir/out" 2>&1
  line=$(grep -m1 "scene 'MainMenu' loaded" "$dir/out") || { echo "run $run: the main menu never loaded"; cat "$dir/out"; exit 1; }
  # The log's wall-clock stamp, "[YYYY-MM-DD HH:MM:SS.mmm]", as seconds since the epoch.
  stamp=$(sed -n 's/^\[\([0-9-]* [0-9:]*\)\(\.[0-9]*\)\].*/\1|\2/p' <<<"$line")
  loaded=$(date -d "${stamp%|*}" +%s)${stamp#*|}
  read -r total beyond <<<"$(awk -v s="$(cat "$dir/start")" -v l="$loaded" -v w="$wait_s" \
    'BEGIN { printf "%.3f %.3f", l - s, l - s - w }')"
  echo "run $run: start to main menu $total s, $beyond s beyond the ${wait_s} s hand-over wait"
  worst=$(awk -v a="$worst" -v b="$beyond" 'BEGIN { print (b > a) ? b : a }')
done
awk -v w="$worst" 'BEGIN { exit (w < 1) ? 0 : 1 }' || { echo "slower than 1 s beyond the wait: $worst s"; exit 1; }
