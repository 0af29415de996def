#!/usr/bin/env bash
# A throw-away CUPS server with cups-pdf queues for the tests of printing
# through a real queue.
#
#   eval "$(bash scripts/start-cups.sh start)"   # starts it, prints "export" lines
#   bash scripts/start-cups.sh stop "$BARLABEL_TEST_CUPS_DIR"
#
# cupsd runs from a new temporary folder (its own configuration, spool, state,
# cache, logs) and listens only on a Unix socket in that folder: no TCP port.
# Two cups-pdf queues are added: BARLABEL_TEST_CUPS_QUEUE, a plain queue with
# the description "Barlabel test queue", and "VT2010", a queue whose name the
# print engine treats as a printer that takes its page across. Both write their
# PDF files into BARLABEL_TEST_CUPS_OUT.
#
# cups-pdf reads its settings only from /etc/cups (the folder is built into
# it), so the output folder is set in a file of this run's own,
# /etc/cups/cups-pdf-<tag>.conf, selected by the queues' device URI
# "cups-pdf:/<tag>"; the stop command removes that file again. The system's
# /etc/cups/cups-pdf.conf is not touched.
#
# A third queue, BARLABEL_TEST_CUPS_ZPL_QUEUE, is a label printer: CUPS's own
# Zebra ZPL driver (drv:///sample.drv/zebra.ppd, its filter rastertolabel) at
# 203 dpi. It is made stopped and rejecting jobs, with no printer behind it:
# a test points it at a raw-socket listener of its own
# ("socket://127.0.0.1:<port>", as a ZPL printer on port 9100 is reached) and
# enables it. Without the driver the queue is left out and its tests skip.
#
# Exported: CUPS_SERVER (the socket; libcups and Qt honour it),
# BARLABEL_TEST_CUPS_QUEUE, BARLABEL_TEST_CUPS_ACROSS_QUEUE,
# BARLABEL_TEST_CUPS_ZPL_QUEUE, BARLABEL_TEST_CUPS_OUT and
# BARLABEL_TEST_CUPS_DIR. Progress goes to standard error. cupsd and the
# cups-pdf backend need root.
set -euo pipefail

log() { echo "start-cups: $*" >&2; }

PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
QUEUE=barlabel_test
QUEUE_INFO="Barlabel test queue"
ACROSS=VT2010
ZPL_QUEUE=barlabel_zpl
ZPL_DRIVER=drv:///sample.drv/zebra.ppd
MAX_COPIES=250

start() {
  PATH="$PATH:/usr/sbin"
  command -v cupsd >/dev/null 2>&1 || { log "cupsd not installed"; exit 1; }
  command -v lpadmin >/dev/null 2>&1 || { log "lpadmin not installed"; exit 1; }
  [ -x /usr/lib/cups/backend/cups-pdf ] || { log "cups-pdf backend not installed"; exit 1; }
  [ -r "$PPD" ] || { log "$PPD missing"; exit 1; }
  [ "$(id -u)" -eq 0 ] || { log "cupsd and cups-pdf need root"; exit 1; }
  local dir tag sock
  dir=$(mktemp -d "${TMPDIR:-/tmp}/barlabel-cups.XXXXXX")
  # filters run as the user lp and must reach the spool and temporary folders
  chmod 755 "$dir"
  tag=barlabel-${dir##*.}
  sock="$dir/cups.sock"
  mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/state" "$dir/cache" "$dir/log" "$dir/out"
  chmod 1777 "$dir/out"
  cat >"$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
StateDir $dir/state
CacheDir $dir/cache
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
User lp
Group lp
SystemGroup root
FileDevice No
Sandboxing Relaxed
EOF
  cat >"$dir/etc/cupsd.conf" <<EOF
LogLevel warn
MaxCopies $MAX_COPIES
Listen $sock
Browsing Off
BrowseLocalProtocols none
DefaultShared No
WebInterface No
DefaultAuthType Basic
MaxJobs 0
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  # pages keep the orientation they were sent with (no turning by text
  # direction)
  cat >"/etc/cups/cups-pdf-$tag.conf" <<EOF
Out $dir/out
AnonDirName $dir/out
Spool $dir/spool/cups-pdf
Grp root
Log $dir/log
LogType 3
GSCall %s -q -dCompatibilityLevel=%s -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile="%s" -dAutoRotatePages=/None -dAutoFilterColorImages=false -dColorImageFilter=/FlateEncode -dPDFSETTINGS=/prepress -c -f %s
EOF
  echo "$tag" >"$dir/tag"
  cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.run.pid"
  for _ in $(seq 1 100); do
    if [ -S "$sock" ] && lpstat -h "$sock" -r 2>/dev/null | grep "is running" >/dev/null; then
      break
    fi
    sleep 0.1
  done
  lpstat -h "$sock" -r 2>/dev/null | grep "is running" >/dev/null \
    || { log "cupsd did not start: $(tail -n 5 "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null | tr "\n" " ")"; stop "$dir"; exit 1; }
  lpadmin -h "$sock" -p "$QUEUE" -E -v "cups-pdf:/$tag" -P "$PPD" -D "$QUEUE_INFO" 2>>"$dir/log/lpadmin.log" \
    || { log "lpadmin failed for $QUEUE"; stop "$dir"; exit 1; }
  lpadmin -h "$sock" -p "$ACROSS" -E -v "cups-pdf:/$tag" -P "$PPD" -D "Label printer across" 2>>"$dir/log/lpadmin.log" \
    || { log "lpadmin failed for $ACROSS"; stop "$dir"; exit 1; }
  # lpadmin warns that drivers are deprecated: its output goes to the log
  local zpl=""
  if [ -r /usr/share/cups/drv/sample.drv ] && [ -x /usr/lib/cups/filter/rastertolabel ] &&
     lpadmin -h "$sock" -p "$ZPL_QUEUE" -v "socket://127.0.0.1:9100" -m "$ZPL_DRIVER" -o Resolution=203dpi \
       -D "Barlabel ZPL test queue" >>"$dir/log/lpadmin.log" 2>&1; then
    zpl=$ZPL_QUEUE
  else
    log "no ZPL queue: CUPS's Zebra ZPL driver (sample.drv, rastertolabel) is missing"
  fi
  log "cupsd on $sock, PDF files in $dir/out"
  echo "export CUPS_SERVER=$sock"
  echo "export BARLABEL_TEST_CUPS_QUEUE=$QUEUE"
  echo "export BARLABEL_TEST_CUPS_QUEUE_INFO=\"$QUEUE_INFO\""
  echo "export BARLABEL_TEST_CUPS_MAX_COPIES=$MAX_COPIES"
  echo "export BARLABEL_TEST_CUPS_ACROSS_QUEUE=$ACROSS"
  [ -z "$zpl" ] || echo "export BARLABEL_TEST_CUPS_ZPL_QUEUE=$zpl"
  echo "export BARLABEL_TEST_CUPS_OUT=$dir/out"
  echo "export BARLABEL_TEST_CUPS_DIR=$dir"
}

stop() {
  local dir=${1:-}
  [ -n "$dir" ] && [ -d "$dir" ] || return 0
  if [ -f "$dir/cupsd.run.pid" ]; then
    local pid
    pid=$(cat "$dir/cupsd.run.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  if [ -f "$dir/tag" ]; then
    local tag
    tag=$(cat "$dir/tag")
    case "$tag" in
      barlabel-*) rm -f "/etc/cups/cups-pdf-$tag.conf" ;;
    esac
  fi
  rm -rf "$dir"
}

case "${1:-start}" in
  start) start ;;
  stop) stop "${2:-}" ;;
  *) log "usage: $0 start | stop DIR"; exit 2 ;;
esac
