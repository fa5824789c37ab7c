#!/usr/bin/env bash
# The registered launcher of "velnor://" links, run by the system's own xdg-open and xdg-mime in a
# temporary data and config folder: the program it names receives the link. Usage:
#   xdg_open_test.sh /path/to/register-url-handler
set -euo pipefail
register="${1:?path to register-url-handler}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
link='velnor://auth/callback?code=abc&state=x%20y'
failures=0

# A stand-in for the application: it writes what it was started with.
stand_in() {
  mkdir -p "$(dirname "$1")"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "$VELNOR_ARGS_OUT"\n' > "$1"
  chmod +x "$1"
}

check() {
  local name="$1" exe="$2"
  local home="$work/$name"
  mkdir -p "$home/data" "$home/config"
  stand_in "$exe"
  XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" "$register" "$exe"
  local handler
  handler="$(XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    xdg-mime query default x-scheme-handler/velnor)"
  if [ "$handler" != "velnor.desktop" ]; then
    echo "FAIL $name: xdg-mime names '$handler' as the handler"
    failures=$((failures + 1))
    return
  fi
  # The generic road of xdg-open (no desktop environment named), which reads the Exec line
  # itself; it only wants a display to be named.
  local rc=0
  env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
    -u DE DISPLAY="${DISPLAY:-:0}" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    VELNOR_ARGS_OUT="$home/args" xdg-open "$link" || rc=$?
  if [ "$rc" -ne 0 ] || [ "$(cat "$home/args" 2>/dev/null)" != "$link" ]; then
    echo "FAIL $name: xdg-open exited $rc; the program got: $(cat "$home/args" 2>/dev/null)"
    grep '^Exec=' "$home/data/applications/velnor.desktop"
    failures=$((failures + 1))
    return
  fi
  echo "ok $name: $(grep '^Exec=' "$home/data/applications/velnor.desktop")"
}

check plain "$work/plain/build/velnor"
check spaced "$work/spaced/my builds/velnor"
check quote "$work/quote/it's \"here\"/velnor"
[ "$failures" -eq 0 ]
