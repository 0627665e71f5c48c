#!/usr/bin/env bash
# Runs the ad overlay's window script and checks its screenshots: run_ad_overlay.sh LIFTPARK PNG_CHECK
# CONTENT SCRIPT. Hidden or closed, a banner and an interstitial leave the picture as it was before; shown,
# they change it. Exits 77 (ctest's skip) when no window can be had.
set -u
liftpark=$1 png_check=$2 content=$3 script=$4
rm -f ad_banner.png ad_inter.png
bash "$(dirname "$0")/run_window_pairs.sh" "$liftpark" "$png_check" "$content" "$script" \
  ad_before.png ad_banner_hidden.png ad_before.png ad_inter_closed.png
code=$?
[ "$code" -eq 0 ] || exit "$code"
status=0
for drawn in ad_banner.png ad_inter.png; do
  if "$png_check" --same ad_before.png "$drawn" >/dev/null 2>&1; then
    echo "run_ad_overlay: $drawn shows nothing over the scene"
    status=1
  fi
done
exit "$status"
