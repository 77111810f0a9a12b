# Wine set-up shared by the Windows scripts; source it, never run it:
#
#   source scripts/windows/wine-env.sh <build-folder>
#   kurno_wine_start        # a wine session that stays until kurno_wine_stop
#   ...wine programs, ctest...
#   kurno_wine_stop
#
# Wine runs in a prefix of its own under the build folder, quiet, without
# the .NET and HTML engines it would offer to download. Wine decodes the
# command line by LC_ALL: without a UTF-8 locale accented arguments arrive
# garbled, so pt_BR.UTF-8 is generated privately when the system has none.
[[ -n "${1:-}" ]] || { echo "wine-env.sh: give the build folder" >&2; return 2; }
command -v wine >/dev/null || { echo "wine-env.sh: wine is not installed" >&2; return 2; }
mkdir -p "$1"
kurno_wine_build=$(realpath "$1")
export WINEPREFIX=$kurno_wine_build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if ! locale -a 2>/dev/null | grep -qix 'pt_BR.utf8'; then
  export LOCPATH=$kurno_wine_build/locale
  if [[ ! -d "$LOCPATH/pt_BR.UTF-8" ]]; then
    mkdir -p "$LOCPATH"
    localedef -i pt_BR -f UTF-8 "$LOCPATH/pt_BR.UTF-8" ||
      { echo "wine-env.sh: cannot generate the pt_BR.UTF-8 locale" >&2; return 2; }
  fi
fi
export LC_ALL=pt_BR.UTF-8 2>/dev/null

# Local time: each wine program takes its time zone from the TZ of its own
# Linux process (when set; else the machine's zone), not from the session,
# and passes it on to the programs it starts. UTC here, for wine and for the
# C run time's own reading of TZ alike, so that stamps in local time read
# the same on every machine; the stamp tests check that they run in UTC.
export TZ=UTC0

# A wine session that stays after the last program ends (-p), with wine's
# helper processes started by us, so that they do not hold a test program's
# output pipe open (CTest and the scripts would wait on it until a time-out). Its own output goes nowhere for the same
# reason. A new prefix is made first, by a session of its own that ends
# before the lasting one starts (the server cannot start in a prefix that
# does not exist yet).
kurno_wine_start() {
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    wineboot -i </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
  fi
  # Already running (another script on this prefix) is fine too.
  wineserver -p </dev/null >/dev/null 2>&1 || true
  # Windows need a display: X when there is one (DISPLAY), else wine's null
  # driver, whose windows take messages without being drawn.
  if [[ -z "${DISPLAY:-}" ]]; then
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1 || true
  else
    wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f </dev/null >/dev/null 2>&1 || true
  fi
  # Wine's own services start with the first program of a session and stay
  # with it: started here, they hold no caller's pipe open.
  wineboot -i </dev/null >/dev/null 2>&1 || true
  [[ -f "$WINEPREFIX/system.reg" ]] || { echo "wine-env.sh: no wine prefix in $WINEPREFIX" >&2; return 1; }
}
# Ends this prefix's session and every wine process in it.
kurno_wine_stop() {
  wineserver -k >/dev/null 2>&1 || true
}
# The Linux path of a folder as a Windows program sees it: the Z: drive,
# never a bare /path (wine accepts those, Windows would not).
kurno_winpath() { printf 'Z:%s' "${1//\//\\}"; }
