# Shared by the end-to-end scripts, sourced. e2e_setup <tools...> skips (77)
# when a tool is missing, makes the work folder $WORK (removed at exit) and
# the fixture label $LABEL (50 x 24 mm at 300 dpi); wait_for prints the first
# visible window whose name matches a pattern, waiting up to some seconds.
e2e_setup() {
  for tool in "$@"; do
    command -v "$tool" > /dev/null || { echo "skip: $tool is not installed"; exit 77; }
  done
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
  LABEL="$WORK/fixture.mpt"
  cat > "$LABEL" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<LablePrint><Global><PaperWidth>50</PaperWidth><PaperHeight>24</PaperHeight><DPI>300</DPI><Width>50</Width><Height>24</Height><Left>0</Left><Top>0</Top></Global></LablePrint>
XML
}

wait_for() { # name pattern, seconds
  local end=$((SECONDS + $2))
  while [ $SECONDS -lt $end ]; do
    local w; w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    sleep 0.3
  done
  return 1
}
