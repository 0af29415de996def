#!/usr/bin/env bash
# End to end on a real X server: start the program with a label file, add a
# text with the left toolbar, type its content in the content editor opened by
# a double-click, save with Ctrl+S, quit from the File menu; the saved file
# must hold the text item. The screen is a laptop's 1366 x 768 and the
# interface English; a screenshot of the main window is kept beside the
# test's build folder as designer-e2e.png (the README's picture).
# Usage: designer_e2e.sh <barlabel executable> <artifact folder>
set -euo pipefail
EXE=$1
ART=${2:-.}
KIT="$(cd "$(dirname "$0")" && pwd)/e2e_kit.sh"
source "$KIT"
e2e_setup xvfb-run xdotool import
mkdir -p "$ART"

cat > "$WORK/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
EXE=$1; LABEL=$2; ART=$3
source "$4"
export QT_QPA_PLATFORM=xcb
"$EXE" "$LABEL" > "$ART/designer-e2e.log" 2>&1 &
PID=$!
MAIN=$(wait_for "Talvane" 60) || { echo "no main window"; kill $PID; exit 1; }
sleep 4
# The window opens in the middle of the screen (there is no window manager,
# so no frame): every point below is taken from its corner.
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
WX=$X; WY=$Y
at() { xdotool mousemove $((WX + $1)) $((WY + $2)); }
# The left toolbar's text button, then the new text (placed 10 mm in) on the
# surface: a 50 x 24 mm label at 300 dpi is shown at zoom 1.
at 42 171; xdotool click 1
sleep 3
at 314 242; xdotool click --repeat 2 --delay 80 1
DLG=$(wait_for "^(Content|内容)$" 30) || true
[ -n "$DLG" ] || { echo "no content editor"; kill $PID; exit 1; }
sleep 1
xdotool key ctrl+a
xdotool type --delay 40 "Lot 2026-12"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$DLG")"
xdotool mousemove $((X + WIDTH - 125)) $((Y + HEIGHT - 23)) click 1
sleep 2
import -window root "$ART/designer-e2e.png"
# Save: the surface's Ctrl+S, then the message box's OK.
at 600 600; xdotool click 1
sleep 1
xdotool key ctrl+s
sleep 2
xdotool key Return
sleep 1
# Quit from the File menu: its last entry.
at 19 8; xdotool click 1
sleep 1
xdotool key Up Return
for i in $(seq 1 60); do kill -0 $PID 2>/dev/null || break; sleep 0.5; done
if kill -0 $PID 2>/dev/null; then echo "the program did not quit"; kill $PID; exit 1; fi
INNER
chmod +x "$WORK/inner.sh"
LANG=en_US.UTF-8 XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" \
  xvfb-run -a -s "-screen 0 1366x768x24" "$WORK/inner.sh" "$EXE" "$LABEL" "$ART" "$KIT"
if grep -q "TLabelText" "$LABEL" && grep -q "Lot 2026-12" "$LABEL"; then
  echo "saved label holds the text item"
else
  echo "the saved label lacks the text item:"; cat "$LABEL"; exit 1
fi
