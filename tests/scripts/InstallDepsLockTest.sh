#!/usr/bin/env bash
# scripts/install-deps.sh and the package manager's locks, with a stand-in for apt-get that
# answers as apt-get does when another program holds a lock: a run that fails on a lock is tried
# again until it goes through or the time is up, and then apt's word on the lock is repeated; a
# run that fails for another reason is not tried again; apt itself is given the time left to wait
# for dpkg's locks. The stand-in keeps its record in a folder of the test's own.
set -euo pipefail
source "$1"

folder=$(mktemp -d "${TMPDIR:-/tmp}/install-deps-test.XXXXXX")
trap 'rm -rf "$folder"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Fails on the lists' lock as many times as the file "locked" says, then answers "$fake_status".
fake_apt_get() {
  echo "$*" >>"$folder/calls"
  local left
  left=$(cat "$folder/locked")
  if [ "$left" -gt 0 ]; then
    echo $((left - 1)) >"$folder/locked"
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
    echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
    return 100
  fi
  [ "$fake_status" -eq 0 ] || echo "E: Unable to locate package nothing-such" >&2
  return "$fake_status"
}
apt_get_command=(fake_apt_get)
sudo_cmd=()
lock_retry_seconds=0.1

# Runs apt_get update with the lock held for the first $1 runs, a limit of $2 seconds, and the
# stand-in's answer $3 after that; sets status, err and calls.
run() {
  echo "$1" >"$folder/locked"
  : >"$folder/calls"
  lock_timeout=$2
  fake_status=$3
  unset lock_deadline
  status=0
  err=$(apt_get update -qq 2>&1) || status=$?
  calls=$(grep -c . "$folder/calls" || true)
}

run 0 60 0
[ "$status" -eq 0 ] && [ "$calls" -eq 1 ] && [ -z "$err" ] ||
  fail "a free lock: status $status, $calls runs, said: $err"
grep -Eq '^-o DPkg::Lock::Timeout=(60|59) update -qq$' "$folder/calls" ||
  fail "apt-get was not given the time left: $(cat "$folder/calls")"

run 3 60 0
[ "$status" -eq 0 ] && [ "$calls" -eq 4 ] || fail "a lock let go: status $status, $calls runs"
said="^install-deps: another program holds the package manager's lock; waiting up to (60|59) s:"
said+=" E: Could not get lock /var/lib/apt/lists/lock\. It is held by process 4242 \(apt-get\)$"
[[ "$err" =~ $said ]] || fail "the wait was not said once with apt's word on the lock: $err"

run 1000000 1 0
[ "$status" -eq 100 ] || fail "a lock held past the limit: status $status"
grep -q "^install-deps: the package manager is still locked after 1 s of waiting" <<<"$err" ||
  fail "no message at the limit: $err"
[ "$(tail -n 2 <<<"$err")" = "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)
E: Unable to lock directory /var/lib/apt/lists/" ] || fail "apt's word was not repeated at the limit: $err"

run 0 60 100
[ "$status" -eq 100 ] && [ "$calls" -eq 1 ] || fail "another failure: status $status, $calls runs"
[ "$err" = "E: Unable to locate package nothing-such" ] || fail "another failure said: $err"

echo "install-deps lock test: passed"
