#!/usr/bin/env bash
# Builds the Debian package and the tarball from a built tree, unpacks the
# package into a scratch root and checks it as its users' programs see it:
#   check-package.sh BUILD_DIR FORMAT_TESTS LV2_URI KITS_DIR VERSION
# - the package's fields (section, maintainer, homepage, description, the
#   dependencies dpkg-shlibdeps found) and lintian: no errors;
# - every file it holds is one the install rules put there (the same tree
#   as `cmake --install` into a DESTDIR), nothing under a home folder, and
#   the tarball holds the same files;
# - lv2ls and lv2info see the plug-in and every kit preset there; JUCE's
#   VST3 and LV2 hosting load the unpacked plug-ins and apply every kit's
#   preset (the format tests, pointed at the unpacked files);
# - the programs run from there; desktop-file-validate and appstreamcli
#   accept the desktop entry and the metadata; man renders both pages
#   without a warning; the changelog and the metadata name this version, and
#   the README names the packages by the names CPack gives them.
set -euo pipefail
build="$1" format_tests="$2" uri="$3" kit_dir="$4" version="$5"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

echo "--- cpack"
manifest_before=$(cat "$build/install_manifest.txt" 2>/dev/null || true)
(cd "$build" && cpack -G "DEB;TGZ" -B "$scratch/packages" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/packages/*.deb)
tgz=$(ls "$scratch"/packages/*.tar.gz)
echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) kB; $(basename "$tgz"): $(du -k "$tgz" | cut -f1) kB"

# The README names the packages this version makes, and no others.
readme="$kit_dir/../README.md"
named=$(grep -oE 'tamborix_[^ `]*_[a-z0-9]+\.deb|tamborix-[0-9][^ `]*\.tar\.gz' "$readme" | sort -u)
[ -n "$named" ] || fail "the README names no package"
for name in $named; do
    [ "$name" = "$(basename "$deb")" ] || [ "$name" = "$(basename "$tgz")" ] ||
        fail "the README names $name; this version makes $(basename "$deb") and $(basename "$tgz")"
done

[ "$(cat "$build/install_manifest.txt" 2>/dev/null || true)" = "$manifest_before" ] || fail "packaging rewrote install_manifest.txt"

echo "--- fields"
for field in Package Version Section Maintainer Homepage Description Depends; do
    value=$(dpkg-deb -f "$deb" "$field")
    echo "$field: $value" | head -1
    [ -n "$value" ] || fail "no $field"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version is not $version"
[ "$(dpkg-deb -f "$deb" Section)" = "sound" ] || fail "section is not sound"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libasound2 libfreetype6 libx11-6 libarchive13; do
    grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done

echo "--- lintian"
lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || true
grep -v '^running with root privileges' "$scratch/lintian.log" || true
if grep -q '^E:' "$scratch/lintian.log"; then fail "lintian reports errors"; fi

echo "--- files"
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort >"$scratch/deb.files"
DESTDIR="$scratch/installed" cmake --install "$build" --prefix /usr --strip --component Tamborix >/dev/null
(cd "$scratch/installed" && find . ! -type d | sed 's|^\./||' | sort) >"$scratch/install.files"
if ! diff -u "$scratch/install.files" "$scratch/deb.files"; then fail "the package and the install rules hold different files"; fi
tar -tzf "$tgz" | grep -v '/$' | sed 's|^[^/]*/||' | sort >"$scratch/tgz.files"
sed 's|^usr/||' "$scratch/deb.files" | diff -u - "$scratch/tgz.files" || fail "the tarball and the package hold different files"
if grep -E '^(home|root)/|(^|/)\.(local|vst3|lv2)/' "$scratch/deb.files"; then fail "files under a home folder"; fi
echo "$(wc -l <"$scratch/deb.files") files, as the install rules list them"

echo "--- LV2 tools"
lv2="$root/usr/lib/lv2"
LV2_PATH="$lv2" lv2ls | grep -qxF "$uri" || fail "lv2ls does not list $uri"
listed=$(LV2_PATH="$lv2" lv2info "$uri")
kits=0
for file in "$kit_dir"/*.tamborixkit; do
    name=$(sed -n 's/.*<Parameters name="\([^"]*\)".*/\1/p' "$file")
    if grep -qxF "$(printf '\t         %s' "$name")" <<<"$listed"; then kits=$((kits + 1)); else fail "lv2info does not list the kit $name"; fi
done
echo "lv2ls lists the plug-in; lv2info lists $kits kit presets"

echo "--- JUCE's hosting, on the unpacked plug-ins"
TAMBORIX_TEST_VST3="$root/usr/lib/vst3/Tamborix.vst3" \
TAMBORIX_TEST_LV2="$lv2/Tamborix.lv2" \
TAMBORIX_TEST_VST3_PRESETS="$root/usr/share/vst3/presets/Tamborix/Tamborix" \
    "$format_tests" --gtest_filter='*/PluginFormat.*' >"$scratch/format.log" 2>&1 || { cat "$scratch/format.log"; fail "the format tests fail on the unpacked plug-ins"; }
grep -E '^\[ +(OK|PASSED|FAILED) +\]' "$scratch/format.log"

echo "--- programs, desktop entry, metadata, manual pages"
[ "$("$root/usr/bin/tamborix-render" --version)" = "tamborix-render $version" ] || fail "tamborix-render --version"
[ "$("$root/usr/bin/Tamborix" --version 2>/dev/null | head -1)" = "Tamborix $version" ] || fail "Tamborix --version"
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
for page in "$root"/usr/share/man/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$scratch/page.txt") || fail "man -l $(basename "$page")"
    [ -z "$warnings" ] || fail "man warns about $(basename "$page"): $warnings"
    grep -q '^NAME' "$scratch/page.txt" || fail "man -l $(basename "$page") shows no NAME"
done
echo "$(ls "$root"/usr/share/man/man1 | wc -l) manual pages render"
zcat "$root/usr/share/doc/tamborix/changelog.gz" | head -1 | grep -qF "tamborix ($version)" || fail "the changelog's newest entry is not $version"
grep -m1 '<release ' "$root"/usr/share/metainfo/*.metainfo.xml | grep -qF "version=\"$version\"" || fail "the metadata's newest release is not $version"
for size in 16 32 48 256; do
    [ -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/org.tamborix.Tamborix.png" ] || fail "no ${size}x${size} icon"
done

[ $status -eq 0 ] && echo "the package checks out"
exit $status
