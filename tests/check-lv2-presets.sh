#!/usr/bin/env bash
# Checks the kits' LV2 preset bundle with the LV2 tools a user has:
# lv2info must list every factory kit among the plug-in's presets, each
# once (no program preset "Default" beside the kit), and no author e-mail
# (there is none to give); lv2_validate must find no error in the bundle
# beyond those it already finds in the plug-in's own description.
#   check-lv2-presets.sh LV2INFO LV2_VALIDATE PLUGIN.lv2 KITS.lv2 URI KITS_DIR
set -euo pipefail
lv2info="$1" validate="$2" plugin="$3" kits="$4" uri="$5" kit_dir="$6"

listed=$(LV2_PATH="$(dirname "$plugin")" "$lv2info" "$uri")
status=0
for file in "$kit_dir"/*.tamborixkit; do
    name=$(sed -n 's/.*<Parameters name="\([^"]*\)".*/\1/p' "$file")
    if ! grep -qxF "$(printf '\t         %s' "$name")" <<<"$listed"; then
        echo "lv2info does not list the kit $name"
        status=1
    fi
done

defaults=$(grep -cxF "$(printf '\t         Default')" <<<"$listed" || true)
if [ "$defaults" != 1 ]; then
    echo "lv2info lists \"Default\" $defaults times"
    status=1
fi
if grep -q "Author Email" <<<"$listed"; then
    echo "lv2info shows an author e-mail: $(grep "Author Email" <<<"$listed")"
    status=1
fi

errors() { "$validate" "$@" 2>&1 | grep -c '^error' || true; }
alone=$(errors "$plugin"/*.ttl)
together=$(errors "$plugin"/*.ttl "$kits"/*.ttl)
if [ "$together" != "$alone" ]; then
    echo "lv2_validate: $alone errors in the plug-in's description, $together with the preset bundle:"
    "$validate" "$plugin"/*.ttl "$kits"/*.ttl 2>&1 | grep -A3 '^error'
    status=1
fi
exit $status
