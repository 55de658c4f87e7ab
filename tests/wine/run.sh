#!/usr/bin/env bash
# Runs the Wine tests: tests/wine/run.sh <Linux build folder> <Windows build folder>
#
# Everything the run makes (the Wine prefix, a home folder, workspaces) lives in one
# fresh temporary folder that is removed afterwards, together with whatever Wine
# still runs in it. The whole run is time-boxed: a stuck Wine process fails the
# tests instead of holding up the build.
set -euo pipefail
build=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
limit=${KRAMO_WINE_TIMEOUT:-900}

root=$(mktemp -d "${TMPDIR:-/tmp}/kramo-wine-XXXXXX")
# The same WINEPREFIX and TMPDIR as the tests' Wine processes, so that wineserver
# finds their server. It is ended (with every process of the prefix: an Explorer
# that a test opened stays forever without a display) and waited for before the
# folder goes, or its last registry save would land in a removed folder.
cleanup() {
  WINEPREFIX="$root/prefix" TMPDIR="$root/tmp" timeout 60 wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX="$root/prefix" TMPDIR="$root/tmp" timeout 60 wineserver -w >/dev/null 2>&1 || true
  rm -rf "$root"
}
trap cleanup EXIT
mkdir -p "$root/tmp"

status=0
KRAMO_WINE_ROOT="$root" KRAMO_WINDOWS_BUILD="$windows" TMPDIR="$root/tmp" \
  timeout --kill-after=30 "$limit" "$build/tests/wine/host-wine-tests" "${@:3}" || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "Wine tests stopped after $limit seconds" >&2
fi
exit "$status"
