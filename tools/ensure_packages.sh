#!/usr/bin/env bash
# Makes sure the given Debian packages (or what they provide) are present: as root it installs
# the missing ones with apt-get; as another user it prints the one line to run as root and fails.
#   tools/ensure_packages.sh cmake g++ make
set -euo pipefail

fuzz_probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'

# A package counts as present when dpkg has it installed or when what it provides is found.
present() {
  dpkg -s "$1" >/dev/null 2>&1 && return 0
  case "$1" in
    g++ | cmake | make | python3) command -v "$1" >/dev/null 2>&1 ;;
    clang) command -v clang++ >/dev/null 2>&1 ;;
    libgtest-dev) [ -e /usr/include/gtest/gtest.h ] || [ -e /usr/local/include/gtest/gtest.h ] ;;
    libclang-rt-dev)
      command -v clang++ >/dev/null 2>&1 &&
        echo "$fuzz_probe" | clang++ -x c++ -fsanitize=fuzzer - -o /dev/null >/dev/null 2>&1 ;;
    *) return 1 ;;
  esac
}

missing=()
for package in "$@"; do
  present "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get update && apt-get install -y ${missing[*]}"
if [ "${EUID:-1}" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
  # Everything on standard error: standard output may be an interface's line to the program.
  echo "installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq "${missing[@]}" >&2
  exit 0
fi
echo "missing: ${missing[*]}" >&2
if command -v apt-get >/dev/null 2>&1; then
  echo "install them as root with:" >&2
  echo "  $line" >&2
else
  echo "(Debian package names; install them with the system's package manager)" >&2
fi
exit 1
