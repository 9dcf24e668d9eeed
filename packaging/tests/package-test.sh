#!/bin/sh
# package-test.sh BUILD WORK: builds the Debian package with CPack and lists
# it; it holds both programs, the manual, the launcher and the icon under
# /usr, and declares its dependencies. Exit 77 (skipped) without dpkg-deb.
set -eu
command -v dpkg-deb >/dev/null 2>&1 || { echo "dpkg-deb is not installed: skipped"; exit 77; }
build=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >cpack.log 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/*.deb)
dpkg-deb -c "$deb" | tee "$work/contents.txt"
for f in ./usr/bin/qxrirovozer ./usr/bin/qxsetup ./usr/share/qxrirovozer/manual/index.html \
         ./usr/share/qxrirovozer/demo.suite ./usr/share/applications/com.tolvane.qxrirovozer.desktop \
         ./usr/share/icons/hicolor/scalable/apps/com.tolvane.qxrirovozer.svg \
         ./usr/share/man/man1/qxrirovozer.1.gz; do
  grep -q " $f\$" "$work/contents.txt" || { echo "missing from the package: $f"; exit 1; }
done
# The man pages name the paths the package installs to.
dpkg-deb -x "$deb" "$work/root"
for page in qxrirovozer qxsetup; do
  paths=$(gzip -dc "$work/root/usr/share/man/man1/$page.1.gz" | grep -o '/[a-z/]*/qxrirovozer/' | sort -u)
  [ "$paths" = /usr/share/qxrirovozer/ ] ||
    { echo "the man page $page names $paths, not /usr/share/qxrirovozer/"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for d in libqt6widgets6 libqt6dbus6 qt6-qpa-plugins dbus; do
  echo "$depends" | grep -q "$d" || { echo "the package does not depend on $d"; exit 1; }
done
