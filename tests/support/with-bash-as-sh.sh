#!/bin/sh
# Runs a test with bash mounted over /bin/sh, in a mount namespace of its own, so that a command
# line that reached a shell would meet bash's reading of multibyte locales. Only root can make
# the namespace; elsewhere, or where the namespace is refused, the test runs as it is.
if [ "$(id -u)" = 0 ] && unshare --mount true 2>/dev/null; then
  exec unshare --mount --propagation private sh -c \
    'mount --bind "$(readlink -f /bin/bash)" "$(readlink -f /bin/sh)" || exit 1; exec "$@"' sh "$@"
fi
exec "$@"
