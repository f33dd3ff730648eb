# shellcheck shell=bash disable=SC2034 # polkit_bus_problem is read by the scripts that source this one
# Starts a system bus and polkitd for one script's run when none runs; sourced (in strict mode)
# by the scripts that need the real pkexec or pkaction, not run on its own.
#   polkit_bus_start || skip "$polkit_bus_problem"
#   ... trap 'polkit_bus_stop' EXIT
# A bus that already runs with polkitd is used as it is; a bus that runs without polkitd is
# someone else's and is left alone (polkit_bus_start fails and says so).

polkit_bus_socket=/run/dbus/system_bus_socket
polkit_bus_started=()
polkit_bus_problem=""

polkit_named() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.PolicyKit1 2>/dev/null |
    grep -q 'boolean true'
}

polkit_wait_until() { for _ in $(seq 100); do "$@" && return 0; sleep 0.05; done; return 1; }

polkit_bus_start() {
  local polkitd=/usr/lib/polkit-1/polkitd tool
  for tool in dbus-daemon dbus-send; do
    command -v "$tool" >/dev/null || { polkit_bus_problem="$tool is not installed"; return 1; }
  done
  [ -x "$polkitd" ] || { polkit_bus_problem="polkitd is not installed"; return 1; }
  if [ -S "$polkit_bus_socket" ]; then
    polkit_named && return 0
    polkit_bus_problem="a system bus runs without polkitd; this script does not touch it"
    return 1
  fi
  mkdir -p /run/dbus
  dbus-daemon --system --nofork --nopidfile & polkit_bus_started+=($!)
  polkit_wait_until test -S "$polkit_bus_socket" || { polkit_bus_problem="the system bus did not start"; return 1; }
  "$polkitd" --no-debug & polkit_bus_started+=($!)
  # pkexec and pkaction can ask polkitd only once it owns its name on the bus.
  polkit_wait_until polkit_named || { polkit_bus_problem="polkitd did not take its name on the bus"; return 1; }
}

# Stops what polkit_bus_start started, polkitd first; the socket goes only when the bus was ours.
polkit_bus_stop() {
  local i
  for ((i = ${#polkit_bus_started[@]} - 1; i >= 0; i--)); do
    kill "${polkit_bus_started[i]}" 2>/dev/null && wait "${polkit_bus_started[i]}" 2>/dev/null || true
  done
  [ "${#polkit_bus_started[@]}" -eq 0 ] || rm -f "$polkit_bus_socket"
  polkit_bus_started=()
}
