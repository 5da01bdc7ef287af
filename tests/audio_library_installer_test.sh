#!/usr/bin/env bash
# Runs the archive's audio-library installer (assets/oalinst.exe) against a
# fake system and checks what it decides: whether it leaves the library
# alone, installs it or installs it again, through which command, and what it
# says. The fake system is a folder of stand-ins first on the PATH:
#   ldconfig  lists the fake cache (empty while the library is not installed),
#   id        gives the user id of the case,
#   apt-get   records its arguments and, where the case says so, installs a
#             loadable library and lists it in the cache,
#   pkexec    records its arguments and runs them,
#   ldd       the system's own, except that it loads the 32-bit library as a
#             system with the 32-bit loader would.
# The library files are real: a shared object compiled here, and a broken
# one (text where the code should be), which the installer must tell apart
# with the system's own ldd. The 32-bit library of another program (a game
# or Wine) is a copy of the compiled one whose ELF header names the class
# and machine of i386, and the cache lists it as ldconfig lists an i386
# library. The installer's parent, this script's shell, is of the
# compiler's architecture, the one whose library counts.
# Usage: audio_library_installer_test.sh INSTALLER C-COMPILER SCRATCH-DIR
set -euo pipefail
installer="$1"
cc="$2"
scratch="$3"
rm -rf "$scratch"
mkdir -p "$scratch"
good="$scratch/good-libopenal.so.1"
echo 'int tralindo_fake_openal;' >"$scratch/fake_openal.c"
"$cc" -shared -fPIC -o "$good" "$scratch/fake_openal.c"
i386="$scratch/i386-libopenal.so.1"
cp "$good" "$i386"
# EI_CLASS (byte 4) 1: 32 bits; e_machine (bytes 18-19, little-endian) 3: i386.
printf '\001' | dd of="$i386" bs=1 seek=4 conv=notrunc 2>/dev/null
printf '\003\000' | dd of="$i386" bs=1 seek=18 conv=notrunc 2>/dev/null
system_ldd=$(command -v ldd)

failures=0
fail() {
  echo "FAIL $case_name: $*"
  failures=$((failures + 1))
}

# One case: name, user id, library before (none, good, broken; "i386+"
# before it puts the 32-bit library beside it, "i386" alone), what apt-get
# does (repairs: installs the good library; leaves: succeeds but changes
# nothing; fails: exit status 100), the installer's exit status, the calls
# recorded (one a line), a line the installer must print.
run_case() {
  case_name="$1" uid="$2" library="$3" apt_get="$4" want_status="$5" want_calls="$6"
  want_line="$7"
  local fake="$scratch/$case_name"
  mkdir -p "$fake/bin" "$fake/lib" "$fake/lib32"
  local lib="$fake/lib/libopenal.so.1" lib32="$fake/lib32/libopenal.so.1"
  : >"$fake/calls"
  : >"$fake/cache"
  case "${library#i386+}" in
    good) cp "$good" "$lib" ;;
    broken) echo 'this is no shared library' >"$lib" ;;
  esac
  [ ! -e "$lib" ] ||
    printf '\tlibopenal.so.1 (libc6,x86-64) => %s\n' "$lib" >"$fake/cache"
  case "$library" in
    i386 | i386+*)
      cp "$i386" "$lib32"
      printf '\tlibopenal.so.1 (libc6) => %s\n' "$lib32" >>"$fake/cache" ;;
  esac

  cat >"$fake/bin/ldconfig" <<EOF
#!/bin/sh
echo "1 libs found in cache /etc/ld.so.cache"
cat "$fake/cache"
EOF
  cat >"$fake/bin/id" <<EOF
#!/bin/sh
[ "\$1" = -u ] && echo $uid
EOF
  cat >"$fake/bin/apt-get" <<EOF
#!/bin/sh
echo "apt-get \$*" >>"$fake/calls"
case "$apt_get" in
  repairs)
    cp "$good" "$lib"
    printf '\tlibopenal.so.1 (libc6,x86-64) => %s\n' "$lib" >"$fake/cache"
    [ ! -e "$lib32" ] ||
      printf '\tlibopenal.so.1 (libc6) => %s\n' "$lib32" >>"$fake/cache" ;;
  fails) exit 100 ;;
esac
exit 0
EOF
  cat >"$fake/bin/pkexec" <<EOF
#!/bin/sh
echo "pkexec \$*" >>"$fake/calls"
exec "\$@"
EOF
  cat >"$fake/bin/ldd" <<EOF
#!/bin/sh
if [ "\$1" = "$lib32" ]; then
  printf '\tlinux-gate.so.1 (0xf7f4e000)\n'
  printf '\tlibc.so.6 => /lib/i386-linux-gnu/libc.so.6 (0xf7c00000)\n'
  printf '\t/lib/ld-linux.so.2 (0xf7f50000)\n'
  exit 0
fi
exec "$system_ldd" "\$@"
EOF
  chmod +x "$fake/bin/"*

  local failures_before=$failures output status=0
  output=$(PATH="$fake/bin:$PATH" sh "$installer" 2>&1) || status=$?
  [ "$status" -eq "$want_status" ] || fail "exit status $status, not $want_status"
  local calls
  calls=$(cat "$fake/calls")
  [ "$calls" = "$want_calls" ] || fail "calls were [$calls], not [$want_calls]"
  grep -qF -- "$want_line" <<<"$output" || fail "no line '$want_line' in: $output"
  [ "$failures" -gt "$failures_before" ] || echo "ok   $case_name"
}

# name | uid | library | apt-get | status | calls | a line it says
run_case loadable_left_alone 0 good repairs 0 "" \
  "already installed; nothing to do"
run_case loadable_left_alone_for_a_user 1000 good repairs 0 "" \
  "already installed; nothing to do"
run_case missing_installed_as_root 0 none repairs 0 \
  "apt-get install -y libopenal1" "the OpenAL library is installed. Please start Tralindo again."
run_case missing_installed_through_pkexec 1000 none repairs 0 \
  "pkexec apt-get install -y libopenal1
apt-get install -y libopenal1" "your desktop will ask for an administrator password."
run_case broken_installed_again_as_root 0 broken repairs 0 \
  "apt-get install -y --reinstall libopenal1" \
  "installed but cannot be loaded: $scratch/broken_installed_again_as_root/lib/libopenal.so.1"
run_case broken_installed_again_through_pkexec 1000 broken repairs 0 \
  "pkexec apt-get install -y --reinstall libopenal1
apt-get install -y --reinstall libopenal1" "the OpenAL library is installed. Please start Tralindo again."
run_case broken_still_broken_after_the_package_manager 0 broken leaves 1 \
  "apt-get install -y --reinstall libopenal1" \
  "the package manager finished, but the OpenAL library still cannot be loaded"
run_case broken_and_the_package_manager_fails 0 broken fails 1 \
  "apt-get install -y --reinstall libopenal1" "the installation did not succeed (exit status 100)."
run_case only_i386_counts_as_missing 0 i386 repairs 0 \
  "apt-get install -y libopenal1" "the OpenAL sound library is missing."
run_case only_i386_installed_through_pkexec 1000 i386 repairs 0 \
  "pkexec apt-get install -y libopenal1
apt-get install -y libopenal1" "the OpenAL library is installed. Please start Tralindo again."
run_case only_i386_still_missing_after_the_package_manager 0 i386 leaves 1 \
  "apt-get install -y libopenal1" \
  "the package manager finished, but the OpenAL library is still not found."
run_case i386_beside_loadable_left_alone 0 i386+good repairs 0 "" \
  "already installed; nothing to do"
run_case i386_beside_broken_installed_again 0 i386+broken repairs 0 \
  "apt-get install -y --reinstall libopenal1" \
  "installed but cannot be loaded: $scratch/i386_beside_broken_installed_again/lib/libopenal.so.1"

if [ "$failures" -gt 0 ]; then
  echo "$failures failed checks"
  exit 1
fi
