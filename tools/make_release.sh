#!/bin/sh
# Makes a release of Quillory that the updater installs: the installer Quillory-setup-<build>.run,
# a shell script that carries every file `cmake --install` installs from the build folder, and
# the manifest latest.json that names it.
#
#   tools/make_release.sh --version 1.3.0 --build 4 --url https://quillory.app/downloads/linux
#                         [--build-dir build] [--program FILE] [--out DIR]
#
# --url is the folder the installer is published in, on the vendor's host; --program puts another
# executable in the program's place (a build of another version); --out defaults to
# <build folder>/release. The program is stripped of its debugging symbols.
set -eu
tools=$(cd "$(dirname "$0")" && pwd)

usage() {
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

version='' build='' url='' build_dir=$tools/../build program='' out=''
while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || usage
    case "$1" in
    --version) version=$2 ;;
    --build) build=$2 ;;
    --url) url=${2%/} ;;
    --build-dir) build_dir=$2 ;;
    --program) program=$2 ;;
    --out) out=$2 ;;
    *) usage ;;
    esac
    shift 2
done
out=${out:-$build_dir/release}

# What goes into the manifest and the installer's text is checked here, so neither needs quoting.
echo "$version" | grep -Eqx '[0-9A-Za-z.+~-]+' || { echo "--version: letters, digits and .+~- only" >&2; exit 2; }
echo "$build" | grep -Eqx '[0-9]{1,10}' && [ "$build" -le 4294967295 ] ||
    { echo "--build: a number from 0 to 4294967295" >&2; exit 2; }
echo "$url" | grep -Eqx 'https://[A-Za-z0-9.:-]+(/[A-Za-z0-9._~%/-]*)?' ||
    { echo "--url: an https address without quotes, spaces or a query" >&2; exit 2; }
[ -z "$program" ] || [ -x "$program" ] || { echo "--program: $program is not a program" >&2; exit 2; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build_dir" --prefix "$stage/files" --strip >/dev/null
[ -f "$stage/files/bin/quillory" ] || { echo "the install rules installed no bin/quillory" >&2; exit 1; }
# The install rules wrote the staging folder's path into the menu entry; the installer writes the
# path it installs to, so the entry goes in with the project's own Exec line.
entry="$stage/files/share/applications/app.quillory.windows.desktop"
exec_line=$(grep -m 1 '^Exec=' "$tools/../icons/app.quillory.windows.desktop")
sed -i "s#^Exec=.*#$exec_line#" "$entry"
if [ -n "$program" ]; then
    strip -o "$stage/files/bin/quillory" "$program"
    chmod 0755 "$stage/files/bin/quillory"
fi
(cd "$stage/files" && tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 -cf - .) |
    gzip -n -9 >"$stage/files.tar.gz"
files_sha256=$(sha256sum "$stage/files.tar.gz" | cut -d ' ' -f 1)

name="Quillory-setup-$build.run"
mkdir -p "$out"
sed -e "s/@VERSION@/$version/g" -e "s/@BUILD@/$build/g" -e "s/@PAYLOAD_SHA256@/$files_sha256/g" \
    "$tools/installer.sh.in" >"$stage/$name"
cat "$stage/files.tar.gz" >>"$stage/$name"
chmod 0755 "$stage/$name"
mv -f "$stage/$name" "$out/$name"

sha256=$(sha256sum "$out/$name" | cut -d ' ' -f 1)
printf '{"build":%s,"sha256":"%s","url":"%s","version":"%s"}\n' "$build" "$sha256" \
    "$url/$name" "$version" >"$out/latest.json"
echo "$out/$name"
echo "$out/latest.json"
