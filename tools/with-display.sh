#!/usr/bin/env bash
# Runs a command on the current display, or on a private Xvfb server when
# there is none (CI, ssh sessions). -noreset: by default the server resets
# whenever its last client leaves, and a test that connects during the reset
# finds no display at all.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then exec "$@"; fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" "$@"
