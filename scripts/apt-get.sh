#!/usr/bin/env bash
# apt-get ARGUMENTS..., through sudo when not root, waiting while another apt
# or dpkg holds the package lock: a fresh machine often runs its first
# automatic upgrade just after boot, and apt-get gives up at once (status
# 100) where the lock is held. It is asked again every 5 s for up to
# DWB_APT_LOCK_WAIT seconds (default 300), saying so once; any other failure
# ends with apt-get's own messages and status, and a lock still held then
# with those and a line saying the wait ran out.
#
# apt-get runs with the C locale: its messages are read here, and in another
# language (LANGUAGE=de prints "Sperre … konnte nicht erlangt werden") the
# held lock would read as any other failure.
set -euo pipefail
[ $# -ge 1 ] || {
  echo "usage: scripts/apt-get.sh ARGUMENTS... (those of apt-get)" >&2
  exit 2
}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
lock_wait="${DWB_APT_LOCK_WAIT:-300}"
deadline=$((SECONDS + lock_wait))
said=""
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
while :; do
  status=0
  $sudo env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors" || status=$?
  if ((status != 0)) && ((SECONDS < deadline)) && grep -q "Could not get lock" "$errors"; then
    if [ -z "$said" ]; then
      echo "apt-get.sh: the package lock is $(grep -m1 -o "held by .*" "$errors" || echo "held by another apt or dpkg"); waiting for it, at most $lock_wait s" >&2
      said=1
    fi
    sleep 5
    continue
  fi
  cat "$errors" >&2
  if ((status != 0)) && grep -q "Could not get lock" "$errors"; then
    echo "apt-get.sh: waited $lock_wait s (DWB_APT_LOCK_WAIT) for the package lock and gave up" >&2
  fi
  exit "$status"
done
