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
# One job a core unless JOBS says otherwise.
JOBS=${JOBS:-$(nproc)}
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

# Each build_NAME gets the unpacked source folder and builds into $DEPS/NAME and $PREFIX.
build_sqlite3() {
  local dir=$1
  # The amalgamation is made by the source tree's own build, with the host compiler.
  if [ ! -f "$DEPS/sqlite3/sqlite3.c" ]; then
    (cd "$DEPS/sqlite3" && "$dir/configure" -q >/dev/null && make -s sqlite3.c >/dev/null)
  fi
  c_library sqlite3 "$DEPS/sqlite3/sqlite3.c" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_FOREIGN_KEYS=1
  cp "$DEPS/sqlite3/sqlite3.h" "$DEPS/sqlite3/sqlite3ext.h" "$PREFIX/include/"
}

# Only the three libraries the game links.
build_bullet() {
  local dir=$1
  cmake_configure "$dir" bullet -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_BULLET3=OFF
  cmake --build "$DEPS/bullet" -j "$JOBS" --target BulletDynamics BulletCollision LinearMath >/dev/null
  mkdir -p "$PREFIX/include/bullet"
  find "$DEPS/bullet" -name 'lib*.a' -exec cp {} "$PREFIX/lib/" \;
  (cd "$dir/src" && find . -name '*.h' -exec cp --parents {} "$PREFIX/include/bullet/" \;)
}

# Without the subsystems the game never starts (its own GL drawing needs no SDL renderer).
build_sdl2() {
  local dir=$1
  cmake_configure "$dir" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL_PTHREADS=OFF -DSDL_RENDER=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
    -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF
  cmake --build "$DEPS/sdl2" -j "$JOBS" >/dev/null
  cmake --install "$DEPS/sdl2" >/dev/null
}

# stb's implementations, the parts the program and Dear ImGui use.
build_stb() {
  local dir=$1
  mkdir -p "$PREFIX/include/stb"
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
  c_library stb "$DEPS/stb/stb.c" -I"$dir"
}

# Dear ImGui with its SDL and OpenGL 3 (WebGL 2 here) back ends.
build_imgui() {
  local dir=$1
  mkdir -p "$PREFIX/include/imgui/backends"
  c_library imgui "$dir"/{imgui,imgui_draw,imgui_tables,imgui_widgets,imgui_demo}.cpp \
    "$dir"/backends/imgui_impl_{sdl,opengl3}.cpp -I"$dir" -I"$PREFIX/include" \
    -I"$PREFIX/include/SDL2" -I"$PREFIX/include/stb"
  cp "$dir"/*.h "$PREFIX/include/imgui/"
  cp "$dir"/backends/imgui_impl_sdl.h "$dir"/backends/imgui_impl_opengl3*.h \
    "$PREFIX/include/imgui/backends/"
}

# $PREFIX/lib/lib$1.a from the C and C++ sources that follow (among them the compiler's flags),
# $JOBS files at once.
c_library() {
  local name=$1 sources=() flags=() objs=() pids=() f o cc pid
  shift
  for f in "$@"; do
    if [[ $f == -* ]]; then flags+=("$f"); else sources+=("$f"); fi
  done
  for f in "${sources[@]}"; do
    o="$DEPS/$name/$(basename "${f%.*}").o"
    objs+=("$o")
    cc=emcc
    [[ $f == *.cpp ]] && cc=em++
    # Its own compiles only: SDL2's build may be running beside it.
    if [ "${#pids[@]}" -ge "$JOBS" ]; then
      wait "${pids[0]}"
      pids=("${pids[@]:1}")
    fi
    "$cc" -O2 -c "$f" -o "$o" "${flags[@]}" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  emar rcs "$PREFIX/lib/lib$name.a" "${objs[@]}"
}

# Configures the CMake project in $1 for WebAssembly into $DEPS/$2, with the options that follow.
cmake_configure() {
  local dir=$1 name=$2
  shift 2
  emcmake cmake -S "$dir" -B "$DEPS/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" "$@" >/dev/null
}

# Builds library $1 with build_$1 unless $PREFIX/lib/$2 is there, from Debian's source package
# $3 at the version of binary package $4, and says how long it took.
build() {
  local name=$1 lib=$2 dir start=$SECONDS
  [ -f "$PREFIX/lib/$lib" ] && return
  dir=$(unpack "$3" "$4")
  echo "web_deps: $name from $dir"
  mkdir -p "$DEPS/$name" "$PREFIX/lib" "$PREFIX/include"
  "build_$name" "$dir"
  echo "web_deps: $name took $((SECONDS - start)) s"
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
# SDL2's configure runs a few hundred compiler checks one after another on one core, so the
# other libraries are built beside it; Dear ImGui's back end needs SDL2's headers.
[ -f "$PREFIX/lib/libSDL2.a" ] || unpack libsdl2 libsdl2-dev >/dev/null
# In a process group of its own (job control on while it starts), so that a failure here, or
# an interrupt, ends the whole SDL2 build rather than leaving it running on its own.
set -m
build sdl2 libSDL2.a libsdl2 libsdl2-dev &
sdl2=$!
set +m
trap 'kill -- -"$sdl2" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
build sqlite3 libsqlite3.a sqlite3 libsqlite3-dev
build bullet libBulletDynamics.a bullet libbullet-dev
build stb libstb.a libstb libstb-dev
wait "$sdl2"
trap - EXIT
build imgui libimgui.a imgui libimgui-dev
link_headers
echo "web_deps: libraries in $PREFIX"
