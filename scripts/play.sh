#!/usr/bin/env bash
# Installs what the game needs, builds it and plays. Arguments go to `dronerun play`
# (for example --level 3 or --save :memory:), relative to the directory it was started from.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dronerun_install_packages "${DRONERUN_PACKAGES[@]}"
dronerun_build --target dronerun
exec "$DRONERUN_EXECUTABLE" play "$@"
