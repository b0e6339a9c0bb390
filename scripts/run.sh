#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program from its program folder
# (build/app: the executable with Data/ beside it).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(dirname "$here")

"$here/setup.sh" "$top/build"
exec "$top/build/app/tarvik" "$@"
