#!/usr/bin/env bash
# scripts/install-deps.sh against stand-ins for apt-get, dpkg-query, sudo and
# sleep: it waits while apt's lock is held and then installs, and it stops at
# once, with apt's status, on any other failure.
set -uo pipefail
script="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# Nothing is installed.
printf '#!/bin/sh\necho "unknown ok not-installed"\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
printf '#!/bin/sh\necho "sleep $*" >>"%s/calls"\n' "$work" >"$work/bin/sleep"
# apt-get fails as $APT_FAILS says for its first $APT_FAILURES calls.
cat >"$work/bin/apt-get" <<STUB
#!/bin/sh
echo "apt-get \$*" >>"$work/calls"
n=\$(grep -c '^apt-get' "$work/calls")
if [ "\$n" -le "\$APT_FAILURES" ]; then
    echo "\$APT_FAILS" >&2
    exit 100
fi
exit 0
STUB
chmod +x "$work/bin/"*

failures=0
run_case() {
    local name="$1" failures_wanted="$2" message="$3" status_wanted="$4" calls_wanted="$5" sleeps_wanted="$6"
    rm -f "$work/calls"
    APT_FAILURES="$failures_wanted" APT_FAILS="$message" PATH="$work/bin:$PATH" bash "$script" >"$work/out" 2>&1
    local status=$?
    local calls sleeps
    calls=$(grep -c '^apt-get' "$work/calls" 2>/dev/null)
    sleeps=$(grep -c '^sleep' "$work/calls" 2>/dev/null)
    if [ "$status" -ne "$status_wanted" ] || [ "$calls" -ne "$calls_wanted" ] || [ "$sleeps" -ne "$sleeps_wanted" ]; then
        echo "FAIL: $name: exit $status (want $status_wanted), $calls apt-get calls (want $calls_wanted), $sleeps waits (want $sleeps_wanted)"
        sed 's/^/    /' "$work/out"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

lock="E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 812 (unattended-upgr)"
run_case "apt free" 0 "" 0 2 0
run_case "the lock held for three tries" 3 "$lock" 0 5 3
run_case "another failure" 1 "E: Unable to locate package juce-modules-source" 100 1 0
grep -q "apt is busy" "$work/out" && { echo "FAIL: another failure was taken for a held lock"; failures=$((failures + 1)); }
exit $failures
