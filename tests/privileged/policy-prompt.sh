#!/bin/bash
# What the password prompt really says: in a mount namespace of its own, a private system bus and
# polkitd load the program's policy for the build's launcher, and pkexec, started as an
# unprivileged user on a terminal, shows the message through its textual agent. The prompt must
# name the volume and the file that changes. Exit 77 skips, with the reason.
#   policy-prompt.sh LAUNCHER POLICY.in
set -u
launcher=$1
policy=$2
skip() { echo "SKIP: $*"; exit 77; }

if [ -z "${SCENEVA_PROMPT_INSIDE:-}" ]; then
    [ "$(id -u)" = 0 ] || skip "needs root to start polkitd and to mount in a namespace of its own"
    for tool in unshare setpriv script dbus-daemon pkexec; do
        command -v $tool >/dev/null || skip "$tool is not installed"
    done
    [ -x /usr/lib/polkit-1/polkitd ] || skip "polkitd is not installed"
    unshare -m true 2>/dev/null || skip "no mount namespace here"
    SCENEVA_PROMPT_INSIDE=1 exec unshare -m --propagation private "$0" "$@"
fi

actions=$(mktemp -d)
trap 'kill $polkitd 2>/dev/null; rm -rf "$actions"' EXIT
cp /usr/share/polkit-1/actions/* "$actions"/ 2>/dev/null
sed "s#@SCENEVA_LAUNCHER_INSTALLED@#$launcher#" "$policy" > "$actions/com.dravik.sceneva.policy"
chmod 755 "$actions"; chmod 644 "$actions"/*
mount -t tmpfs tmpfs /run/dbus || skip "cannot mount over /run/dbus"
mount --bind "$actions" /usr/share/polkit-1/actions || skip "cannot mount the actions folder"
dbus-daemon --system --fork --nopidfile || skip "the system bus did not start"
/usr/lib/polkit-1/polkitd --no-debug >/dev/null 2>&1 &
polkitd=$!
for _ in $(seq 50); do
    dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.PolicyKit1 2>/dev/null | grep -q true && break
    sleep 0.2
done

volume='/media/u/Macintosh HD'
file=/System/Library/CoreServices/SecurityAgentPlugins/loginwindow.bundle/Contents/Resources/applelogo.tif
cd /
# The agent asks for the password and gets none; only what it showed matters.
shown=$(timeout 10 setpriv --reuid=65534 --regid=65534 --clear-groups \
    script -qfec "pkexec '$launcher' --root '$volume' /bin/mv -f /home/u/staged/applelogo.tif $file" /dev/null \
    </dev/null 2>&1)
echo "$shown"
echo "$shown" | grep -q "AUTHENTICATING FOR com.dravik.sceneva.replace-login-artwork" \
    || skip "pkexec showed no prompt of the program's action here"
echo "$shown" | grep -F "Sceneva wants to replace a login artwork file" | grep -F -- "--root $volume" | grep -qF "$file" \
    || { echo "FAIL: the prompt does not name the volume and the file"; exit 1; }
echo "PASS"
