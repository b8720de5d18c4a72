#!/usr/bin/env bash
# Fails when any C++ source or header of ours is not as clang-format (Debian's
# 14, with .clang-format) would write it; lists the files. `--fix` rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')

if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi

unformatted=()
for file in "${files[@]}"; do
    clang-format --dry-run -Werror "$file" > /dev/null 2>&1 || unformatted+=("$file")
done

if [ ${#unformatted[@]} -ne 0 ]; then
    echo "Not formatted as clang-format writes them (fix with scripts/check-format.sh --fix):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "clang-format: ${#files[@]} files formatted"
