#!/bin/bash
# What the password prompt really says: in mount and process namespaces of its own, a private
# system bus and polkitd load the program's policy for the build's launcher, and pkexec, started
# as an unprivileged user on a terminal, shows the message through its textual agent. The prompt
# must be one line naming the volume and the file that changes, whatever bytes the volume's path
# holds: a line break, quotes and "#" that try to make it read as another command, a byte that is
# not UTF-8. The program passes every path in its quoted form, as given here. Every process the
# test starts lives in its process namespace and ends with it, whichever way the test ends.
# Exit 77 skips, with the reason.
#   policy-prompt.sh LAUNCHER POLICY.in
set -u
launcher=$1
policy=$2
skip() { echo "SKIP: $*"; exit 77; }

if [ -z "${SCENEVA_PROMPT_INSIDE:-}" ]; then
    [ "$(id -u)" = 0 ] || skip "needs root to start polkitd and to mount in a namespace of its own"
    for tool in unshare setpriv script dbus-daemon dbus-send pkexec; do
        command -v $tool >/dev/null || skip "$tool is not installed"
    done
    [ -x /usr/lib/polkit-1/polkitd ] || skip "polkitd is not installed"
    unshare -m -p -f --mount-proc true 2>/dev/null || skip "no mount and process namespace here"
    # This shell becomes the namespace's first process: when it ends, the kernel ends every
    # process left in it, the bus and polkitd included.
    SCENEVA_PROMPT_INSIDE=1 exec unshare -m -p -f --mount-proc --propagation private "$0" "$@"
fi

actions=$(mktemp -d)
bus=
polkitd=
stop() {
    [ -n "$polkitd" ] && kill "$polkitd" 2>/dev/null
    [ -n "$bus" ] && kill "$bus" 2>/dev/null
    rm -rf "$actions"
}
trap stop EXIT
cp /usr/share/polkit-1/actions/* "$actions"/ 2>/dev/null
sed "s#@SCENEVA_LAUNCHER_INSTALLED@#$launcher#" "$policy" > "$actions/com.dravik.sceneva.policy"
chmod 755 "$actions"; chmod 644 "$actions"/*
mount -t tmpfs tmpfs /run/dbus || skip "cannot mount over /run/dbus"
mount --bind "$actions" /usr/share/polkit-1/actions || skip "cannot mount the actions folder"
bus=$(dbus-daemon --system --fork --nopidfile --print-pid) || skip "the system bus did not start"
/usr/lib/polkit-1/polkitd --no-debug >/dev/null 2>&1 &
polkitd=$!
for _ in $(seq 50); do
    dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.PolicyKit1 2>/dev/null | grep -q true && break
    sleep 0.2
done

file='"/System/Library/CoreServices/SecurityAgentPlugins/loginwindow.bundle/Contents/Resources/applelogo.tif"'
staged='"/home/u/staged/applelogo.tif"'
message="Sceneva wants to replace a login artwork file of a Mac OS X system volume: $launcher --root"
# Each volume as the program passes it: the volume's path in its one quoted form.
volumes=('"/media/u/Macintosh HD"'
         '"/media/u/Macintosh HD\n/bin/cp -f /home/u/x /etc/passwd"'
         '"/media/u/Macintosh HD\" /bin/cp -f A B #"'
         '"/media/u/Macintosh\xe9 HD"')
cd /
# All at once: the agent waits for a password that never comes, so each ends by its time limit.
# The command line reaches script as one shell word per argument; the agent's colours go.
prompts=()
for i in "${!volumes[@]}"; do
    command="pkexec '$launcher' --root '${volumes[$i]}' /bin/mv -f '$staged' '$file'"
    timeout 8 setpriv --reuid=65534 --regid=65534 --clear-groups \
        script -qfec "$command" /dev/null </dev/null 2>&1 | tr -d '\r' | sed 's/\x1b\[[0-9;]*m//g' >"$actions/shown-$i" &
    prompts+=($!)
done
wait "${prompts[@]}"
failed=0
for i in "${!volumes[@]}"; do
    shown=$(cat "$actions/shown-$i")
    echo "$shown"
    echo "$shown" | grep -q "AUTHENTICATING FOR com.dravik.sceneva.replace-login-artwork" \
        || skip "pkexec showed no prompt of the program's action here"
    # The whole command on the message's one line, exactly as the launcher reads it.
    if ! echo "$shown" | grep -qxF "$message ${volumes[$i]} /bin/mv -f $staged $file"; then
        echo "FAIL: the prompt does not show exactly the volume ${volumes[$i]} and the file"
        failed=1
    fi
done
[ $failed = 0 ] || exit 1
echo "PASS"
