#!/usr/bin/env bash
# Private CUPS scheduler for the spooler tests: its own configuration, spool
# and socket under DIR, so nothing of the machine's CUPS set-up is touched.
#   cupsd_fixture.sh start DIR   writes the configuration, starts cupsd and
#                                adds the capture queues CAPQ (default) and CAPQ2
#   cupsd_fixture.sh stop DIR    stops that cupsd
# Every job sent to a capture queue lands unchanged in DIR/out/<queue>.bin:
# a raw queue with a file: device would write nothing, so each queue has a
# tiny PPD whose only filter passes the data through.
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
D=$(mkdir -p "$2" && cd "$2" && pwd)

stop_cupsd() {
  [ -f "$D/cupsd.pid" ] || return 0
  local pid
  pid=$(cat "$D/cupsd.pid")
  rm -f "$D/cupsd.pid"
  # Only the scheduler this fixture started, and only while it still is one.
  if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "cupsd" ]; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || return 0
      sleep 0.05
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
}

write_config() {
  mkdir -p "$D"/{conf/ppd,conf/ssl,spool/tmp,cache,state,log,run,out}
  rm -f "$D"/out/*
  cat > "$D/conf/cupsd.conf" <<CONF
LogLevel info
Listen $D/run/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
IdleExitTimeout 0
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat > "$D/conf/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $D/conf
RequestRoot $D/spool
TempDir $D/spool/tmp
CacheDir $D/cache
StateDir $D/state
ErrorLog $D/log/error_log
AccessLog $D/log/access_log
PageLog $D/log/page_log
SystemGroup root
CONF
  cat > "$D/passthru" <<'FILTER'
#!/bin/sh
# CUPS filter: job-id user title copies options [file]; copies the data as is.
if [ -n "${6:-}" ]; then exec cat -- "$6"; else exec cat; fi
FILTER
  chmod 755 "$D/passthru"
  cat > "$D/capture.ppd" <<PPD
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "CAPTURE.PPD"
*Manufacturer: "Zorvi"
*Product: "(Capture)"
*ModelName: "Zorvi capture printer"
*ShortNickName: "Zorvi capture printer"
*NickName: "Zorvi capture printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsVersion: 2.4
*cupsFilter: "application/vnd.cups-raw 0 $D/passthru"
*cupsFilter: "application/pdf 0 $D/passthru"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: X80mm
*PageSize X80mm/80 mm roll: "<</PageSize[227 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: X80mm
*PageRegion X80mm/80 mm roll: "<</PageSize[227 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: X80mm
*ImageableArea X80mm/80 mm roll: "0 0 227 842"
*DefaultPaperDimension: X80mm
*PaperDimension X80mm/80 mm roll: "227 842"
PPD
}

# Runs lpadmin with the arguments until it succeeds or the deadline passes;
# prints the last failure's output when it never succeeds.
admin_with_retry() {
  local deadline=$((SECONDS + 20)) pause=0.05 out
  while :; do
    if out=$(lpadmin "$@" 2>&1); then return 0; fi
    if [ $SECONDS -ge $deadline ]; then echo "$out"; return 1; fi
    sleep "$pause"
    pause=$(awk -v p="$pause" 'BEGIN { p *= 2; if (p > 1) p = 1; print p }')
  done
}

start_cupsd() {
  stop_cupsd # a scheduler left over from an interrupted run
  write_config
  local conf=(-c "$D/conf/cupsd.conf" -s "$D/conf/cups-files.conf")
  local out
  if ! out=$(/usr/sbin/cupsd -t "${conf[@]}" 2>&1); then echo "$out" >&2; exit 1; fi
  /usr/sbin/cupsd -f "${conf[@]}" </dev/null >"$D/log/cupsd.out" 2>&1 &
  echo $! > "$D/cupsd.pid"
  export CUPS_SERVER="$D/run/cups.sock"
  local ready=0
  for _ in $(seq 1 200); do
    if lpstat -r >/dev/null 2>&1; then ready=1; break; fi
    sleep 0.05
  done
  if [ $ready -ne 1 ]; then
    echo "private cupsd did not come up; see $D/log" >&2
    stop_cupsd
    exit 1
  fi
  # The scheduler can answer lpstat before it takes admin requests ("lpadmin:
  # Unable to connect to server: Bad file descriptor"), so each lpadmin call
  # is retried with a growing pause until it works or 20 s have passed.
  for q in CAPQ CAPQ2; do
    # lpadmin warns that printer drivers are deprecated; only a failure is shown.
    if ! out=$(admin_with_retry -p "$q" -v "file://$D/out/$(echo "$q" | tr 'A-Z' 'a-z').bin" -P "$D/capture.ppd" -E); then
      echo "$out" >&2; stop_cupsd; exit 1
    fi
  done
  if ! out=$(admin_with_retry -d CAPQ); then echo "$out" >&2; stop_cupsd; exit 1; fi
  echo "private cupsd at $CUPS_SERVER"
}

case "$action" in
  start) start_cupsd ;;
  stop) stop_cupsd ;;
  *) usage ;;
esac
