#!/bin/sh
# install-test.sh BUILD PREFIX BINDIR DATADIR: installs the build into a
# scratch prefix; the installed programs run, find the manual and the demo
# suite relative to themselves, and an installed workspace goes to the
# user's configuration folder.
set -eu
build=$1 prefix=$2 bin=$3 data=$4
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in "$bin/qxrirovozer" "$bin/qxsetup" "$data/manual/index.html" "$data/demo.suite" \
         "$data/demo.QFG" share/applications/com.tolvane.qxrirovozer.desktop \
         share/metainfo/com.tolvane.qxrirovozer.metainfo.xml \
         share/icons/hicolor/scalable/apps/com.tolvane.qxrirovozer.svg \
         share/icons/hicolor/48x48/apps/com.tolvane.qxrirovozer.png \
         share/man/man1/qxrirovozer.1.gz share/man/man1/qxsetup.1.gz \
         share/dbus-1/interfaces/QXSetup.IQXSetupCom.xml; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
# The installed man page names the installed manual.
gzip -dc "$prefix/share/man/man1/qxrirovozer.1.gz" | grep -q "$prefix/$data/manual/" ||
  { echo "the installed man page does not name $prefix/$data/manual/"; exit 1; }
"$prefix/$bin/qxrirovozer" --version | grep -q '^QX RIRovozer [0-9]'
"$prefix/$bin/qxsetup" --help | grep -q 'usage: qxsetup'
# The installed qxsetup finds the installed demo suite: started on a bus
# address nobody serves, it gets past loading the suite and fails on the bus.
out=$("$prefix/$bin/qxsetup" --bus unix:path=/nonexistent/qx-install-test 2>&1 || true)
echo "$out" | grep -q 'cannot connect to the bus' ||
  { echo "the installed qxsetup did not load its suite: $out"; exit 1; }
