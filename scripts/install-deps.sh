#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and run.
# Idempotent: only missing packages are installed. Works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  libsdl2-dev libsdl2-mixer-dev libgl-dev libimgui-dev libbullet-dev librecast-dev
  libenet-dev libsqlite3-dev nlohmann-json3-dev libspdlog-dev libcli11-dev libglm-dev
  libstb-dev libcurl4-openssl-dev libwebp-dev fonts-wqy-microhei
  xvfb xauth libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  clang libclang-rt-dev
  python3-pil  # draws the captions into the Chinese picture set (scripts/make_chinese_pictures.py)
  libtbb-dev  # oneTBB: the engine's worker threads (the crowd's step), a task scheduler kept by Intel and Debian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo; install them and rerun" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
