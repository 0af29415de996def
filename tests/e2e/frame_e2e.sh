#!/usr/bin/env bash
# On a real X server under the openbox window manager (a laptop's 1366 x 768
# screen, the English interface): the main window, started with a label, and
# the page setup opened by a double-click on empty space keep their frames,
# title bars included, inside the screen. The frame is the window manager's
# own (_NET_FRAME_EXTENTS beside the client's place from xwininfo). The
# screenshot with the page setup open is kept as frame-e2e.png.
# Usage: frame_e2e.sh <barlabel executable> <artifact folder>
set -euo pipefail
EXE=$1
ART=${2:-.}
KIT="$(cd "$(dirname "$0")" && pwd)/e2e_kit.sh"
source "$KIT"
e2e_setup xvfb-run xdotool xprop xwininfo openbox import
mkdir -p "$ART"

cat > "$WORK/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
EXE=$1; LABEL=$2; ART=$3
source "$4"
export QT_QPA_PLATFORM=xcb
openbox > "$ART/frame-e2e-openbox.log" 2>&1 &
WM=$!
for i in $(seq 1 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.2
done
"$EXE" "$LABEL" > "$ART/frame-e2e.log" 2>&1 &
PID=$!
stop() { kill $PID 2>/dev/null || true; kill $WM 2>/dev/null || true; }
# The frame of a client window, title bar included, in screen coordinates;
# fails when any side lies outside the 1366 x 768 screen.
check_frame() { # window, what
  local info ext x y w h l r t b
  info=$(xwininfo -id "$1")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<< "$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<< "$info")
  w=$(sed -n 's/.*Width: *//p' <<< "$info")
  h=$(sed -n 's/.*Height: *//p' <<< "$info")
  ext=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  [ -n "$ext" ] || { echo "$2: the window manager gave no frame extents"; return 1; }
  IFS=, read -r l r t b <<< "$ext"
  echo "$2: client $x,$y ${w}x$h, frame extents $l,$r,$t,$b, frame $((x - l)),$((y - t)) to $((x + w + r)),$((y + h + b))"
  [ "$t" -gt 0 ] || { echo "$2: no title bar"; return 1; }
  if [ $((x - l)) -lt 0 ] || [ $((y - t)) -lt 0 ] || [ $((x + w + r)) -gt 1366 ] || [ $((y + h + b)) -gt 768 ]; then
    echo "$2: the frame lies outside the screen"; return 1
  fi
}
# The window manager frames and places a window some time after it appears:
# the frame is awaited inside the screen, as long as a busy machine needs,
# and told as it stands when it never gets there.
frame_settles() { # window, what
  local end=$((SECONDS + 60))
  until check_frame "$1" "$2" > /dev/null 2>&1; do
    [ $SECONDS -lt $end ] || { check_frame "$1" "$2"; return 1; }
    sleep 0.3
  done
  check_frame "$1" "$2"
}
MAIN=$(wait_for "Talvane" 60) || { echo "no main window"; stop; exit 1; }
frame_settles "$MAIN" "main window" || { stop; exit 1; }
# The page setup: a double-click on empty space of the surface.
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
# (again until it opens: a click before the surface takes input is lost)
DLG=$MAIN
end=$((SECONDS + 60))
while [ "$DLG" = "$MAIN" ] && [ $SECONDS -lt $end ]; do
  xdotool mousemove $((X + 600)) $((Y + 560)) click --repeat 2 --delay 80 1
  DLG=$(wait_for "^(Label Properties|标签属性)$" 3) || DLG=$MAIN
done
if [ "$DLG" = "$MAIN" ]; then import -window root "$ART/frame-e2e.png"; echo "no dialog opened"; stop; exit 1; fi
frame_settles "$DLG" "dialog $(xdotool getwindowname "$DLG")" || { import -window root "$ART/frame-e2e.png"; stop; exit 1; }
import -window root "$ART/frame-e2e.png"
stop
INNER
chmod +x "$WORK/inner.sh"
LANG=en_US.UTF-8 XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" \
  xvfb-run -a -s "-screen 0 1366x768x24" "$WORK/inner.sh" "$EXE" "$LABEL" "$ART" "$KIT"
echo "every frame inside the screen"
