#!/usr/bin/env bash
# Installs the Debian packages that Tolvane needs to build, test and run; installs only what is missing.
set -euo pipefail
packages=(qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libcurl4-openssl-dev libicu-dev
          nlohmann-json3-dev libgtest-dev cmake g++ make xvfb xauth fonts-wqy-microhei
          fonts-noto-color-emoji python3
          curl qt6-translations-l10n)
# `bash scripts/setup.sh --fuzz` adds clang and its libFuzzer runtime (tests/fuzz).
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
