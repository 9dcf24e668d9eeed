#!/bin/sh
# check-deb-in-chroot.sh DEB [CHROOT]: installs the Debian package on a
# minimal Debian 12 (a debootstrap chroot, made when CHROOT holds none) the
# way an operator would, with apt pulling only what the package declares,
# then as an ordinary user on a private session bus, offscreen:
#  - starts the launcher's Exec line as written: the window comes up, the
#    demo suite installed with it is started and on the bus, the demo
#    workspace is seeded, and a stop signal ends the program cleanly;
#  - starts it once more with --trace: the log shows the suite attached;
#  - checks that every manual page the program opens from Help is installed,
#    and that the installed manual's links and pictures resolve;
#  - validates the installed launcher, metainfo and man pages;
#  - starts the Exec line on an X server (Xvfb) too, with Qt's own choice
#    of platform plugin, presses F1 there and sees the help window open; a
#    picture of the screen is left in CHROOT.help.png (or .xwd).
# Needs root, debootstrap and the network, so ctest does not run it:
#   make package && sudo packaging/check-deb-in-chroot.sh build/qxrirovozer_*.deb
# MIRROR overrides the Debian archive. The chroot is kept for the next run.
set -eu

[ $# -ge 1 ] || { echo "usage: $0 DEB [CHROOT]" >&2; exit 2; }
deb=$(realpath "$1")
root=${2:-/var/tmp/qxrirovozer-deb12}
mirror=${MIRROR:-http://deb.debian.org/debian}
user=qxcheck
[ "$(id -u)" -eq 0 ] || { echo "run as root (debootstrap, chroot)" >&2; exit 2; }
[ -f "$deb" ] || { echo "no such package: $1" >&2; exit 2; }

fail() { echo "FAILED: $*" >&2; exit 1; }
in_root() { chroot "$root" "$@"; }
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8

if [ ! -e "$root/etc/debian_version" ]; then
  command -v debootstrap >/dev/null 2>&1 || fail "debootstrap is not installed"
  echo "== debootstrap bookworm into $root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
    fail "debootstrap (see $root.debootstrap.log)"
  cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
fi

mounted=""
cleanup() {
  # The session's last processes may still be ending: once more, then lazily.
  for m in $mounted; do
    umount "$root$m" 2>/dev/null || { sleep 2 && umount "$root$m" 2>/dev/null; } ||
      umount -l "$root$m" || true
  done
}
trap cleanup EXIT INT TERM
for m in /proc /dev /dev/pts; do
  mountpoint -q "$root$m" && continue
  if [ $m = /proc ]; then mount -t proc proc "$root/proc"; else mount --bind $m "$root$m"; fi
  mounted="$m $mounted"
done
cp /etc/resolv.conf "$root/etc/resolv.conf"

echo "== installing $(basename "$deb") with its declared dependencies only"
# A package left from an earlier run goes first, with what it pulled in, so
# apt resolves the dependencies anew.
if in_root dpkg -s qxrirovozer >/dev/null 2>&1; then
  in_root apt-get purge -y -q qxrirovozer >/dev/null
  in_root apt-get autoremove --purge -y -q >/dev/null
fi
cp "$deb" "$root/tmp/"
in_root apt-get update -q >/dev/null
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" ||
  fail "apt-get install"

in_root id "$user" >/dev/null 2>&1 || in_root useradd -m -s /bin/sh "$user"
in_root rm -rf "/home/$user/.config" "/home/$user/.local"
desktop=/usr/share/applications/com.tolvane.qxrirovozer.desktop
[ -f "$root$desktop" ] || fail "$desktop is not installed"
# The Exec line as written, without field codes (%f, %U, ...).
exec_line=$(sed -n 's/^Exec=//p' "$root$desktop" | head -n 1 | sed 's/ *%[a-zA-Z]//g')
echo "== launcher Exec line: $exec_line"

# Run inside the chroot as the user, on a session bus of its own.
cat >"$root/tmp/qx-check-run.sh" <<'EOF'
#!/bin/sh
# qx-check-run.sh EXEC [ARGS]: starts EXEC in the home folder as a launcher
# does, waits for the window, lists the bus names and the suite's process,
# then ends the program with SIGTERM. Offscreen unless there is a display.
cd "$HOME"
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
export QX_REPORT_READY=1
XDG_RUNTIME_DIR=$(mktemp -d) && export XDG_RUNTIME_DIR
: >/tmp/qx-check.err
sh -c "exec $*" >/tmp/qx-check.err 2>&1 &
pid=$!
i=0
until grep -q 'qxrirovozer: ready' /tmp/qx-check.err; do
  i=$((i + 1))
  [ $i -le 300 ] && kill -0 $pid 2>/dev/null || { cat /tmp/qx-check.err; echo "not ready"; exit 1; }
  sleep 0.1
done
sleep 5  # the suite starts and the first readings come in
dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.ListNames | sed -n 's/^ *string "\([A-Za-z].*\)"/bus name \1/p'
for p in /proc/[0-9]*; do
  [ "$(cat "$p/comm" 2>/dev/null)" = qxsetup ] && echo "suite process $(readlink "$p/exe")"
done
if [ -n "${DISPLAY:-}" ]; then
  xdotool windowfocus --sync "$(xdotool search --name '^QX RIRovozer' | head -n 1)"
  xdotool key F1
  sleep 2
  xdotool search --name '^QX RIRovozer Help$' >/dev/null && echo "help window open"
  xwd -root -silent >/tmp/qx-check-help.xwd
fi
kill -TERM $pid
wait $pid
echo "exit status $?"
cat /tmp/qx-check.err
EOF

# run_as_user [xvfb-run -a] EXEC
run_as_user() {
  wrapper=""
  [ "$1" = xvfb-run ] && wrapper="xvfb-run -a" && shift 2
  in_root runuser -u "$user" -- env -i HOME="/home/$user" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    dbus-run-session -- $wrapper sh /tmp/qx-check-run.sh "$@"
}

echo "== starting the launcher's Exec line"
out=$(run_as_user "$exec_line") || { echo "$out"; fail "the program did not start"; }
echo "$out"
for want in "bus name QXSetup.Applications" "bus name QXRTD.QXRTDCom" \
            "suite process /usr/bin/qxsetup" "exit status 0"; do
  echo "$out" | grep -qx "$want" || fail "expected: $want"
done
workspace=$root/home/$user/.config/qxrirovozer/qxrirovozer.QFG
[ -s "$workspace" ] || fail "no workspace in ~/.config/qxrirovozer"
grep -q '^\[Windows\]' "$workspace" || fail "the workspace was not saved at the end"

echo "== starting it with --trace"
out=$(run_as_user "$exec_line --trace") || { echo "$out"; fail "the traced start"; }
log=$root/home/$user/.config/qxrirovozer/QXRTD.LOG
[ -f "$log" ] || { echo "$out"; fail "no log file in ~/.config/qxrirovozer"; }
tr -d '\r' <"$log"
grep -q 'Retrieving setup parameters from QX Setup' "$log" && grep -q 'Ready\.\.\.' "$log" ||
  fail "the log shows no attach"
! grep -q 'ERROR' "$log" || fail "the log reports an error"

echo "== the manual the Help window opens"
manual=$root/usr/share/qxrirovozer/manual
[ -f "$manual/index.html" ] || fail "no manual at /usr/share/qxrirovozer/manual"
pages=$(grep -aoE '[a-z][a-z0-9-]*\.html' "$root/usr/bin/qxrirovozer" | sort -u)
[ -n "$pages" ] || fail "the program names no manual pages"
for page in $pages; do
  [ -f "$manual/$page" ] || fail "Help opens $page, which is not installed"
done
for html in "$manual"/*.html; do
  for ref in $(grep -oE '(href|src)="[^"#:]+' "$html" | sed 's/^[a-z]*="//'); do
    [ -e "$manual/$ref" ] || fail "$(basename "$html") refers to $ref, which is not installed"
  done
done
echo "$(echo "$pages" | wc -l) pages named by the program, all installed"

echo "== validators"
in_root apt-get install -y -q --no-install-recommends desktop-file-utils appstream groff-base \
  >/dev/null || fail "installing the validators"
in_root desktop-file-validate "$desktop" || fail "desktop-file-validate"
in_root appstreamcli validate --no-net --pedantic \
  /usr/share/metainfo/com.tolvane.qxrirovozer.metainfo.xml || fail "appstreamcli validate"
for page in qxrirovozer qxsetup; do
  warnings=$(in_root sh -c "gzip -dc /usr/share/man/man1/$page.1.gz | groff -t -man -Tutf8 -ww -z" 2>&1)
  [ -z "$warnings" ] || { echo "$warnings"; fail "man page $page"; }
done
echo "== starting the launcher's Exec line on an X server (Xvfb)"
in_root apt-get install -y -q --no-install-recommends xvfb xauth xdotool x11-apps >/dev/null ||
  fail "installing Xvfb"
out=$(run_as_user xvfb-run -a "$exec_line") || { echo "$out"; fail "the program did not start on X"; }
echo "$out"
echo "$out" | grep -qx "help window open" || fail "F1 opened no help window"
echo "$out" | grep -qx "exit status 0" || fail "the program did not end cleanly on X"
if command -v convert >/dev/null 2>&1; then
  convert "$root/tmp/qx-check-help.xwd" "$root.help.png" && echo "screen: $root.help.png"
else
  cp "$root/tmp/qx-check-help.xwd" "$root.help.xwd" && echo "screen: $root.help.xwd"
fi
echo "== all checks passed"
