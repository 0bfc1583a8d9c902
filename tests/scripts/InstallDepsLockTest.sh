#!/usr/bin/env bash
# scripts/install-deps.sh and the package manager's locks: free locks are passed at once, a lock
# held past the time limit ends the wait with a message that names it and its holder, and a lock
# let go during the wait ends the wait. Stand-in lock files in a folder of the test's own.
set -euo pipefail
source "$1"

folder=$(mktemp -d "${TMPDIR:-/tmp}/install-deps-test.XXXXXX")
holder=
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$folder"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Holds file locked for the given seconds in the background (flock's own lock, which
# /proc/locks lists as dpkg's fcntl locks are).
hold() {
  flock -o "$1" sleep "$2" &
  holder=$!
  local i
  for ((i = 0; i < 200; i++)); do
    [ -z "$(lock_holder "$1")" ] || return 0
    sleep 0.05
  done
  fail "the stand-in lock $1 was never taken"
}

touch "$folder/lock-frontend" "$folder/lists-lock"
apt_lock_files=("$folder/lock-frontend" "$folder/lists-lock" "$folder/missing-lock")

lock_timeout=5
unset lock_deadline
out=$(wait_for_package_manager 2>&1) || fail "free locks were not passed: $out"
[ -z "$out" ] || fail "free locks gave a message: $out"

hold "$folder/lists-lock" 4
lock_timeout=1
unset lock_deadline
if out=$(wait_for_package_manager 2>&1); then fail "a held lock was passed: $out"; fi
grep -Eq "^install-deps: another package manager still holds $folder/lists-lock \(process [0-9]+, [^)]+\) after 1 s of waiting" <<<"$out" ||
  fail "no message naming the held lock and its holder: $out"
wait "$holder"
holder=

hold "$folder/lock-frontend" 2
lock_timeout=60
unset lock_deadline
out=$(wait_for_package_manager 2>&1) || fail "a lock let go during the wait was not passed: $out"
grep -q "^install-deps: waiting up to [0-9]* s for another package manager: $folder/lock-frontend is held by process" <<<"$out" ||
  fail "the wait was not announced: $out"
[ "$(grep -c . <<<"$out")" -eq 1 ] || fail "the wait was announced more than once: $out"
wait "$holder"
holder=
echo "install-deps lock test: passed"
