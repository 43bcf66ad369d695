# shellcheck shell=bash disable=SC2034,SC2154 # for the scripts that source it
# The AT-SPI side of the end-to-end checks that read the window as a screen reader does. Sourced
# after scripts/lib/display.sh, inside dbus-run-session.

# Ends the check as skipped (exit code 77), saying why.
skip() {
  echo "SKIP: $*"
  exit 77
}

# Skips where AT-SPI cannot run: no session bus, no pyatspi, no bus launcher.
atspi_or_skip() {
  [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || skip "no session bus (run inside dbus-run-session)"
  # The system's Python, which the Debian package serves (not one of the user's own).
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "no python3-pyatspi"
  atspi_launcher=/usr/libexec/at-spi-bus-launcher
  [[ -x $atspi_launcher ]] || skip "no at-spi-bus-launcher (Debian: at-spi2-core)"
}

# Starts the AT-SPI bus on the session bus (after start_display) and waits for it, or skips.
start_atspi_bus() {
  "$atspi_launcher" --launch-immediately >"$work/atspi.log" 2>&1 &
  pids+=($!)
  wait_until 10 atspi_bus_address || skip "the AT-SPI bus did not start"
}

atspi_bus_address() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress
}
