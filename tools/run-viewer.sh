#!/usr/bin/env bash
# Starts the Linux viewer in the bundled art folder.
set -eu
release=$1
if [ ! -x "$release/kolvaview" ]; then
  echo "run: the viewer is not built yet; the release folder is $release"
  exit 0
fi
cd "$release" && exec ./kolvaview
