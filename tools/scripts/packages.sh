# Debian packages the build and the tests need, installed with apt-get when they are missing.
# Sourced by ./run and ./test.

# ensure_packages PACKAGE... : install whichever of the packages are not installed. Without
# root (or without apt-get) print the exact command and return 1.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local command="apt-get install -y --no-install-recommends ${missing[*]}"
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "trefoil needs: ${missing[*]} (install them with your package manager)" >&2
    return 1
  fi
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      sudo="sudo"
    else
      echo "trefoil needs these Debian packages; install them with:" >&2
      echo "  sudo apt-get update && sudo $command" >&2
      return 1
    fi
  fi
  echo "Installing ${missing[*]} ..." >&2
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1 || {
    $sudo apt-get update >/dev/null && $sudo apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
  }
}

BUILD_PACKAGES=(cmake make g++ pkg-config zlib1g-dev libsdl2-dev libsamplerate0-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev openmpt123 xmp
  xvfb xdotool ffmpeg openbox groff-base man-db desktop-file-utils appstream libpng-dev)
# What ./run needs to render the show to a video where there is no display.
VIDEO_PACKAGES=(ffmpeg)
# What the browser page needs: Emscripten, and node (with acorn) for its optimiser and the server.
WEB_PACKAGES=(emscripten node-acorn nodejs)
# What the page's test needs besides: a browser to run it in (npm's puppeteer-core drives it).
WEB_TEST_PACKAGES=(chromium)
