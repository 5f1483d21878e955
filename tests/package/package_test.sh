#!/usr/bin/env bash
# What is handed on, checked as the one who gets it meets it. `make install`
# into a temporary PREFIX and DESTDIR puts exactly the expected files there;
# the desktop entry, the AppStream metainfo and the man pages pass their
# validators; the installed programs, started from /, find their data: the
# demo player's lines and views equal the repository's player's from the
# root, and the game's window shows the textured start view with no warning.
# `make package` makes a .deb of the same files under /usr, whose
# dependencies dpkg-shlibdeps found, and whose programs run from a folder it
# is extracted into. The source tarball holds every tracked file and nothing
# else, and builds; the web tarball's page plays served from a sub-path.
#
# `make test-package` runs it from the repository root once the release, the
# default and the web builds are done. The validators' output and the
# package's facts are printed.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
tree_player=$root/build/default/gridcaster_demo
work=$(mktemp -d "${TMPDIR:-/tmp}/gridcaster-package.XXXXXX")
trap 'status=$?; if [ $status -eq 0 ]; then rm -rf "$work"; else echo "package: files kept in $work" >&2; fi' EXIT

fail() {
    echo "FAIL [package]: $*" >&2
    exit 1
}

# The frames of the tour the views are compared at.
frames=0,100,200,325,399
# DIR PLAYER: the tour's lines, views and draw lists, played from / by PLAYER.
play_tour_from_root() {
    mkdir -p "$1"
    (cd / && "$2" "$root/demos/tour.demo" --png "$1/views" --draw-lists "$1/lists" --frames "$frames" \
        >"$1/stdout" 2>"$1.stderr") || fail "$2 failed from /: $(cat "$1.stderr")"
}
mkdir -p "$work/tree"
(cd "$root" && "$tree_player" demos/tour.demo --png "$work/tree/views" --draw-lists "$work/tree/lists" \
    --frames "$frames" >"$work/tree/stdout" 2>/dev/null) || fail "the repository's demo player failed"

# TREE: the installed tree's demo player, from /, plays as the repository's does.
expect_player_from_root() {
    play_tour_from_root "$work/run" "$1/bin/gridcaster_demo"
    [ ! -s "$work/run.stderr" ] || fail "$1/bin/gridcaster_demo said from /: $(cat "$work/run.stderr")"
    diff -r "$work/tree" "$work/run" >&2 || fail "the demo player of $1, from /, differs from the repository's"
    rm -rf "$work/run"
    echo "package: $1/bin/gridcaster_demo from /: the tour's lines and views at frames $frames equal the repository's"
}

# TREE: the installed game, from /, under Xvfb.
expect_game_from_root() {
    DEMO_PLAYER=$tree_player bash "$root/tests/package/installed_game_test.sh" "$1/bin/gridcaster" >&2 ||
        fail "the game of $1 from /"
    echo "package: $1/bin/gridcaster from /: the textured start view, no warning"
}

version=$(build/release/gridcaster_demo --version)
version=${version#gridcaster_demo }
app_id=$(sed -n 's/^GRIDCASTER_APP_ID:STRING=//p' build/release/CMakeCache.txt)

# A source tarball unpacked is no git checkout: its own files are what it tracks.
in_git=$(git rev-parse --is-inside-work-tree 2>/dev/null || echo false)
tracked_files() { # [DIR...]
    if [ "$in_git" = true ]; then git ls-files "$@"; else find "${@:-.}" -type f ! -path './.cache/*' | sort; fi
}

# The files every installed tree holds, relative to its prefix.
expected_files() {
    {
        printf '%s\n' bin/gridcaster bin/gridcaster_demo \
            "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
            share/doc/gridcaster/LICENSE share/doc/gridcaster/README.md \
            share/icons/hicolor/48x48/apps/gridcaster.png share/icons/hicolor/256x256/apps/gridcaster.png \
            share/man/man6/gridcaster.6.gz share/man/man6/gridcaster_demo.6.gz
        tracked_files assets demos | sed 's,^,share/gridcaster/,'
    } | sort
}

# `make install` honours PREFIX and DESTDIR and puts nothing elsewhere.
env -u MAKEFLAGS -u MFLAGS make --no-print-directory install NO_DEPS=1 PREFIX=/opt/gc DESTDIR="$work/stage" >"$work/install.log" ||
    fail "make install: $(tail -n 5 "$work/install.log")"
installed=$(cd "$work/stage" && find . ! -type d -printf '%P\n' | sort)
diff <(echo "$installed") <(expected_files | sed 's,^,opt/gc/,') >&2 ||
    fail "make install PREFIX=/opt/gc DESTDIR=... installed other files than these"
prefix=$work/stage/opt/gc
echo "package: make install PREFIX=/opt/gc installed:"
sed 's,^,  ,' <<<"$installed"

# The validators, on what was installed. groff says nothing of a clean page.
desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate"
echo "package: desktop-file-validate $app_id.desktop: passed, nothing said"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.txt" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream.txt")"
echo "package: appstreamcli validate --no-net $app_id.metainfo.xml:"
sed 's,^,  ,' "$work/appstream.txt"
grep -qF "<image>" "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "the metainfo has no screenshot"
for page in gridcaster gridcaster_demo; do
    zcat "$prefix/share/man/man6/$page.6.gz" | groff -man -ww -z 2>"$work/groff.txt" || fail "groff on $page.6"
    [ ! -s "$work/groff.txt" ] || fail "groff -man -ww warns on $page.6: $(cat "$work/groff.txt")"
    echo "package: groff -man -ww $page.6: nothing said"
done
for size in 48 256; do
    [ "$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/gridcaster.png")" = "${size}x$size" ] ||
        fail "the ${size}x$size icon has another size"
done
# Every option the programs' --help names, and every variable they read, is
# in the man pages; both programs say the one version.
man_text=$(MANWIDTH=200 man -l "$prefix/share/man/man6/gridcaster.6.gz" "$prefix/share/man/man6/gridcaster_demo.6.gz" 2>/dev/null)
for word in $({ "$prefix/bin/gridcaster" --help && "$prefix/bin/gridcaster_demo" --help; } | grep -oE -- '--[a-z-]+' | sort -u) \
    DISPLAY SDL_VIDEODRIVER GRIDCASTER_RECORD GRIDCASTER_INSTRUCTIONS; do
    grep -qF -- "$word" <<<"$man_text" || fail "the man pages do not name $word"
done
[ "$("$prefix/bin/gridcaster" --version)" = "gridcaster $version" ] ||
    fail "gridcaster --version says '$("$prefix/bin/gridcaster" --version)', the demo player $version"

expect_player_from_root "$prefix"
expect_game_from_root "$prefix"
# With no share folder, the image is found beside the program.
mkdir -p "$work/beside/bin"
cp "$prefix/bin/gridcaster_demo" "$work/beside/bin/"
cp -r "$prefix/share/gridcaster/assets" "$work/beside/bin/"
expect_player_from_root "$work/beside"

# The .deb: the same files under /usr, the dependencies dpkg-shlibdeps found,
# and programs that run from where it is unpacked.
env -u MAKEFLAGS -u MFLAGS make --no-print-directory package NO_DEPS=1 DIST_DIR="$work/dist" >"$work/package.log" ||
    fail "make package: $(tail -n 5 "$work/package.log")"
deb=$(find "$work/dist" -name "gridcaster_${version}_*.deb")
[ -n "$deb" ] || fail "make package made no gridcaster_${version}_*.deb: $(ls "$work/dist")"
diff <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's,^\./,,' | sort) \
    <(expected_files | sed 's,^,usr/,') >&2 || fail "the package's files differ from an installed tree's under /usr"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6 (>=' <<<"$depends" && grep -q 'libsdl2' <<<"$depends" ||
    fail "the package's dependencies miss libc6 or SDL: $depends"
! grep -q raylib <<<"$depends" || fail "raylib is linked in statically, yet the package depends on it: $depends"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes, Depends: $depends"
dpkg-deb -x "$deb" "$work/deb"
expect_player_from_root "$work/deb/usr"
expect_game_from_root "$work/deb/usr"

# The tarballs, named by the version --version prints. They are made from a
# git checkout.
if [ "$in_git" != true ]; then
    echo "package: not a git checkout, so no tarballs are made"
    echo "PASS [package]"
    exit 0
fi
scripts/dist.sh "$version" "$work/dist" >/dev/null
source_tarball=$work/dist/gridcaster-$version.tar.gz
web_tarball=$work/dist/gridcaster-$version-web.tar.gz
diff <(tar -tzf "$source_tarball" | grep -v '/$' | sed "s,^gridcaster-$version/,," | sort) <(git ls-files | sort) >&2 ||
    fail "the source tarball's files are not the tracked files"
echo "package: $(basename "$source_tarball"), $(stat -c %s "$source_tarball") bytes, $(git ls-files | wc -l) files"
# It builds: the programs, with the dependencies install-deps.sh made.
mkdir "$work/source"
tar -xzf "$source_tarball" -C "$work/source"
unpacked=$work/source/gridcaster-$version
ln -s "$root/.cache" "$unpacked/.cache"
(cd "$unpacked" && cmake --preset release >/dev/null && cmake --build --preset release -j "${JOBS:-4}" >/dev/null) \
    >"$work/source.log" 2>&1 || fail "the source tarball does not build: $(tail -n 5 "$work/source.log")"
(cd "$unpacked" && build/release/gridcaster_demo demos/tour.demo) | cmp -s - "$work/tree/stdout" ||
    fail "the source tarball's demo player prints other lines"
echo "package: the source tarball builds, and its demo player prints the tour's lines"
mkdir "$work/web"
tar -xzf "$web_tarball" -C "$work/web"
echo "package: $(basename "$web_tarball"), $(stat -c %s "$web_tarball") bytes: $(tar -tzf "$web_tarball" | paste -sd ' ')"
NODE_MODULES=$root/.cache/web-test/node_modules node tests/package/sub_path_test.mjs "$work/web/gridcaster-$version-web" ||
    fail "the web tarball's page served from a sub-path"
echo "PASS [package]"
