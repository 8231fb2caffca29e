#!/usr/bin/env bash
# make fresh-check: the README's two commands on a new Debian 12 machine. Builds a minimal
# bookworm root with debootstrap (minbase plus make, git, sudo and ca-certificates, as a new
# user has), clones this repository's HEAD into a new user's home there, and runs `make play`
# (no display) and then `make test` as that user, who has sudo for the packages.
#
# Needs root (it re-runs itself through sudo). The packages come from the mirror this
# machine's apt sources use for bookworm (FRESH_MIRROR overrides it). The root is made under
# build/fresh-check/ and removed again when both commands pass; after a failure it is kept
# there with the logs. FRESH_JOBS sets the compile jobs inside (default: the Makefile's own).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
if [[ $(id -u) -ne 0 ]]; then
  exec sudo --preserve-env=FRESH_MIRROR,FRESH_JOBS bash "$0" "$@"
fi

work="$repo/build/fresh-check"
root="$work/root"
user=player
suite=bookworm

# The first bookworm "main" source of this machine's apt configuration, one-line or deb822.
host_mirror() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] || continue
    awk -v s="$suite" '$1 == "deb" { i = 2; if ($2 ~ /^\[/) while ($i !~ /\]$/) i++; if ($2 ~ /^\[/) i++;
      if ($(i + 1) == s) { print $i; exit } }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    awk -v s="$suite" 'BEGIN { RS = ""; FS = "\n" }
      { uri = ""; ok = 0; deb = 0
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Types:.*(^|[ \t])deb([ \t]|$)/) deb = 1
          if ($i ~ /^URIs:/) { split($i, a, /[ \t]+/); uri = a[2] }
          if ($i ~ /^Suites:/ && (" " $i " ") ~ (" " s " ")) ok = 1 }
        if (deb && ok && uri != "") { print uri; exit } }' "$f"
  done
}

mounted() { findmnt -rn -o TARGET | grep -q "^$root"; }

unmount_all() {
  local m
  for m in dev/shm dev/pts sys proc; do
    if mountpoint -q "$root/$m" 2>/dev/null; then umount -l "$root/$m"; fi
  done
}

remove_root() {
  unmount_all
  if mounted; then
    echo "fresh-check: something is still mounted under $root; not removing it" >&2
    exit 1
  fi
  rm -rf --one-file-system "$root"
}

seconds() { echo $(($(date +%s) - $1)); }

mirror=${FRESH_MIRROR:-$(host_mirror | head -n 1)}
if [[ -z $mirror ]]; then
  echo "fresh-check: no $suite source in /etc/apt; set FRESH_MIRROR" >&2
  exit 1
fi
command -v debootstrap >/dev/null || {
  echo "fresh-check: debootstrap is missing (make deps installs it)" >&2
  exit 1
}
if [[ -n $(git -C "$repo" status --porcelain --untracked-files=no) ]]; then
  echo "fresh-check: note: uncommitted changes are not part of the check (it clones HEAD)"
fi
commit=$(git -C "$repo" rev-parse HEAD)

mkdir -p "$work"
remove_root
trap unmount_all EXIT
start=$(date +%s)

echo "fresh-check: debootstrap $suite (minbase + make, git, sudo, ca-certificates)"
t=$(date +%s)
debootstrap --variant=minbase --include=make,git,sudo,ca-certificates "$suite" "$root" "$mirror" \
  >"$work/debootstrap.log" 2>&1 || {
  tail -n 20 "$work/debootstrap.log" >&2
  echo "fresh-check: debootstrap failed; its log is $work/debootstrap.log" >&2
  exit 1
}
echo "fresh-check: root ready in $(seconds "$t") s"

# A machine's basics: name resolution, no services started by package scripts, and the
# kernel file systems (its own /dev nodes come from debootstrap; none of the host's is bound).
cp /etc/resolv.conf "$root/etc/resolv.conf"
printf '127.0.0.1 localhost\n127.0.1.1 %s\n' "$(uname -n)" >"$root/etc/hosts"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
mount -t sysfs -o ro sysfs "$root/sys"
mkdir -p "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"

chroot "$root" useradd --create-home --shell /bin/bash "$user"
echo "$user ALL=(ALL) NOPASSWD:ALL" >"$root/etc/sudoers.d/$user"
chmod 440 "$root/etc/sudoers.d/$user"
home="$root/home/$user"
git clone --quiet --no-hardlinks "$repo" "$home/quorvel"
git -C "$home/quorvel" checkout --quiet --detach "$commit"
chroot "$root" chown -R "$user:$user" "/home/$user/quorvel"

# The user's shell: a plain environment with no display.
as_user() {
  chroot --userspec="$user:$user" "$root" /usr/bin/env -i HOME="/home/$user" USER="$user" \
    LOGNAME="$user" SHELL=/bin/bash PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 TERM=dumb \
    bash -c "cd ~/quorvel && $1"
}
jobs=${FRESH_JOBS:+JOBS=$FRESH_JOBS}

status=0
for command in "make play" "make test"; do
  log="$work/${command// /-}.log"
  echo "fresh-check: $command"
  t=$(date +%s)
  if as_user "$command $jobs" >"$log" 2>&1; then
    echo "fresh-check: $command passed in $(seconds "$t") s (log: $log)"
  else
    status=$?
    tail -n 40 "$log"
    echo "fresh-check: $command FAILED with status $status after $(seconds "$t") s (log: $log)"
    break
  fi
done
if [[ $status -eq 0 ]]; then
  grep -E "tests passed|tests failed" "$work/make-test.log" | tail -n 1 | sed 's/^/fresh-check: /'
  echo "fresh-check: passed in $(seconds "$start") s on $commit"
  remove_root
else
  echo "fresh-check: failed; the root is kept in $root" >&2
fi
exit "$status"
