#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: packages already present are skipped, and nothing runs when all are there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  liblua5.1-0-dev lua5.1 lua-bitop lua-bitop-dev libtolua++5.1-dev
  libssl-dev libcurl4-openssl-dev zlib1g-dev libminizip-dev libtinyxml2-dev rapidjson-dev
  libpng-dev libjpeg62-turbo-dev libfreetype-dev libfontconfig-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev libsdl2-mixer-dev
  libsecret-1-dev libcpp-httplib-dev
  fonts-dejavu-core fonts-wqy-microhei
  xvfb xauth dbus python3
  gnome-keyring xdg-utils curl unzip
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v -e lock -e partial)" ] || ! apt-cache show "${missing[0]}" >/dev/null 2>&1; then
  $SUDO apt-get update -qq
fi
echo "bootstrap: installing ${missing[*]}"
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
