#!/usr/bin/env bash
# Installs the Debian packages one kind of work needs, when missing:
#
#   tools/setup.sh viewer   build and run the Linux viewer (make run)
#   tools/setup.sh intro    the viewer's, plus the intro in its window and the
#                           DOS programs it reads its music from (make intro)
#   tools/setup.sh test     everything: every build, the tests, the fuzz
#                           targets and the benchmarks (make, make test)
#
# Each set takes the packages of the sets before it; a package goes into the
# first set that needs it. The test set also installs the browser tests'
# driver from the npm registry (pinned by tests/sessions/browser/package-lock.json).
set -eu

viewer_packages=(cmake g++ make)
intro_packages=(
  g++-multilib binutils pkgconf
  libsdl2-dev libxmp-dev zlib1g-dev console-data
)
test_packages=(
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
  dosbox tmux sox xvfb valgrind python3
  emscripten node-acorn chromium nodejs
)

set_name=${1:-test}
case "$set_name" in
  viewer) packages=("${viewer_packages[@]}") ;;
  intro) packages=("${viewer_packages[@]}" "${intro_packages[@]}") ;;
  test) packages=("${viewer_packages[@]}" "${intro_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: tools/setup.sh [viewer|intro|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm comes with some builds of nodejs; Debian's own nodejs needs the npm package.
if [ "$set_name" = test ] && ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "setup ($set_name): installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "setup ($set_name): missing packages; run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
fi
browser_tests="$(dirname "$0")/../tests/sessions/browser"
if [ "$set_name" = test ] && [ ! -f "$browser_tests/node_modules/puppeteer-core/package.json" ]; then
  echo "setup: installing the browser tests' driver (npm ci in tests/sessions/browser)"
  npm ci --prefix "$browser_tests" --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null
fi
