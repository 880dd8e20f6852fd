# What building and testing orvale need, and a check that installs it or says how to.
# Sourced by scripts/sample.sh, scripts/test.sh and .ci/run (bash).

# The Debian packages of a full run: the build, the tests, their oracles and the fonts they read.
# The tests whose oracle or font is missing are skipped, except in CI.
ORVALE_DEBIAN_PACKAGES=(
  cmake make g++ clang libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev pkg-config
  texlive-binaries texlive-base texlive-latex-base poppler-utils groff-base man-db
  python3-fonttools libharfbuzz-dev libharfbuzz-bin
  ttf-bitstream-vera fonts-dejavu-core fonts-dejavu-extra fonts-crosextra-carlito fonts-lmodern
  fonts-texgyre fonts-roboto fonts-inter-variable fonts-freefont-ttf fonts-freefont-otf
  fonts-open-sans fonts-hack fonts-ebgaramond fonts-ebgaramond-extra fonts-linuxlibertine
  fonts-noto-core fonts-sil-charis fonts-lato
)
# What the program alone needs to build.
ORVALE_BUILD_PACKAGES=(cmake make g++)

# The Debian packages of the needs that are not met, one line: "build" needs a C++ compiler,
# make and CMake on PATH; "tests" also pkg-config, GoogleTest and HarfBuzz as pkg-config finds
# them (PKG_CONFIG_LIBDIR and PKG_CONFIG_PATH count), or their headers without pkg-config.
orvale_missing_packages() {
  local missing=()
  command -v cmake >/dev/null || missing+=(cmake)
  command -v make >/dev/null || missing+=(make)
  command -v g++ >/dev/null || missing+=(g++)
  if [ "$1" = tests ]; then
    if command -v pkg-config >/dev/null; then
      pkg-config --exists gtest gtest_main || missing+=(googletest libgtest-dev)
      pkg-config --exists harfbuzz || missing+=(libharfbuzz-dev)
    else
      missing+=(pkg-config)
      [ -r /usr/include/gtest/gtest.h ] || missing+=(googletest libgtest-dev)
      [ -r /usr/include/harfbuzz/hb.h ] || missing+=(libharfbuzz-dev)
    fi
  fi
  echo "${missing[*]}"
}

# orvale_need SCRIPT NEED PACKAGES...: returns when NEED ("build" or "tests") is met. Otherwise,
# as root on Debian, installs PACKAGES with apt-get and checks again; elsewhere, or when the
# check still fails, names the missing packages and the command that installs them, and exits.
orvale_need() {
  local script=$1 need=$2
  shift 2
  local missing
  missing=$(orvale_missing_packages "$need")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ] && [ -r /etc/debian_version ] && command -v apt-get >/dev/null; then
    echo "$script: missing $missing; installing with apt-get: $*" >&2
    DEBIAN_FRONTEND=noninteractive apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@"
    missing=$(orvale_missing_packages "$need")
    [ -z "$missing" ] && return 0
    echo "$script: still missing after apt-get: $missing" >&2
  else
    echo "$script: missing Debian packages: $missing" >&2
  fi
  local sudo="sudo "
  [ "$(id -u)" -eq 0 ] && sudo=""
  echo "$script: install them with:  ${sudo}apt-get install $missing" >&2
  exit 1
}
