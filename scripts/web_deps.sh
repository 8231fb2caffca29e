#!/usr/bin/env bash
# Builds the libraries the web target links (Bullet, SQLite, SDL2) for WebAssembly, from
# Debian's own source packages at the versions the desktop build uses. The sources come through
# a private apt state folder, so the system's package lists are never touched. What is built is
# kept in build/web-deps/prefix; a library already there is not built again.
#
#   scripts/web_deps.sh [BUILD_ROOT]     (default: build)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_ROOT=$(realpath -m "${1:-$ROOT/build}")
DEPS="$BUILD_ROOT/web-deps"
APT="$DEPS/apt"
SRC="$DEPS/src"
PREFIX="$DEPS/prefix"
JOBS=${JOBS:-2}
# Debian's packaged cache is frozen: a writable copy of it in build/ lets emcc build the
# system libraries it lacks (ports that would be downloaded are not used).
export EM_CACHE="${EM_CACHE:-$BUILD_ROOT/em-cache}"
export EM_FROZEN_CACHE=
# Emscripten's JS tools need Debian's node modules (acorn), also under a node from elsewhere.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# Same versions as the desktop build: those of the installed -dev packages when present,
# otherwise the newest in the source lists.
installed_version() { dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true; }

need_root() { if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi; }

# The compiler, and what unpacking the sources and making SQLite's single source file take.
missing=()
command -v emcc >/dev/null || missing+=(emscripten)
command -v tclsh >/dev/null || missing+=(tcl)
command -v dpkg-source >/dev/null || missing+=(dpkg-dev)
if [ ${#missing[@]} -gt 0 ]; then
  echo "web_deps: installing ${missing[*]}"
  need_root apt-get install -y --no-install-recommends "${missing[@]}"
fi

apt_private() {
  apt-get -o Dir::Etc="$APT/etc" -o Dir::Etc::sourcelist="$APT/etc/sources.list" \
    -o Dir::Etc::sourceparts="$APT/etc/sources.list.d" -o Dir::Etc::trusted="" \
    -o Dir::Etc::trustedparts=/etc/apt/trusted.gpg.d -o Dir::State="$APT/state" \
    -o Dir::State::Lists="$APT/lists" -o Dir::State::status="$APT/state/status" \
    -o Dir::Cache="$APT/cache" -o Debug::NoLocking=1 -o APT::Sandbox::User=root "$@"
}

fetch_sources() {
  [ -f "$APT/lists/.done" ] && return
  mkdir -p "$APT/etc/sources.list.d" "$APT/etc/preferences.d" "$APT/etc/apt.conf.d" \
    "$APT/state" "$APT/lists/partial" "$APT/cache/archives/partial"
  : >"$APT/state/status"
  local key=/usr/share/keyrings/debian-archive-keyring.gpg
  cat >"$APT/etc/sources.list" <<SRC
deb-src [signed-by=$key] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$key] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$key] http://deb.debian.org/debian-security bookworm-security main
SRC
  apt_private update -q >&2
  touch "$APT/lists/.done"
}

# Unpacks source package $1 (binary package $2 pins its version) into $SRC/$1; prints the folder.
unpack() {
  local pkg=$1 bin=$2 ver
  ver=$(installed_version "$bin")
  mkdir -p "$SRC/$pkg"
  if [ -z "$(find "$SRC/$pkg" -mindepth 1 -maxdepth 1 -type d | head -1)" ]; then
    fetch_sources
    (cd "$SRC/$pkg" && apt_private source -q --download-only "$pkg${ver:+=$ver}" >&2 &&
      dpkg-source -x ./*.dsc >&2)
  fi
  find "$SRC/$pkg" -mindepth 1 -maxdepth 1 -type d | head -1
}

build_sqlite() {
  [ -f "$PREFIX/lib/libsqlite3.a" ] && return
  local dir
  dir=$(unpack sqlite3 libsqlite3-dev)
  echo "web_deps: SQLite from $dir"
  mkdir -p "$DEPS/sqlite" "$PREFIX/lib" "$PREFIX/include"
  # The amalgamation is made by the source tree's own build, with the host compiler.
  if [ ! -f "$DEPS/sqlite/sqlite3.c" ]; then
    (cd "$DEPS/sqlite" && "$dir/configure" -q >/dev/null && make -s sqlite3.c >/dev/null)
  fi
  emcc -O2 -c "$DEPS/sqlite/sqlite3.c" -o "$DEPS/sqlite/sqlite3.o" \
    -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_FOREIGN_KEYS=1
  emar rcs "$PREFIX/lib/libsqlite3.a" "$DEPS/sqlite/sqlite3.o"
  cp "$DEPS/sqlite/sqlite3.h" "$DEPS/sqlite/sqlite3ext.h" "$PREFIX/include/"
}

build_bullet() {
  [ -f "$PREFIX/lib/libBulletDynamics.a" ] && return
  local dir
  dir=$(unpack bullet libbullet-dev)
  echo "web_deps: Bullet from $dir"
  emcmake cmake -S "$dir" -B "$DEPS/bullet" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_BULLET3=OFF >/dev/null
  cmake --build "$DEPS/bullet" -j "$JOBS" --target BulletDynamics BulletCollision LinearMath >/dev/null
  mkdir -p "$PREFIX/lib" "$PREFIX/include/bullet"
  find "$DEPS/bullet" -name 'lib*.a' -exec cp {} "$PREFIX/lib/" \;
  (cd "$dir/src" && find . -name '*.h' -exec cp --parents {} "$PREFIX/include/bullet/" \;)
}

build_sdl2() {
  [ -f "$PREFIX/lib/libSDL2.a" ] && return
  local dir
  dir=$(unpack libsdl2 libsdl2-dev)
  echo "web_deps: SDL2 from $dir"
  emcmake cmake -S "$dir" -B "$DEPS/sdl2" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF >/dev/null
  cmake --build "$DEPS/sdl2" -j "$JOBS" >/dev/null
  cmake --install "$DEPS/sdl2" >/dev/null
}

# stb's implementations, the parts the program and Dear ImGui use.
build_stb() {
  [ -f "$PREFIX/lib/libstb.a" ] && return
  local dir
  dir=$(unpack libstb libstb-dev)
  echo "web_deps: stb from $dir"
  mkdir -p "$DEPS/stb" "$PREFIX/lib" "$PREFIX/include/stb"
  cp "$dir"/stb_*.h "$PREFIX/include/stb/"
  cat >"$DEPS/stb/stb.c" <<'C'
#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"
#define STB_RECT_PACK_IMPLEMENTATION
#include "stb_rect_pack.h"
#define STB_TRUETYPE_IMPLEMENTATION
#include "stb_truetype.h"
C
  emcc -O2 -c "$DEPS/stb/stb.c" -I"$dir" -o "$DEPS/stb/stb.o"
  emar rcs "$PREFIX/lib/libstb.a" "$DEPS/stb/stb.o"
}

# Dear ImGui with its SDL and OpenGL 3 (WebGL 2 here) back ends.
build_imgui() {
  [ -f "$PREFIX/lib/libimgui.a" ] && return
  local dir f objs=()
  dir=$(unpack imgui libimgui-dev)
  echo "web_deps: Dear ImGui from $dir"
  mkdir -p "$DEPS/imgui" "$PREFIX/lib" "$PREFIX/include/imgui/backends"
  for f in imgui imgui_draw imgui_tables imgui_widgets imgui_demo backends/imgui_impl_sdl \
    backends/imgui_impl_opengl3; do
    em++ -O2 -c "$dir/$f.cpp" -I"$dir" -I"$PREFIX/include" -I"$PREFIX/include/SDL2" \
      -I"$PREFIX/include/stb" -o "$DEPS/imgui/$(basename "$f").o"
    objs+=("$DEPS/imgui/$(basename "$f").o")
  done
  emar rcs "$PREFIX/lib/libimgui.a" "${objs[@]}"
  cp "$dir"/*.h "$PREFIX/include/imgui/"
  cp "$dir"/backends/imgui_impl_sdl.h "$dir"/backends/imgui_impl_opengl3*.h \
    "$PREFIX/include/imgui/backends/"
}

# The header-only libraries, as Debian installs them, each on its own in one include folder
# (the system's /usr/include as a whole would shadow Emscripten's C library).
link_headers() {
  local inc="$PREFIX/include" d
  for d in glm nlohmann spdlog fmt CLI tweeny tiny_gltf.h; do
    [ -e "/usr/include/$d" ] || { echo "web_deps: /usr/include/$d missing (make deps)" >&2; exit 1; }
    ln -sfn "/usr/include/$d" "$inc/$d"
  done
}

mkdir -p "$DEPS" "$EM_CACHE"
if [ ! -f "$EM_CACHE/sysroot_install.stamp" ]; then
  echo "web_deps: seeding $EM_CACHE from the packaged cache"
  cp -a "$(em-config EMSCRIPTEN_ROOT 2>/dev/null || echo /usr/share/emscripten)/cache/." "$EM_CACHE/"
  rm -f "$EM_CACHE/cache.lock"
fi
# Each library says how long it took (nothing when it was already built).
timed() {
  local start=$SECONDS
  "$@"
  [ $((SECONDS - start)) -eq 0 ] || echo "web_deps: $1 took $((SECONDS - start)) s"
}
for lib in sqlite bullet sdl2 stb imgui; do timed "build_$lib"; done
link_headers
echo "web_deps: libraries in $PREFIX"
