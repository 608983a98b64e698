#!/usr/bin/env bash
# Installs what the build lacks, builds the release program in build/ and starts it in the
# current directory; the words after run.sh go to the program:  ./run.sh xboard hash=64M
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/ensure_packages.sh" cmake g++ make
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
# Messages of the build on standard error only: standard output is the program's.
echo "building build/tolvin" >&2
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build" -j"$jobs" --target tolvin >/dev/null
exec "$top/build/tolvin" "$@"
