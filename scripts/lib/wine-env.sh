# The Wine every Windows program of a build runs under (scripts/lib/wine-tests.sh and
# scripts/lib/wine-client.sh): one prefix in the build folder, no debug channels, no .NET or
# HTML engine to install.
#
#   wine_start BUILD   exports WINE (the wine program), WINEPREFIX, WINEDEBUG and
#                      WINEDLLOVERRIDES, and prepares the prefix
#   wine_stop          ends the prefix's Wine server
wine_start() {
  export WINEDEBUG=-all
  export WINEPREFIX="$1/wineprefix"
  export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
  WINE=/usr/lib/wine/wine64
  [ -x "$WINE" ] || WINE=$(command -v wine64 || command -v wine)
  export WINE
  "$WINE" wineboot -i </dev/null >/dev/null 2>&1 || true
}
wine_stop() {
  local server
  server=$(dirname "$WINE")/wineserver
  [ -x "$server" ] && "$server" -k 2>/dev/null || true
}
